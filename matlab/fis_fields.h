// The vocabulary of the FIS structure: the field names of each of its levels,
// in the order in which the structures made here hold them. Fields are read
// and stored by name, so a structure made elsewhere may hold them in any order.
#ifndef TSK_MATLAB_FIS_FIELDS_H
#define TSK_MATLAB_FIS_FIELDS_H

#include <cstddef>

#include "mex.h"
#include "mx_array.h"

// The top level: the model's name and six method or type names, then its
// input, output and rule lists.
inline const char* const kFisFields[] = {"name",         "type",      "andMethod", "orMethod",
                                         "defuzzMethod", "impMethod", "aggMethod", "input",
                                         "output",       "rule"};
constexpr int kFisFieldCount = sizeof kFisFields / sizeof kFisFields[0];
// The top-level field counts the FIS reader takes: the ten above, and up to
// three more that the toolkits add (version, ...).
constexpr int kMinFisFields = 10;
constexpr int kMaxFisFields = 13;
// A structure with a top level of that many fields, whatever they are.
inline bool has_fis_field_count(const mxArray* fis) {
  return fis != nullptr && mxIsStruct(fis) && mxGetNumberOfFields(fis) >= kMinFisFields &&
         mxGetNumberOfFields(fis) <= kMaxFisFields;
}
// The top level as the fuzzy-logic-toolkit's readfis makes it: with the file's
// version, and the methods in another order.
inline const char* const kToolkitFisFields[] = {
    "name",      "type",         "version", "andMethod", "orMethod", "impMethod",
    "aggMethod", "defuzzMethod", "input",   "output",    "rule"};
// Elements of the input and output lists.
inline const char* const kVariableFields[] = {"name", "range", "mf"};
// Elements of a variable's mf list.
inline const char* const kMfFields[] = {"name", "type", "params"};
// Elements of the rule list.
inline const char* const kRuleFields[] = {"antecedent", "consequent", "weight", "connection"};

// A rows-by-columns structure array with the fields of one level, every field
// empty; null when the host cannot make it.
template <size_t N>
MxArrayPtr create_struct_array(size_t rows, size_t columns, const char* const (&fields)[N]) {
  // The API takes the names as non-const pointers; it only reads them.
  return MxArrayPtr(
      mxCreateStructMatrix(rows, columns, static_cast<int>(N), const_cast<const char**>(fields)));
}

// The structure a model is written into: a 1-by-1 structure array with the
// ten top-level fields, made with a list of two dimensions.
inline MxArrayPtr create_fis_structure() {
  const mwSize dims[] = {1, 1};
  return MxArrayPtr(
      mxCreateStructArray(2, dims, kFisFieldCount, const_cast<const char**>(kFisFields)));
}

#endif
