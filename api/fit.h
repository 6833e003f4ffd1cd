// Models from data: the structure of a TSK model generated from a table of
// inputs and outputs (a grid partition, subtractive clustering or fuzzy
// c-means), its consequents by least squares for all outputs in one pass,
// and its antecedents tuned by hybrid learning (least squares and gradient
// steps, as ANFIS) or by Levenberg-Marquardt with the analytic Jacobian.
//
// Tables are row-major: row i of x holds the inputs of sample i, row i of y
// its outputs. Bad data (NaN or infinite values, too few rows, a constant
// input, mismatched widths) is refused with an Error of kind Data; options
// out of their domain with kind Usage. Fitting is deterministic: the same
// data, options and seed give the same model, bit for bit, on any number of
// threads.
#ifndef TSK_API_FIT_H
#define TSK_API_FIT_H

#include <cstddef>
#include <vector>

#include "algorithms/fit_options.h"
#include "api/error.h"
#include "api/model.h"

namespace tskfuzzy {

struct FitResult {
  Model model;  // the best: least checking error, or training error without checking data
  std::vector<Epoch> history;  // epoch 0 is the generated structure
  int best_epoch = 0;
  double training = 0.0;  // the best model's errors
  double checking = 0.0;
};

// The structure alone, with least-squares consequents.
Model generate(const DataView& data, const FitOptions& options = {});
// Generates the structure and tunes it.
FitResult fit(const DataView& training, const FitOptions& options = {},
              const DataView* checking = nullptr);
// Tunes a model one already has; its conjunction replaces the options'.
FitResult tune(const Model& start, const DataView& training, const FitOptions& options = {},
               const DataView* checking = nullptr);

// A trajectory of the state-space layout: steps rows of states x(k) and of
// externals u(k) (externals may be 0, u then null).
struct Trajectory {
  const double* x = nullptr;
  const double* u = nullptr;
  std::size_t steps = 0;
  int states = 0;
  int externals = 0;
};

struct DynamicFitResult {
  FitResult fit;
  double one_step = 0.0;  // RMSE of x(k+1) from the measured x(k), over the checking trajectories
  double free_run = 0.0;  // RMSE of the simulation from each trajectory's x(0)
};

// x(k+1) = f(x(k), u(k)): a model of states + externals inputs and states
// outputs; the errors are over checking when given, else over training.
DynamicFitResult fit_dynamic(const std::vector<Trajectory>& training,
                             const FitOptions& options = {},
                             const std::vector<Trajectory>* checking = nullptr);

}  // namespace tskfuzzy

#endif
