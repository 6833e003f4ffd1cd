// The benchmark models in flat arrays, read from their FIS text files by a
// small reader of their own, and a plain reference evaluator over them.
#ifndef TSK_BENCH_BENCH_MODELS_H
#define TSK_BENCH_BENCH_MODELS_H

#include <string>
#include <vector>

#include "grid_models.h"
#include "model/constants.h"

// A TSK model in flat arrays, one block per output. The reader knows only
// what the benchmark files use: gaussmf and trimf inputs, linear outputs,
// rules naming one output each.
struct FlatModel {
  struct Output {
    int rules = 0;
    // rules * inputs entries: NOMF, GAUSSMF or TRIMF.
    std::vector<int> types;
    // 3 per function: GAUSSMF centre and sigma times sqrt(2); TRIMF a, b, c.
    std::vector<double> params;
    // inputs + 1 per rule, the constant term first.
    std::vector<double> coeffs;
  };
  int inputs = 0;
  std::vector<double> in_min, in_max;
  std::vector<Output> outputs;
};

// Reads a FIS file; false (with a line on standard error) when it cannot.
bool read_flat_model(std::string const& path, FlatModel& model);

// The same arrays for a generated grid model.
FlatModel flat_model_of(GridModel const& grid);

// Outputs at the input values x: each rule evaluates its own functions.
void reference_evaluate(FlatModel const& model, double const* x, double* y);

#ifdef TSK_BENCH_FUZZYLITE
#include <fl/Headers.h>

#include <memory>

// fuzzylite's engine of a FIS file, set to compute what the library computes:
// algebraic product, weighted average, no rule dropped for a small degree.
std::unique_ptr<fl::Engine> load_fuzzylite(std::string const& path);
#endif

// Points of a check file, one per line.
std::vector<std::vector<double>> read_points(std::string const& path, int inputs);

#endif
