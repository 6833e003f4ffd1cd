// The benchmark models: a small reader for their FIS text files, the same
// model as a System, and a plain reference evaluator over flat arrays.
#ifndef TSK_BENCH_BENCH_MODELS_H
#define TSK_BENCH_BENCH_MODELS_H

#include <string>
#include <vector>

#include "model/system.h"

// A TSK model in flat arrays, one block per output. The reader knows only
// what the benchmark files use: gaussmf and trimf inputs, linear outputs,
// rules naming one output each.
struct FlatModel {
  struct Output {
    int rules = 0;
    std::vector<int> types;      // rules * inputs entries: NOMF, GAUSSMF or TRIMF
    std::vector<double> params;  // 3 per function: GAUSSMF centre, width; TRIMF a, b, c
    std::vector<double> coeffs;  // inputs + 1 per rule, the constant term first
  };
  int inputs = 0;
  std::vector<double> in_min, in_max;
  std::vector<Output> outputs;
};

// Reads a FIS file; false (with a line on standard error) when it cannot.
bool readFlatModel(std::string const& path, FlatModel& model);

// The same model as a System: Gaussian widths are sigma times sqrt(2).
System toSystem(FlatModel const& flat);

// Outputs at the inputs values x: each rule evaluates its own functions.
void referenceEvaluate(FlatModel const& model, double const* x, double* y);

// Points of a check file, one per line.
std::vector<std::vector<double>> readPoints(std::string const& path, int inputs);

#endif
