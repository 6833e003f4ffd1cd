// A MEX file for mexload's tests: prints how it was called and hands its
// arguments back as its results; given the one argument 'error', it ends the
// call through mexErrMsgTxt instead.
#include <cstring>

#include "mex.h"

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  mexPrintf("echo: %d results asked, %d arguments\n", nlhs, nrhs);
  char word[8];
  if (nrhs == 1 && mxGetString(prhs[0], word, sizeof word) == 0 && std::strcmp(word, "error") == 0)
    mexErrMsgTxt("Asked to fail.");
  const int slots = nlhs > 0 ? nlhs : 1;
  for (int i = 0; i < slots && i < nrhs; ++i) plhs[i] = mxDuplicateArray(prhs[i]);
}
