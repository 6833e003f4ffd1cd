// Stand-alone C code of a model: a C99 source and its header that evaluate
// the model (and, on request, its linearization) with nothing but <math.h>,
// no heap and no global mutable state. In double precision the generated
// functions give the library's results bit for bit, when compiled as the
// generated source says (multiplies and adds never fused, no fast-math,
// SSE2 arithmetic on 32-bit x86).
#ifndef TSK_API_CODEGEN_H
#define TSK_API_CODEGEN_H

#include <string>

#include "algorithms/codegen_options.h"
#include "api/error.h"
#include "api/model.h"

namespace tskfuzzy {

// The code of the model; options.name must be given here. Raises Usage for a
// name that is not a C identifier, Evaluation for a model that cannot be
// evaluated (no outputs, fewer inputs than outputs, a rule without a
// function for an input).
GeneratedCode generate_code(const Model& model, const CodegenOptions& options);

// Writes the source to source_path, whose name ends in ".c", and the header
// beside it (the same name ending in ".h"), each file replaced whole. Raises
// as generate_code, and File when a file cannot be written.
GeneratedCode write_code(const Model& model, const std::string& source_path,
                         const CodegenOptions& options);

}  // namespace tskfuzzy

#endif
