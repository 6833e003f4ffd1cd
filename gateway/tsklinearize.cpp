// The MEX entry of tsklinearize (see tsk_functions.h and toolbox/tsklinearize.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tsklinearize>(nlhs, plhs, nrhs, prhs);
}
