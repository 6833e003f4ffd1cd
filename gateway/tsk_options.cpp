// Option values, tables and errors of the tsk functions on the library's
// fitting and simulation (see tsk_options.h).
#include "tsk_options.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace tskmex {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

namespace {

bool real_scalar(const mxArray* a) {
  return a != nullptr && mxGetNumberOfElements(a) == 1 && !mxIsComplex(a) &&
         (mxIsLogical(a) || mxIsNumeric(a)) && !mxIsSparse(a);
}

bool whole(double v, double low, double high) {
  return v >= low && v <= high && v == std::floor(v);
}

}  // namespace

bool switch_value(const mxArray* a, bool& value) {
  if (!real_scalar(a)) return false;
  value = mxGetScalar(a) != 0;
  return true;
}

bool real_value(const mxArray* a, double& value) {
  if (!real_scalar(a) || mxIsLogical(a)) return false;
  value = mxGetScalar(a);
  return std::isfinite(value);
}

bool whole_value(const mxArray* a, double low, double high, long long& value) {
  double v = 0;
  if (!real_value(a, v) || !whole(v, low, high)) return false;
  value = static_cast<long long>(v);
  return true;
}

bool whole_values(const mxArray* a, double low, double high, std::vector<long long>& values) {
  values.clear();
  if (a == nullptr || !is_real_doubles(a) || mxGetNumberOfDimensions(a) != 2 ||
      (mxGetM(a) > 1 && mxGetN(a) > 1))
    return false;
  const double* v = mxGetPr(a);
  for (size_t k = 0; k < mxGetNumberOfElements(a); ++k) {
    if (!whole(v[k], low, high)) return false;
    values.push_back(static_cast<long long>(v[k]));
  }
  return true;
}

Failure table_argument(const Argument& a, Table& table) {
  if (a.array == nullptr || !is_real_doubles(a.array) || mxGetNumberOfDimensions(a.array) != 2 ||
      mxIsEmpty(a.array))
    return failure(kArguments, "%s must be a real double matrix, one row per %s", a.name, a.per);
  table.rows = mxGetM(a.array);
  table.columns = mxGetN(a.array);
  table.values.resize(table.rows * table.columns);
  const double* v = mxGetPr(a.array);
  for (size_t r = 0; r < table.rows; ++r)
    for (size_t c = 0; c < table.columns; ++c)
      table.values[r * table.columns + c] = v[c * table.rows + r];
  return success();
}

Failure options_argument(int nrhs, const mxArray* prhs[], int first, const char* names,
                         std::vector<Option>& options) {
  options.clear();
  if ((nrhs - first) % 2 != 0)
    return failure(kArguments, "options come in pairs of a name and a value (%s)", names);
  for (int k = first; k < nrhs; k += 2) {
    std::string name;
    if (!text_of(prhs[k], name))
      return failure(kArguments, "an option name must be text (%s)", names);
    options.push_back({lower(name), prhs[k + 1]});
  }
  return success();
}

Failure failure_of(const tskfuzzy::Error& error) {
  switch (error.kind()) {
    case tskfuzzy::ErrorKind::Usage:
      return failure(kArguments, "%s", error.what());
    case tskfuzzy::ErrorKind::Data:
      return failure(kData, "%s", error.what());
    case tskfuzzy::ErrorKind::File:
      return failure(kFile, "%s", error.what());
    case tskfuzzy::ErrorKind::Model:
      return failure(kModel, "%s", error.what());
    default:
      return failure(kEvaluation, "%s", error.what());
  }
}

Failure model_argument(const mxArray* a, tskfuzzy::Model& model) {
  System system;
  FisNames names;
  const Failure f = model_argument(a, system, names);
  if (f.failed) return f;
  tskfuzzy::Description description;
  description.name = names.name;
  for (const NamedVariable& v : names.inputs)
    description.inputs.push_back({v.name, {v.min, v.max}});
  for (const NamedVariable& v : names.outputs)
    description.outputs.push_back({v.name, {v.min, v.max}});
  try {
    model = tskfuzzy::Model(std::move(system), std::move(description));
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  }
  return success();
}

namespace {

// Plain characters, so that nothing is left to destroy when a warning raised
// as an error leaves the MEX function.
struct DeferredWarning {
  char identifier[32];
  char message[512];
};
DeferredWarning deferred[kMaxWarnings];
int deferred_count = 0;

}  // namespace

void defer_warning(const char* identifier, const std::string& message) {
  if (deferred_count == kMaxWarnings) return;
  DeferredWarning& w = deferred[deferred_count++];
  std::snprintf(w.identifier, sizeof w.identifier, "%s", identifier);
  std::snprintf(w.message, sizeof w.message, "%s", message.c_str());
}

void give_warnings_and_raise(const Failure& failure) {
  const int count = deferred_count;
  deferred_count = 0;
  for (int k = 0; k < count; ++k)
    mexWarnMsgIdAndTxt(deferred[k].identifier, "%s", deferred[k].message);
  if (failure.failed) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
}

}  // namespace tskmex
