// A floor for the plan's fast mode: the least an AVX2 kernel does per rule
// on 16 points side by side (4 vectors of 4): the degree as the product of
// the distinct functions' values, the consequent z = a0 + sum of a_k x_k,
// then num += w z and den += w; outputs num / den. Nothing else: no result
// flags, no NaN or empty-output care, no sharing of leading factors.
#ifndef TSK_BENCH_FLOOR_KERNEL_H
#define TSK_BENCH_FLOOR_KERNEL_H

#include <cstdint>
#include <vector>

#include "bench_models.h"

struct FloorModel {
  int n = 0;
  // Distinct functions over all inputs: input, type (GAUSSMF or TRIMF, or
  // NOMF for the constant 1) and the three parameters of FlatModel.
  std::vector<int> input, type;
  std::vector<double> params;
  struct Output {
    int rules = 0;
    std::vector<std::uint32_t> index;  // n entries a rule
    std::vector<double> coeffs;        // n + 1 a rule, the constant first
  };
  std::vector<Output> outputs;
};

FloorModel floor_model_of(const FlatModel& flat);

// Whether this processor runs the floor (AVX2 and FMA).
bool floor_available();

// points rows of n inputs in x, of outputs in y; points a multiple of 16.
// fused: the consequent and the numerator with fused multiply-adds.
void floor_evaluate(const FloorModel& model, const double* x, double* y, int points, bool fused);

#endif
