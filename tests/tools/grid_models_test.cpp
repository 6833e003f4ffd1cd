// The benchmark model generator: the sizes it promises, and files that the
// FIS reader reads back into the very model it builds in memory.
#include "grid_models.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../algorithms/model_fixtures.h"
#include "matlab/aux_matlab.h"

namespace {

// Binary mode keeps line ends untranslated, so that comparing two results compares the files'
// bytes.
std::string contents(std::string const& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(GridModels, HaveTheDeclaredSizes) {
  struct Size {
    char const* name;
    int inputs, outputs, rules_per_output;
  } const sizes[] = {
      {"M1", 2, 1, 9},           {"M2", 4, 2, 81},         {"M3", 6, 1, 4096},
      {"M4", 7, 1, 20480},       {"Grid16k", 7, 1, 16384}, {"Grid100k", 5, 1, 100000},
      {"Grid1M", 6, 1, 1000000},
  };
  for (Size const& s : sizes) {
    SCOPED_TRACE(s.name);
    GridModelSpec const* spec = find_grid_model_spec(s.name);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(static_cast<int>(spec->functions.size()), s.inputs);
    EXPECT_EQ(spec->outputs, s.outputs);
    int rules = 1;
    // Every combination of one function per input is a rule, so the count per output is the
    // product: for M4, 4^6 * 5 = 20480.
    for (int count : spec->functions) rules *= count;
    EXPECT_EQ(rules, s.rules_per_output);
  }
  EXPECT_EQ(find_grid_model_spec("M5"), nullptr);
}

// Written, read back through readfis and the FIS reader, and written again:
// the same model and the same bytes.
TEST(GridModels, FilesReadBackAsTheModelInMemory) {
  // M1 and M2 have Gaussians only, with one and two outputs; M3 adds triangles, so both function
  // types make the round trip.
  for (char const* name : {"M1", "M2", "M3"}) {
    SCOPED_TRACE(name);
    GridModel const grid = make_grid_model(*find_grid_model_spec(name));
    std::string const path = std::string("grid_models_test_") + name + ".fis";
    ASSERT_TRUE(write_grid_fis(grid, path));
    // The model built in memory never passes through the file, which makes it an independent
    // reference for the one readModel fills in.
    System built = grid_system(grid), read;
    MxArrayPtr source(mxCreateString(path.c_str()));
    ASSERT_EQ(readModel(source.get(), read), 1);
    expect_same_model(built, read);
    std::string const first = contents(path);
    // Generates the model again from its spec instead of reusing grid, so equal bytes show that
    // the generator repeats itself as well as the writer.
    ASSERT_TRUE(write_grid_fis(make_grid_model(*find_grid_model_spec(name)), path));
    EXPECT_EQ(contents(path), first);
    std::remove(path.c_str());
  }
}

TEST(GridModels, CheckPointsLieInsideTheRanges) {
  GridModel const grid = make_grid_model(*find_grid_model_spec("M4"));
  auto const points = grid_check_points(grid, 16, 5);
  ASSERT_EQ(points.size(), 16u);
  for (auto const& point : points)
    for (int i = 0; i < grid.inputs; ++i) {
      EXPECT_GE(point[i], grid.in_min[i]);
      EXPECT_LE(point[i], grid.in_max[i]);
    }
  // The same seed must give exactly the same points, since the check files rely on it to be
  // reproducible.
  EXPECT_EQ(grid_check_points(grid, 16, 5), points);
}

}  // namespace
