// Names and ranges of a FIS structure.
#include "fis_names.h"

#include "mx_array.h"

namespace {

// A missing field (null) and an empty array of any class pass as a side without variables; a
// non-empty value that is not a structure fails.
bool is_struct_list(const mxArray* value) {
  return value == nullptr || mxIsStruct(value) || mxIsEmpty(value);
}

std::vector<NamedVariable> variables_of(const mxArray* list) {
  std::vector<NamedVariable> variables;
  if (list == nullptr || !mxIsStruct(list)) return variables;
  variables.resize(mxGetNumberOfElements(list));
  for (size_t v = 0; v < variables.size(); ++v) {
    variables[v].name = array_text(field_of(list, v, "name"));
    const mxArray* range = field_of(list, v, "range");
    // numeric_element does not check its array, so the class, the sparse indices and the count are
    // settled before elements 0 and 1 are read. A range that fails keeps the defaults, and [0 5 9]
    // gives 0 to 5.
    if (range != nullptr && mxIsDouble(range) && !mxIsComplex(range) &&
        has_numeric_elements(range) && mxGetNumberOfElements(range) >= 2) {
      variables[v].min = numeric_element(range, 0);
      variables[v].max = numeric_element(range, 1);
    }
  }
  return variables;
}

}  // namespace

int read_fis_names(const mxArray* fis, FisNames& names) {
  names = FisNames{};
  if (fis == nullptr || !mxIsStruct(fis) || mxGetNumberOfElements(fis) != 1) return 0;
  const mxArray* inputs = field_of(fis, 0, "input");
  const mxArray* outputs = field_of(fis, 0, "output");
  // Both sides are judged before anything is stored, so a return of 0 leaves names cleared.
  if (!is_struct_list(inputs) || !is_struct_list(outputs)) return 0;
  names.name = array_text(field_of(fis, 0, "name"));
  names.inputs = variables_of(inputs);
  names.outputs = variables_of(outputs);
  return 1;
}

std::vector<std::string> variable_labels(const std::vector<NamedVariable>& variables,
                                         const char* prefix) {
  std::vector<std::string> labels;
  labels.reserve(variables.size());
  // With prefix "Input", the names "speed" and "" give "speed" and "Input2".
  for (size_t v = 0; v < variables.size(); ++v)
    labels.push_back(variables[v].name.empty() ? prefix + std::to_string(v + 1)
                                               : variables[v].name);
  return labels;
}
