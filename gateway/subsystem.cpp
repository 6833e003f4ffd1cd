// The MEX entry of subsystem: fis = subsystem(model, outputs, rules).
// subsistema.cpp builds the same code with its own source name and report G.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "model/constants.h"
#include "model/system.h"

#ifndef GATEWAY_SOURCE
#define GATEWAY_SOURCE "subsystem.cpp"
#define GATEWAY_REPORT_G "%s, %s\nAt least, 1 rule for each output is needed.\nCheck indices."
#endif

namespace {

void report(const char* message) {
  mexPrintf("??? Error using ==> %s\b\b\b\n%s\n\n", GATEWAY_SOURCE, message);
}

bool is_floating(const mxArray* a) {
  return mxGetClassID(a) == mxDOUBLE_CLASS || mxGetClassID(a) == mxSINGLE_CLASS;
}

// Index vectors may be of any real numeric class or logical; each is read
// in its own class and converted to double.
bool is_index_array(const mxArray* a) {
  return (mxIsNumeric(a) && !mxIsComplex(a)) || mxIsLogical(a);
}

double element(const mxArray* a, mwIndex k) {
  const void* data = mxGetData(a);
  switch (mxGetClassID(a)) {
    case mxDOUBLE_CLASS:
      return static_cast<const double*>(data)[k];
    case mxSINGLE_CLASS:
      return static_cast<const float*>(data)[k];
    case mxLOGICAL_CLASS:
      return static_cast<const mxLogical*>(data)[k] ? 1.0 : 0.0;
    case mxINT8_CLASS:
      return static_cast<const std::int8_t*>(data)[k];
    case mxUINT8_CLASS:
      return static_cast<const std::uint8_t*>(data)[k];
    case mxINT16_CLASS:
      return static_cast<const std::int16_t*>(data)[k];
    case mxUINT16_CLASS:
      return static_cast<const std::uint16_t*>(data)[k];
    case mxINT32_CLASS:
      return static_cast<const std::int32_t*>(data)[k];
    case mxUINT32_CLASS:
      return static_cast<const std::uint32_t*>(data)[k];
    case mxINT64_CLASS:
      return static_cast<double>(static_cast<const std::int64_t*>(data)[k]);
    case mxUINT64_CLASS:
      return static_cast<double>(static_cast<const std::uint64_t*>(data)[k]);
    default:
      return 0.0;
  }
}

// 1-based number to 0-based index, truncated toward zero (2.7 gives 1, 0.5
// gives -1). NaN and values beyond int become -1, which no model has.
int zero_based(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return -1;
  long long truncated = static_cast<long long>(value);
  return truncated - 1 < INT_MIN ? -1 : static_cast<int>(truncated - 1);
}

std::vector<int> indices(const mxArray* a, int n) {
  std::vector<int> result(n);
  for (int k = 0; k < n; ++k) result[k] = zero_based(element(a, k));
  return result;
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  System model;
  System sub;
  char message[256];

  if (nrhs != 3) {
    std::snprintf(message, sizeof message, "%s %s, %s", E_NumberArg, O_OfIn, U_SeeHelp);
    report(message);
    return;
  }
  if (nlhs > 1) {
    std::snprintf(message, sizeof message, "%s %s, %s", E_NumberArg, O_OfOut, U_SeeHelp);
    report(message);
    return;
  }
  // Only the first element is tested for NaN; later ones become invalid indices.
  for (int k = 0; k < 3; ++k) {
    const mxArray* a = prhs[k];
    if (a == nullptr || mxIsEmpty(a) || (is_floating(a) && mxIsNaN(element(a, 0))) ||
        (k > 0 && !is_index_array(a))) {
      report(E_ArgNoValid);
      return;
    }
  }
  size_t rows = mxGetM(prhs[1]);
  size_t cols = mxGetN(prhs[1]);
  if (cols != mxGetN(prhs[2]) || rows != mxGetM(prhs[2])) {
    std::snprintf(message, sizeof message, "%s The sizes of Outputs and Rules must be the same, %s",
                  E_NumberArgIn, U_SeeHelp);
    report(message);
    return;
  }
  size_t count = cols == 1 ? rows : (rows == 1 ? cols : 0);
  if (count == 0 || count > static_cast<size_t>(INT_MAX)) {
    std::snprintf(message, sizeof message, "%s, %s", E_NumberArgIn, U_SeeHelp);
    report(message);
    return;
  }
  int n = static_cast<int>(count);

  // Memory that runs out in a step gives that step's report, as its other
  // failures do, and the call returns like any other failed call.
  int read = 0;
  try {
    read = readModel(prhs[0], model);
  } catch (const std::bad_alloc&) {
    read = 0;
  }
  if (!read) {
    report(E_Model);
    return;
  }

  int status = 1;
  try {
    std::vector<int> outputs = indices(prhs[1], n);
    std::vector<int> rules = indices(prhs[2], n);
    status = subSystem(model, sub, n, outputs.data(), rules.data());
  } catch (const std::bad_alloc&) {
    status = 1;
  }
  if (status != 0) {
    std::snprintf(message, sizeof message, GATEWAY_REPORT_G, E_NumberArgIn, U_SeeHelp);
    report(message);
    return;
  }

  // Held here until filled, so that a failed fill leaves the result slot empty.
  MxArrayPtr fis;
  bool made = false;
  try {
    model = System();  // no longer needed: its memory goes to the result
    fis = create_fis_structure();
    made = System2FIS(sub, fis.get()) != 0;
  } catch (const std::bad_alloc&) {
    made = false;
  }
  if (!made) {
    report(E_FISOut);
    return;
  }
  plhs[0] = fis.release();  // MATLAB owns the result from here on
}
