// Option values, tables and errors of the tsk functions on the library's
// fitting and simulation (see tsk_options.h).
#include "tsk_options.h"

#include <cctype>
#include <cmath>

namespace tskmex {

// Turns the name/value arguments of a MEX call into plain C++ values, and a host matrix into a
// table stored row after row. The names are paired and put in lower case first; the caller then
// picks a checker for each name. The checkers of single values answer false on a bad one and leave
// the wording of the failure to the caller.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

namespace {

bool real_scalar(const mxArray* a) {
  return a != nullptr && mxGetNumberOfElements(a) == 1 && !mxIsComplex(a) &&
         (mxIsLogical(a) || mxIsNumeric(a)) && !mxIsSparse(a);
}

// NaN is refused too, since v >= low is then false.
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
  // value is already written when this answers false for NaN or infinity, so use it only on true.
  return std::isfinite(value);
}

bool whole_value(const mxArray* a, double low, double high, long long& value) {
  double v = 0;
  if (!real_value(a, v) || !whole(v, low, high)) return false;
  value = static_cast<long long>(v);
  return true;
}

// An empty [] passes with no values; a refused element leaves those before it in values.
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
  // From column order to row order: in a 3-by-2 matrix, row 1, column 1 (0-based) moves from v[4]
  // to values[3].
  for (size_t r = 0; r < table.rows; ++r)
    for (size_t c = 0; c < table.columns; ++c)
      table.values[r * table.columns + c] = v[c * table.rows + r];
  return success();
}

Failure options_argument(int nrhs, const mxArray* prhs[], int first, const char* names,
                         std::vector<Option>& options) {
  options.clear();
  // The even count also guarantees that prhs[k + 1] below exists for the last name.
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

}  // namespace tskmex
