// readfis and writefis for the substitute host, as mexCallMATLAB calls them:
// the FIS file codec (fis_files.h), with its refusals printed as one line,
// "readfis: WHAT" or "writefis: WHAT", before the call fails. Added to the
// host's built-in functions when this file is linked in (into libmex, and
// into every program that runs the host in-process); compiled only with the
// substitute host, never into a MEX file.
#include <string>

#include "fis_files.h"
#include "mex.h"
#include "mex_host.h"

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

// fis = readfis(filename): reads a FIS file into a FIS structure.
void readfis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  std::string name;
  if (nrhs != 1 || !file_name(prhs[0], &name)) {
    mexPrintf("readfis: expected one argument, the file name as text\n");
    mexhost::fail();
  }
  if (nlhs > 1) {
    mexPrintf("readfis: gives one result, not %d\n", nlhs);
    mexhost::fail();
  }
  std::string error;
  mxArray* fis = fisfile::read_fis_file(name, fisfile::FisLayout::Host, &error);
  if (!fis) {
    mexPrintf("readfis: %s\n", error.c_str());
    mexhost::fail();
  }
  plhs[0] = fis;
}

// writefis(fis, filename): writes a FIS structure as a FIS file.
void writefis(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
  std::string name, error;
  if (nrhs != 2)
    error = "expected two arguments, the FIS structure and the file name";
  else if (nlhs > 0)
    error = "gives no result";
  else if (!file_name(prhs[1], &name))
    error = "the file name must be text";
  else
    fisfile::write_fis_file(prhs[0], name, &error);
  if (!error.empty()) {
    mexPrintf("writefis: %s\n", error.c_str());
    mexhost::fail();
  }
}

// Everything here has internal linkage, so that a program may link this file
// in more than once (through several of its libraries).
const bool kAdded = [] {
  mexhost::add_builtin("readfis", readfis);
  mexhost::add_builtin("writefis", writefis);
  return true;
}();

}  // namespace
