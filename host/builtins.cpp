// The host's readfis and writefis, as mexCallMATLAB calls them: the file
// operations of fis_files.h, with their refusals printed as one line,
// "readfis: WHAT" or "writefis: WHAT", before the call fails; and the
// conversion of the host's objects to the structures they hold.
#include "builtins.h"

#include <string>

#include "fis_files.h"
#include "mex.h"
#include "mex_host.h"

namespace mexhost {
namespace {

// The text of a char array without NUL characters, or false.
bool file_name(const mxArray* array, std::string* out) {
  if (!mxIsChar(array)) return false;
  std::string buffer(mxGetNumberOfElements(array) + 1, '\0');
  if (mxGetString(array, &buffer[0], buffer.size()) != 0) return false;
  buffer.pop_back();
  if (buffer.find('\0') != std::string::npos) return false;
  *out = std::move(buffer);
  return true;
}

}  // namespace

void readfis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  std::string name;
  if (nrhs != 1 || !file_name(prhs[0], &name)) {
    mexPrintf("readfis: expected one argument, the file name as text\n");
    fail();
  }
  if (nlhs > 1) {
    mexPrintf("readfis: gives one result, not %d\n", nlhs);
    fail();
  }
  std::string error;
  mxArray* fis = read_fis_file(name, FisLayout::Host, &error);
  if (!fis) {
    mexPrintf("readfis: %s\n", error.c_str());
    fail();
  }
  plhs[0] = fis;
}

void writefis(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
  std::string name, error;
  if (nrhs != 2)
    error = "expected two arguments, the FIS structure and the file name";
  else if (nlhs > 0)
    error = "gives no result";
  else if (!file_name(prhs[1], &name))
    error = "the file name must be text";
  else
    write_fis_file(prhs[0], name, &error);
  if (!error.empty()) {
    mexPrintf("writefis: %s\n", error.c_str());
    fail();
  }
}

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
