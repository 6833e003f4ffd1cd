// Grid-shaped first-order TSK models for benchmarks and cross-checks, made
// deterministically from a short description: every combination of one
// function per input is a rule, and each rule has a linear consequent of
// pseudo-random coefficients.
#ifndef TSK_TOOLS_BENCHGEN_GRID_MODELS_H
#define TSK_TOOLS_BENCHGEN_GRID_MODELS_H

#include <cstdint>
#include <string>
#include <vector>

#include "model/system.h"

struct GridModelSpec {
  std::string name;
  // Functions per input; the model has one input per entry.
  std::vector<int> functions;
  int outputs = 1;
  // Gaussians only, or Gaussians and triangles alternating along each input.
  bool mixed = false;
  std::uint64_t seed = 1;
};

// M1 to M4, Grid16k (16,384 rules, for the linearization) and the scaling
// models Grid100k and Grid1M, by name.
std::vector<GridModelSpec> const& grid_model_specs();
// The spec of that name; null when there is none.
GridModelSpec const* find_grid_model_spec(std::string const& name);

// One input function as the FIS format writes it: gaussmf [sigma c] or trimf [a b c].
struct GridFunction {
  TYPE_MF type;
  double params[3];
};

// The whole model, laid out as in a FIS file: functions per input, then
// rules output by output, each with its antecedent indices (0-based) and
// its coefficients in the FIS order [a1 .. an a0].
struct GridModel {
  std::string name;
  int inputs = 0;
  int outputs = 0;
  std::vector<double> in_min, in_max;
  std::vector<std::vector<GridFunction>> functions;
  int rules_per_output = 0;
  // outputs * rules_per_output * inputs antecedent indices.
  std::vector<int> antecedents;
  // outputs * rules_per_output * (inputs + 1) coefficients.
  std::vector<double> coefficients;
};

GridModel make_grid_model(GridModelSpec const& spec);

// The library's model of it, as the FIS reader builds it from the file that
// write_grid_fis writes (Gaussian widths as sigma times sqrt(2)).
System grid_system(GridModel const& model);

// Writes it as a FIS file through the library's FIS file writer, each input
// holding its grid's functions once; false when it cannot be written.
bool write_grid_fis(GridModel const& model, std::string const& path);

// count points drawn inside the input ranges, one line of inputs values each.
std::vector<std::vector<double>> grid_check_points(GridModel const& model, int count,
                                                   std::uint64_t seed);
bool write_grid_points(std::vector<std::vector<double>> const& points, std::string const& path);

#endif
