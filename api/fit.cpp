// The fitting entries of api/fit.h on the engine of algorithms/fitting.h.
#include "api/fit.h"

#include <cmath>
#include <utility>

#include "algorithms/fitting.h"

namespace tskfuzzy {

namespace {

// The options' names, with the system's ranges (the data's, or those given).
Description described(const System& system, const Description& names) {
  // Names are matched by position. Where the options give fewer names than the system has
  // variables, the rest stay empty, while the ranges come from the system in either case.
  Description d;
  d.name = names.name;
  for (int k = 0; k < system.inputs(); ++k) {
    Variable v;
    if (static_cast<std::size_t>(k) < names.inputs.size()) v.name = names.inputs[k].name;
    v.range = Range{system.in_min(k), system.in_max(k)};
    d.inputs.push_back(v);
  }
  for (int o = 0; o < system.outputs(); ++o) {
    Variable v;
    if (static_cast<std::size_t>(o) < names.outputs.size()) v.name = names.outputs[o].name;
    v.range = Range{system.out_min(o), system.out_max(o)};
    d.outputs.push_back(v);
  }
  return d;
}

FitResult result_of(fitting::Fitted fitted, const Description& names, Conjunction conjunction) {
  FitResult result;
  // The description reads the ranges out of fitted.system, so it must be built before the next
  // line moves that system away.
  Description description = described(fitted.system, names);
  result.model = Model(std::move(fitted.system), std::move(description), conjunction);
  result.history = std::move(fitted.history);
  result.best_epoch = fitted.best_epoch;
  result.training = fitted.training;
  result.checking = fitted.checking;
  return result;
}

}  // namespace

// least_squares fills in the consequents of the system in place. As in result_of, the description
// is taken before the system is moved into the model.
Model generate(const DataView& data, const FitOptions& options) {
  System system = fitting::structure(data, options);
  fitting::least_squares(system, data, options);
  Description description = described(system, options.description);
  return Model(std::move(system), std::move(description), options.conjunction);
}

// The start has no fitted description yet, so result_of makes one from the options' names and the
// tuned system's ranges.
FitResult fit(const DataView& training, const FitOptions& options, const DataView* checking) {
  System const start = fitting::structure(training, options);
  return result_of(fitting::tune(start, training, options, checking), options.description,
                   options.conjunction);
}

FitResult tune(const Model& start, const DataView& training, const FitOptions& options,
               const DataView* checking) {
  // The caller's options are const and may name another conjunction. The copy makes the engine
  // tune under the one the start model is evaluated with, and the result carries the same one.
  FitOptions own = options;
  own.conjunction = start.conjunction();
  fitting::Fitted fitted = fitting::tune(start.system(), training, own, checking);
  FitResult result;
  // Names and ranges are carried over from the start model, so options.description has no effect
  // here.
  result.model = Model(std::move(fitted.system), start.description(), own.conjunction);
  result.history = std::move(fitted.history);
  result.best_epoch = fitted.best_epoch;
  result.training = fitted.training;
  result.checking = fitted.checking;
  return result;
}

namespace {

// The pairs (x(k), u(k)) -> x(k+1) of the trajectories, as a table.
struct Pairs {
  // view points into x and y. Moving a Pairs keeps the vectors' buffers and so the view, but a
  // copy's view would still point at the original's tables.
  std::vector<double> x, y;
  DataView view;
};

// The first trajectory sets the widths the others must match; what ("training" or "checking") only
// words the messages.
Pairs pairs_of(const std::vector<Trajectory>& trajectories, const std::string& what) {
  if (trajectories.empty()) throw Error(ErrorKind::Data, "No " + what + " trajectory is given.");
  int const states = trajectories.front().states, externals = trajectories.front().externals;
  if (states < 1) throw Error(ErrorKind::Data, "A trajectory needs at least one state.");
  Pairs p;
  std::size_t rows = 0;
  for (const Trajectory& t : trajectories) {
    if (t.states != states || t.externals != externals)
      throw Error(ErrorKind::Data,
                  "The " + what + " trajectories differ in their numbers of states and externals.");
    if (t.steps < 2)
      throw Error(ErrorKind::Data, "A " + what + " trajectory of " + std::to_string(t.steps) +
                                       " steps has no step to learn from: at least 2 are needed.");
    if (t.x == nullptr || (externals > 0 && t.u == nullptr))
      throw Error(ErrorKind::Data, "A " + what + " trajectory is missing its values.");
    // Each step but the last gives a row, and no row spans two trajectories. With 2 states, 1
    // external and 5 steps there are 4 rows; row k=1 has inputs x[2], x[3], u[1] and targets x[4],
    // x[5].
    for (std::size_t k = 0; k + 1 < t.steps; ++k, ++rows) {
      for (int i = 0; i < states; ++i) p.x.push_back(t.x[k * states + i]);
      for (int j = 0; j < externals; ++j) p.x.push_back(t.u[k * externals + j]);
      for (int i = 0; i < states; ++i) p.y.push_back(t.x[(k + 1) * states + i]);
    }
  }
  // The pointers are taken only after the last push_back, since a growing vector may move its
  // values.
  p.view = DataView{p.x.data(), p.y.data(), rows, states + externals, states};
  return p;
}

}  // namespace

DynamicFitResult fit_dynamic(const std::vector<Trajectory>& training, const FitOptions& options,
                             const std::vector<Trajectory>* checking) {
  Pairs const train = pairs_of(training, "training");
  Pairs check;
  if (checking != nullptr) {
    check = pairs_of(*checking, "checking");
    // Inputs are states plus externals and outputs are states, so equal widths here mean that both
    // numbers agree.
    if (check.view.inputs != train.view.inputs || check.view.outputs != train.view.outputs)
      throw Error(ErrorKind::Data,
                  "The checking trajectories differ from the training ones in their numbers of "
                  "states and externals.");
  }
  DynamicFitResult result;
  result.fit = fit(train.view, options, checking != nullptr ? &check.view : nullptr);
  const std::vector<Trajectory>& judged = checking != nullptr ? *checking : training;
  const Model& model = result.fit.model;
  int const states = judged.front().states, externals = judged.front().externals;
  std::vector<double> point(states + externals), next(states), simulated(states);
  double one = 0.0, free = 0.0;
  std::size_t count = 0;
  EvaluateOptions single;
  single.threads = 1;
  for (const Trajectory& t : judged) {
    // The simulation starts at the measured x(0) of each trajectory, so errors do not carry over
    // from one trajectory to the next.
    for (int i = 0; i < states; ++i) simulated[i] = t.x[i];
    for (std::size_t k = 0; k + 1 < t.steps; ++k) {
      // The externals are placed once per step and serve both evaluations below; only the states
      // in front of them are swapped.
      for (int j = 0; j < externals; ++j) point[states + j] = t.u[k * externals + j];
      for (int i = 0; i < states; ++i) point[i] = t.x[k * states + i];
      model.evaluate(point.data(), next.data(), single);
      for (int i = 0; i < states; ++i) {
        double const e = next[i] - t.x[(k + 1) * states + i];
        one += e * e;
      }
      // The free run feeds the model its own last output instead of the measured states. point
      // holds a copy, so writing the new states into simulated does not disturb the input.
      for (int i = 0; i < states; ++i) point[i] = simulated[i];
      model.evaluate(point.data(), simulated.data(), single);
      for (int i = 0; i < states; ++i) {
        double const e = simulated[i] - t.x[(k + 1) * states + i];
        free += e * e;
      }
      // Values are counted, not steps: errors of 3 and 4 on one step of 2 states give sqrt(25 /
      // 2), about 3.54. pairs_of has ensured at least one state and two steps, so count is not 0.
      count += static_cast<std::size_t>(states);
    }
  }
  result.one_step = std::sqrt(one / static_cast<double>(count));
  result.free_run = std::sqrt(free / static_cast<double>(count));
  return result;
}

}  // namespace tskfuzzy
