// The host's own built-in function: the conversion of the host's objects to
// the structures they hold. readfis and writefis are added by the FIS file
// codec above the host (matlab/fis_builtins.cpp).
#include "builtins.h"

#include "mex.h"
#include "mex_host.h"

namespace mexhost {

void convertToStruct(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1 || nlhs > 1)
    mexErrMsgTxt("convertToStruct takes one argument and gives one result.");
  const mxArray* contents = object_contents(prhs[0]);
  if (!contents) {
    mexPrintf("Undefined function 'convertToStruct' for input arguments of type '%s'.\n",
              mxGetClassName(prhs[0]));
    fail();
  }
  plhs[0] = mxDuplicateArray(contents);
}

}  // namespace mexhost
