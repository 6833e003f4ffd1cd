// The MEX entry of tsksim (see tsk_functions.h and toolbox/tsksim.m); its warnings
// are given once its work is done.
#include "tsk_options.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run_with_warnings<tskmex::tsksim>(nlhs, plhs, nrhs, prhs);
}
