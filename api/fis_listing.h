// A FIS file told as it is, for a person who asks what it holds: the model
// the library makes of it, or, when the library refuses its structure, the
// variables the structure lists and why it is refused.
#ifndef TSK_API_FIS_LISTING_H
#define TSK_API_FIS_LISTING_H

#include <string>
#include <vector>

#include "api/model.h"

namespace tskfuzzy {

// A variable as a FIS structure lists it: its name (labelled by
// label_variables where the structure gives none, or one taken before), its
// range as the FIS reader takes it, and the type of each of its functions in
// the structure's order ("" for one whose type is no text).
struct ListedVariable {
  Variable variable;
  std::vector<std::string> function_types;
};

struct FisListing {
  std::string type;                   // the structure's type ("sugeno"); "" where no text
  std::vector<std::string> warnings;  // the normalising import's, also before a refusal
  bool refused = false;
  Model model;                                  // the model of the file, unless refused
  std::string refusal;                          // why refused: the refusal's Error::what
  std::vector<ListedVariable> inputs, outputs;  // when refused, the structure's variables
};

// Reads the FIS file at path into the structure that readfis makes of it and
// takes the structure as model_of_fis does; a structure the library refuses
// is told in the listing, not raised. Raises Model ("cannot read the model "
// and the reader's message) for a file that does not read as a FIS structure.
FisListing list_fis_file(const std::string& path);

}  // namespace tskfuzzy

#endif
