// fis = tsknormalize(fis) or tsknormalize(filename): the FIS structure with
// what the fuzzy toolboxes write rewritten into the form subsystem reads,
// each change a warning; what cannot be represented exactly is an error.
#include <cstdio>
#include <string>

#include "../matlab/aux_matlab.h"
#include "../matlab/fis_import.h"
#include "mex.h"

namespace {

// The identifier and text of the error that ends the call, held where they
// outlive everything released before the call ends.
const char* identifier = "";
char message[512];

bool refuse(const char* id, const std::string& text) {
  identifier = id;
  std::snprintf(message, sizeof message, "%s", text.c_str());
  return false;
}

// Normalises the argument into result; false, with message set, when the call
// is wrong or readfis fails. Whatever it reads is released when it returns.
bool normalize_argument(int nlhs, int nrhs, const mxArray* prhs[], FisImport& result) {
  if (nrhs != 1 || nlhs > 1) {
    return refuse("tsknormalize:usage",
                  "expects one argument, a FIS structure or a FIS file name, and gives one result");
  }
  MxArrayPtr read;
  const mxArray* source = prhs[0];
  if (mxIsChar(source)) {
    if (!names_fis_file(source))
      return refuse("tsknormalize:usage", "a file name must end in .fis");
    read.reset(read_fis_file(source));
    if (read == nullptr) return refuse("tsknormalize:readfis", "readfis cannot read the file");
    source = read.get();
  }
  // A FIS object (sugfis, ...), also as readfis gives it in MATLAB, is
  // normalised as the structure it converts to.
  MxArrayPtr converted;
  source = as_fis_structure(source, converted);
  if (source == nullptr || !mxIsStruct(source) || mxGetNumberOfElements(source) != 1) {
    return refuse("tsknormalize:usage", "expects a 1-by-1 FIS structure or a FIS file name");
  }
  result = normalize_fis(source);
  if (result.fis == nullptr) {
    refuse("tsknormalize:refused", result.refusal);
    result = FisImport();
  }
  return true;
}

// Gives the result, or false, with the error set, after releasing everything.
bool run(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  FisImport result;
  if (!normalize_argument(nlhs, nrhs, prhs, result)) return false;
  for (const std::string& line : result.warnings) {
    mexWarnMsgIdAndTxt("tsknormalize:changed", "%s", line.c_str());
  }
  if (result.fis == nullptr) return false;
  plhs[0] = result.fis.release();
  return true;
}

}  // namespace

// No object of this frame outlives the error: it ends the call by unwinding,
// which then has nothing of this MEX file's own to clean up.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (!run(nlhs, plhs, nrhs, prhs)) mexErrMsgIdAndTxt(identifier, "%s", message);
}
