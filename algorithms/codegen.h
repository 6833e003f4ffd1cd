// The C code generator on a System, its names and its conjunction; the
// public entry (api/codegen.h) takes a Model.
#ifndef TSK_ALGORITHMS_CODEGEN_H
#define TSK_ALGORITHMS_CODEGEN_H

#include <string>

#include "algorithms/codegen_options.h"
#include "model/conjunction.h"
#include "model/description.h"
#include "model/system.h"

namespace tskfuzzy {

// As generate_code(Model, options), on the model's parts.
GeneratedCode generate_system_code(const System& system, const Description& description,
                                   Conjunction conjunction, const CodegenOptions& options);

// As write_code(Model, source_path, options), on the model's parts.
GeneratedCode write_system_code(const System& system, const Description& description,
                                Conjunction conjunction, const std::string& source_path,
                                const CodegenOptions& options);

// True when name can be the generated code's prefix: a C identifier that is
// not a keyword and not reserved (no leading "__" or "_" and a capital).
bool is_code_name(const std::string& name);

}  // namespace tskfuzzy

#endif
