// Writes the generated C code of M1 to M3, in double and in single
// precision, and the table of their functions, for codegen_bench.
#include <cstdio>
#include <string>

#include "algorithms/codegen.h"
#include "algorithms/whole_file.h"
#include "grid_models.h"

// Builds each grid model once and generates its code twice, collecting include lines and table
// rows along the way. The header that joins them is written last, so a failed model write returns
// 1 before reaching it; a wrong argument count returns 2.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string const folder = std::string(argv[1]) + "/";
  std::string includes, table;
  for (const char* name : {"M1", "M2", "M3"}) {
    GridModel grid = make_grid_model(*find_grid_model_spec(name));
    System system = grid_system(grid);
    for (bool single : {false, true}) {
      tskfuzzy::CodegenOptions options;
      // The suffix keeps the two precisions apart: M1 gives M1.c and M1.h, then M1_f.c and M1_f.h.
      options.name = std::string(name) + (single ? "_f" : "");
      options.single_precision = single;
      tskfuzzy::GeneratedCode code =
          tskfuzzy::generate_system_code(system, {}, tskfuzzy::Conjunction::Product, options);
      if (!write_whole_file((folder + options.name + ".c").c_str(), code.source, FileMode::Binary)
               .written ||
          !write_whole_file((folder + options.name + ".h").c_str(), code.header, FileMode::Binary)
               .written)
        return 1;
      includes += "#include \"" + options.name + ".h\"\n";
    }
    // The order follows the struct's fields below; M1 gives {"M1", M1_evaluate, M1_f_evaluate}.
    table +=
        std::string("    {\"") + name + "\", " + name + "_evaluate, " + name + "_f_evaluate},\n";
  }
  // The includes come first because the table's initializers need those functions declared.
  std::string const text = includes +
                           "\nstruct GeneratedModel {\n  const char* name;\n"
                           "  int (*evaluate)(const double*, double*);\n"
                           "  int (*evaluate_float)(const float*, float*);\n};\n"
                           "static const struct GeneratedModel generated_models[] = {\n" +
                           table + "};\n";
  return write_whole_file((folder + "generated_models.h").c_str(), text, FileMode::Binary).written
             ? 0
             : 1;
}
