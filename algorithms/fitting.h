// The fitting engine on System, behind api/fit.h: structure from data, the
// consequents by least squares, and the tuning of the antecedents. Each
// function raises tskfuzzy::Error (kind Data for data it cannot use, Usage
// for options out of their domain).
#ifndef TSK_ALGORITHMS_FITTING_H
#define TSK_ALGORITHMS_FITTING_H

#include <string>
#include <vector>

#include "algorithms/error.h"
#include "algorithms/fit_options.h"
#include "model/system.h"

namespace tskfuzzy {
namespace fitting {

// Refuses data that no fit can use: no rows or too few, widths other than
// the model's, NaN or infinite values, a constant input. what names the
// table in the message ("training data", "checking data").
void check_data(const DataView& data, int inputs, int outputs, const std::string& what);

// The structure of options.structure over the data, consequents all 0.
System structure(const DataView& data, const FitOptions& options);

// The consequents of every output by least squares over the data, in one pass.
void least_squares(System& system, const DataView& data, const FitOptions& options);

// The root-mean-square error of the system over the data, all outputs together.
double rmse(const System& system, const DataView& data, Conjunction conjunction, unsigned threads);

struct Fitted {
  System system;
  std::vector<Epoch> history;
  int best_epoch = 0;
  double training = 0.0;
  double checking = 0.0;
};

// Tunes start as options.tuning says (least squares alone for Tuning::None).
Fitted tune(const System& start, const DataView& training, const FitOptions& options,
            const DataView* checking);

// The number of threads a fit of options.threads runs: the given number, or
// as many processors as the process may run on.
unsigned thread_count(unsigned threads);

}  // namespace fitting
}  // namespace tskfuzzy

#endif
