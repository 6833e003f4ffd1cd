// The MEX entry of tskparams (see tsk_functions.h and toolbox/tskparams.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskparams>(nlhs, plhs, nrhs, prhs);
}
