// tsk-benchgen: writes the grid benchmark models as FIS files, with their
// check points.
//   tsk-benchgen OUTDIR [NAME...]   (default M1 M2 M3 M4)
// For each NAME: OUTDIR/NAME.fis and OUTDIR/check_NAME.txt (16 points).
#include <cstdio>
#include <string>
#include <vector>

#include "grid_models.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: tsk-benchgen OUTDIR [NAME...]\n");
    return 2;
  }
  std::string const dir = argv[1];
  std::vector<std::string> names(argv + 2, argv + argc);
  if (names.empty()) names = {"M1", "M2", "M3", "M4"};
  for (std::string const& name : names) {
    GridModelSpec const* spec = find_grid_model_spec(name);
    if (spec == nullptr) {
      std::fprintf(stderr, "tsk-benchgen: no model named %s\n", name.c_str());
      return 2;
    }
    GridModel const model = make_grid_model(*spec);
    std::string const fis = dir + "/" + name + ".fis", check = dir + "/check_" + name + ".txt";
    if (!write_grid_fis(model, fis) ||
        !write_grid_points(grid_check_points(model, 16, spec->seed + 100), check)) {
      std::fprintf(stderr, "tsk-benchgen: cannot write %s or %s\n", fis.c_str(), check.c_str());
      return 4;
    }
  }
  return 0;
}
