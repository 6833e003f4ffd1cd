// The public entry of the C code generator (algorithms/codegen.cpp).
#include "api/codegen.h"

#include <cstring>

#include "algorithms/codegen.h"
#include "algorithms/whole_file.h"

namespace tskfuzzy {

GeneratedCode generate_code(const Model& model, const CodegenOptions& options) {
  return generate_system_code(model.system(), model.description(), model.conjunction(), options);
}

GeneratedCode write_code(const Model& model, const std::string& source_path,
                         const CodegenOptions& options) {
  std::string const extension = ".c";
  if (source_path.size() <= extension.size() ||
      source_path.compare(source_path.size() - extension.size(), extension.size(), extension) != 0)
    throw Error(ErrorKind::Usage, "the generated source's name must end in .c: " + source_path);
  std::string const stem = source_path.substr(0, source_path.size() - extension.size());
  CodegenOptions named = options;
  if (named.name.empty()) {
    std::size_t const slash = stem.find_last_of("/\\");
    named.name = slash == std::string::npos ? stem : stem.substr(slash + 1);
    if (!is_code_name(named.name))
      throw Error(ErrorKind::Usage, "the file name's stem \"" + named.name +
                                        "\" is not a C identifier, which the generated names "
                                        "start with: give the code a name of its own");
  }
  GeneratedCode code = generate_code(model, named);
  std::string const header_path = stem + ".h";
  auto write = [](const std::string& path, const std::string& text) {
    FileWrite const written = write_whole_file(path.c_str(), text, FileMode::Binary);
    if (!written.written)
      throw Error(ErrorKind::File, "cannot write " + path + ": " + std::strerror(written.error),
                  written.error);
  };
  write(stem + ".h", code.header);
  write(source_path, code.source);
  return code;
}

}  // namespace tskfuzzy
