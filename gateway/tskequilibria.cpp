// The MEX entry of tskequilibria (see tsk_functions.h and toolbox/tskequilibria.m).
#include "tsk_functions.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskequilibria>(nlhs, plhs, nrhs, prhs);
}
