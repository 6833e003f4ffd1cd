// The MEX entry of tskeval (see tsk_functions.h and toolbox/tskeval.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskeval>(nlhs, plhs, nrhs, prhs);
}
