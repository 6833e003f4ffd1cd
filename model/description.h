// The names and ranges of a model's variables, which the System itself does
// not hold, and the one rule that labels the missing and repeated names.
#ifndef TSK_MODEL_DESCRIPTION_H
#define TSK_MODEL_DESCRIPTION_H

#include <string>
#include <vector>

#include "constants.h"

namespace tskfuzzy {

struct Range {
  double min = kDefaultRangeMin;
  double max = kDefaultRangeMax;
};

struct Variable {
  std::string name;  // never empty: a missing or repeated name gets a label
  Range range;
  bool labelled = false;  // name is such a label (Input2, Output1, ...), not given
};

// The names and ranges a model carries beside its System. The ranges are the
// System's own: a Model keeps the two the same.
struct Description {
  std::string name;  // of the system; may be empty
  std::vector<Variable> inputs;
  std::vector<Variable> outputs;
};

// The one rule of labels, which every Model's description follows: a name
// that is empty, or taken by an earlier variable of the same side, becomes
// stem (U_FISInput, U_FISOutput: "Input", "Output") and the variable's
// number from 1, and is marked labelled.
void label_variables(std::vector<Variable>& variables, const char* stem);

}  // namespace tskfuzzy

#endif
