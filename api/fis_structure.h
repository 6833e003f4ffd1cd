// Models to and from FIS structures, for the front ends that hold FIS
// structures themselves (the tsk MEX functions): the same steps that read and
// write a .fis file, without the file.
#ifndef TSK_API_FIS_STRUCTURE_H
#define TSK_API_FIS_STRUCTURE_H

#include <string>
#include <vector>

#include "api/model.h"
#include "matlab/mx_array.h"
#include "mex.h"

namespace tskfuzzy {

// The model of a FIS structure, which is only read: the normalising import
// (andMethod min accepted) and the FIS reader, names and ranges from the
// structure. Raises Unsupported with the import's refusal, one line, or Model
// with the reader's report as it prints it (lines ending in "\n"). The
// import's warnings are appended to warnings when given (a refusal after
// them too).
Model model_of_fis(const mxArray* fis, std::vector<std::string>* warnings = nullptr);

// As above, taking the structure, which is released early (a large model is
// not held twice).
Model model_of_fis(MxArrayPtr fis, std::vector<std::string>* warnings = nullptr);

// The model as a FIS structure, as subsystem writes one (aggMethod max),
// with the model's names and andMethod min for a min model.
MxArrayPtr fis_structure(const Model& model);

}  // namespace tskfuzzy

#endif
