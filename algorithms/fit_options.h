// What a fit is given and what each epoch gives back: the table of data, the
// options of the structure, the consequents and the tuning, and one epoch's
// errors.
#ifndef TSK_ALGORITHMS_FIT_OPTIONS_H
#define TSK_ALGORITHMS_FIT_OPTIONS_H

#include <cstddef>
#include <functional>
#include <vector>

#include "model/conjunction.h"
#include "model/constants.h"
#include "model/description.h"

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
  // Called after each epoch (of the fit's history), for a progress line.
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

}  // namespace tskfuzzy

#endif
