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
#include <functional>
#include <string>
#include <vector>

#include "api/error.h"
#include "api/model.h"
#include "model/constants.h"

namespace tskfuzzy {

// rows samples: x is rows x inputs, y rows x outputs, both row after row.
struct DataView {
  const double* x = nullptr;
  const double* y = nullptr;
  std::size_t rows = 0;
  int inputs = 0;
  int outputs = 0;
};

enum class Structure {
  Automatic,    // a grid of 2 per input up to 64 rules, else subtractive clustering
  Grid,         // k functions per input, one rule per combination
  Subtractive,  // subtractive clustering with a radius
  CMeans,       // fuzzy c-means with a number of clusters and an exponent
};

enum class LeastSquares {
  Global,  // all rules of an output together
  Local,   // each rule its own fit, weighted by its normalised degree
};

enum class Tuning {
  None,                // the structure and its least-squares consequents
  Hybrid,              // least squares and gradient steps on the antecedents
  LevenbergMarquardt,  // damped Gauss-Newton steps with the analytic Jacobian
};

// A function to keep as it is: function `function` (0-based, in the order the
// rules first use them) of input `input` in the rules of output `output`;
// output -1 stands for every output.
struct FunctionPick {
  int output = -1;
  int input = 0;
  int function = 0;
};

struct FitOptions {
  // The structure.
  Structure structure = Structure::Automatic;
  std::vector<int> functions = {2};  // per input; one value serves every input
  TYPE_MF type = BELLMF;             // of a grid's functions
  std::vector<Range> ranges;         // per input; empty: the data's
  double radius = 0.5;               // subtractive clustering, in the unit cube
  int clusters = 4;                  // fuzzy c-means
  double exponent = 2.0;             // fuzzy c-means, > 1
  bool shared = true;                // clusters shared by the outputs, or one set per output

  // The consequents.
  LeastSquares least_squares = LeastSquares::Global;
  double ridge = 0.0;  // lambda of ||c||^2 added to the squared error

  // The tuning.
  Tuning tuning = Tuning::LevenbergMarquardt;
  int epochs = 100;
  double step = 0.01;  // hybrid learning's first step length
  int patience =
      20;  // epochs without a better checking (or training) error before stopping; 0: never
  bool all_parameters = false;  // Levenberg-Marquardt on consequents too
  bool tie = true;  // functions equal at the start (same input, type and parameters) stay equal
  std::vector<int> frozen_inputs;
  std::vector<int> frozen_outputs;
  std::vector<FunctionPick> frozen_functions;

  unsigned threads = 0;  // 0: as many as the process may run on
  unsigned seed = 1;     // of fuzzy c-means' first memberships
  Conjunction conjunction = Conjunction::Product;

  // Names of the model and its variables; missing ones get labels.
  Description description;
  // Called after each epoch (of the history below), for a progress line.
  std::function<void(int epoch, double training, double checking)> progress;
};

// One epoch: the root-mean-square errors over all outputs of the model the
// epoch started with (its least-squares consequents included); checking is
// NaN without checking data.
struct Epoch {
  int epoch = 0;
  double training = 0.0;
  double checking = 0.0;
};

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
