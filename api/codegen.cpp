// The public entry of the C code generator (algorithms/codegen.cpp).
#include "api/codegen.h"

#include "algorithms/codegen.h"

namespace tskfuzzy {

// Unpacks the model into its system, description and conjunction and checks nothing itself, so an
// error in the options surfaces from the call below.
GeneratedCode generate_code(const Model& model, const CodegenOptions& options) {
  return generate_system_code(model.system(), model.description(), model.conjunction(), options);
}

// Passes the same three parts of the model as generate_code, plus the path; a change to what the
// generator receives belongs in both.
GeneratedCode write_code(const Model& model, const std::string& source_path,
                         const CodegenOptions& options) {
  return write_system_code(model.system(), model.description(), model.conjunction(), source_path,
                           options);
}

}  // namespace tskfuzzy
