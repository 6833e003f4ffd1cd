// The MEX entry of tskwrite (see tsk_functions.h and toolbox/tskwrite.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskwrite>(nlhs, plhs, nrhs, prhs);
}
