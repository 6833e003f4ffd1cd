// The MEX entry of tsksim (see tsk_functions.h and toolbox/tsksim.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tsksim>(nlhs, plhs, nrhs, prhs);
}
