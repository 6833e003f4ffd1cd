// The MEX entry of tskread (see tsk_functions.h and toolbox/tskread.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskread>(nlhs, plhs, nrhs, prhs);
}
