// The label rule of a model's variable names.
#include "model/description.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tskfuzzy {

void label_variables(std::vector<Variable>& variables, const char* stem) {
  for (std::size_t k = 0; k < variables.size(); ++k) {
    Variable& v = variables[k];
    bool taken = false;
    // The earlier names are already settled, labels included: with stem "Input", the names x, x
    // and "" become x, Input2 and Input3.
    for (std::size_t j = 0; j < k && !taken; ++j) taken = variables[j].name == v.name;
    if (v.name.empty() || taken) {
      v.name = stem + std::to_string(k + 1);
      v.labelled = true;
    }
  }
}

}  // namespace tskfuzzy
