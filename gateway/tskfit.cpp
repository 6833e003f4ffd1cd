// The MEX entry of tskfit (see tsk_functions.h and toolbox/tskfit.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskfit>(nlhs, plhs, nrhs, prhs);
}
