// The MEX entry of tsklist (see tsk_functions.h and toolbox/tsklist.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tsklist>(nlhs, plhs, nrhs, prhs);
}
