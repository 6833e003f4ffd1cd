// Writes the generated code of every codegen fixture into a folder, in
// double and in single precision, with the linearization, and the table of
// their functions (codegen_fixtures.c, which includes every source).
#include <cstdio>
#include <string>

#include "algorithms/codegen.h"
#include "algorithms/whole_file.h"
#include "fixtures.h"

namespace {

// Reports a failed write on stderr itself, so callers only have to turn false into an exit status.
bool write(const std::string& path, const std::string& text) {
  if (write_whole_file(path.c_str(), text, FileMode::Binary).written) return true;
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Status 2 means wrong usage; 1 means that generating or writing failed.
  if (argc != 2) {
    std::fprintf(stderr, "usage: codegen_write_fixtures FOLDER\n");
    return 2;
  }
  std::string const folder = std::string(argv[1]) + "/";
  std::string includes, table;
  try {
    for (const CodegenModel& model : codegen_models()) {
      for (bool single : {false, true}) {
        tskfuzzy::CodegenOptions options;
        // Both precisions end up in one translation unit, so the suffix keeps their function names
        // apart: "mixed_evaluate" and "mixed_f_evaluate".
        options.name = model.name + (single ? "_f" : "");
        options.jacobian = true;
        options.single_precision = single;
        tskfuzzy::GeneratedCode code = tskfuzzy::generate_system_code(
            model.system, model.description, model.conjunction, options);
        if (!write(folder + options.name + ".c", code.source) ||
            !write(folder + options.name + ".h", code.header))
          return 1;
        includes += "#include \"" + options.name + ".c\"\n";
      }
      std::string const& n = model.name;
      // The order must follow the fields of CodegenFixture: name, evaluate, jacobian, then the two
      // float functions. The initializer is positional.
      table += "    {\"" + n + "\", " + n + "_evaluate, " + n + "_jacobian, " + n +
               "_f_evaluate, " + n + "_f_jacobian},\n";
    }
  } catch (const tskfuzzy::Error& error) {
    std::fprintf(stderr, "codegen_write_fixtures: %s\n", error.what());
    return 1;
  }
  // The sources are included ahead of the table, so its function names are declared when it uses
  // them. The count comes from sizeof and follows the number of models.
  std::string const text =
      "/* Every fixture's generated code, and the table of its functions. */\n" + includes +
      "\n#include \"fixture_table.h\"\n\n" +
      "const struct CodegenFixture codegen_fixtures[] = {\n" + table +
      "};\nconst int codegen_fixture_count =\n    (int)(sizeof codegen_fixtures / "
      "sizeof codegen_fixtures[0]);\n";
  // Written last, so a failure above returns before the table is written, though sources already
  // written stay in the folder.
  return write(folder + "codegen_fixtures.c", text) ? 0 : 1;
}
