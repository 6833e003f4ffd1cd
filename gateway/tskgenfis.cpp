// The MEX entry of tskgenfis (see tsk_functions.h and toolbox/tskgenfis.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskgenfis>(nlhs, plhs, nrhs, prhs);
}
