// The MEX entry of subsystem: fis = subsystem(model, outputs, rules).
// subsistema.cpp builds the same code with its own source name and its own
// text of the rule-count report.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "algorithms/selection.h"
#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "model/constants.h"
#include "model/system.h"

#ifndef GATEWAY_SOURCE
#define GATEWAY_SOURCE "subsystem.cpp"
#define GATEWAY_RULE_COUNT_REPORT kRuleCountReport
#endif

namespace {

void report(const char* message) { mexPrintf(kSelectionReportFrame, GATEWAY_SOURCE, message); }

// Runs one step of the call; an allocation that fails inside it (in the
// system or in the host's mx operations) fails the step, after a line that
// says so, so that the step's own report follows instead of an error raised
// in the host.
template <class Step>
bool within_memory(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    mexPrintf("%s\n", E_NoMemory);
    return false;
  }
}

bool is_floating(const mxArray* a) {
  return mxGetClassID(a) == mxDOUBLE_CLASS || mxGetClassID(a) == mxSINGLE_CLASS;
}

bool first_is_nan(const mxArray* a) {
  return is_floating(a) && has_numeric_elements(a) && mxIsNaN(numeric_element(a, 0));
}

// Index vectors may be of any real numeric class or logical, full or sparse;
// each is read in its own class and converted to double.
bool is_index_array(const mxArray* a) {
  return (mxIsNumeric(a) || mxIsLogical(a)) && !mxIsComplex(a) && has_numeric_elements(a);
}

std::vector<int> indices(const mxArray* a, int n) {
  std::vector<int> result(n);
  for (int k = 0; k < n; ++k) result[k] = selection_index(numeric_element(a, k));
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
    if (a == nullptr || mxIsEmpty(a) || first_is_nan(a) || (k > 0 && !is_index_array(a))) {
      report(E_ArgNoValid);
      return;
    }
  }
  // Both index arrays hold elements, so each has rows and its columns follow
  // from its element count.
  const SelectionCheck shape = check_selection_shape(mxGetM(prhs[1]), column_count(prhs[1]),
                                                     mxGetM(prhs[2]), column_count(prhs[2]));
  if (!shape.note.empty()) mexPrintf("%s\n", shape.note.c_str());
  if (!shape.accepted) {
    report(shape.report.c_str());
    return;
  }
  const int n = static_cast<int>(shape.count);

  if (!within_memory([&] { return readModel(prhs[0], model) != 0; })) {
    report(E_Model);
    return;
  }

  // The index arrays live only for the extraction.
  std::string refusal;
  bool extracted = within_memory([&] {
    const SelectionCheck kept = select_rules(model, indices(prhs[1], n), indices(prhs[2], n), sub,
                                             GATEWAY_RULE_COUNT_REPORT);
    refusal = kept.report;
    return kept.accepted;
  });
  if (!extracted) {
    // A selection refused for want of memory has no report of its own.
    if (refusal.empty()) {
      std::snprintf(message, sizeof message, GATEWAY_RULE_COUNT_REPORT, E_NumberArgIn, U_SeeHelp);
      refusal = message;
    }
    report(refusal.c_str());
    return;
  }

  // Held here until filled, so that a failed fill leaves the result slot empty.
  MxArrayPtr fis;
  if (!within_memory([&] {
        model = System();  // no longer needed: its memory goes to the result
        fis = create_fis_structure();
        return System2FIS(sub, fis.get()) != 0;
      })) {
    report(E_FISOut);
    return;
  }
  plhs[0] = fis.release();  // MATLAB owns the result from here on
}
