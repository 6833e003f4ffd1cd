// The MEX entry of tskfiring (see tsk_functions.h and toolbox/tskfiring.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskfiring>(nlhs, plhs, nrhs, prhs);
}
