// Simulation of a plant model, discrete or continuous, under a table of
// inputs, a controller or both (api/simulation.h).
//
// Every evaluation goes through tskfuzzy::Model, so the model's conjunction
// and the library's own arithmetic hold: a discrete run is a plain loop of
// evaluations, bit for bit, and a closed loop without a table is the
// two-model evaluation at each step. Continuous runs use Boost.Odeint's
// Dormand-Prince 5(4) pair under its step-size control, stepped by hand so
// that the run can stop on a NaN, a divergence or a step that collapses,
// naming where.
#include "api/simulation.h"

#include <algorithm>
#include <boost/numeric/odeint/stepper/controlled_runge_kutta.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/number_text.h"
#include "algorithms/output_models.h"

namespace tskfuzzy {

namespace {

namespace odeint = boost::numeric::odeint;
using State = std::vector<double>;

[[noreturn]] void refuse(const std::string& message) { throw Error(ErrorKind::Usage, message); }

std::string number(double v) { return shortest_text(v); }

std::string where(std::size_t step, double t) {
  return "at step " + std::to_string(step) + " (t = " + number(t) + ")";
}

// True once adding 1 no longer changes the magnitude, which happens from 2^53 (about 9.007e15) up
// and for the infinities. NaN also fails the comparison, so it is excluded by name and reported
// apart.
bool huge(double v) { return !(std::fabs(v) + 1.0 > std::fabs(v)) && !std::isnan(v); }

// The two models of the loop and the table, checked once.
class Loop {
 public:
  // Only references to plant and options are kept, so both must outlive the Loop. The plant's
  // inputs are read as the state followed by the external inputs: 3 inputs and 2 outputs mean 2
  // states and 1 external input.
  Loop(const Model& plant, const SimulationOptions& options)
      : plant_(plant), options_(options), controller_(options.controller) {
    m_ = plant.outputs();
    n_ = plant.inputs();
    if (n_ < m_)
      throw Error(ErrorKind::Evaluation, "the plant cannot be simulated: it has " +
                                             count_of(n_, "input") + ", fewer than its " +
                                             count_of(m_, "output") + " (the state)");
    q_ = n_ - m_;
    if (controller_) {
      check_controller(*controller_, m_, q_);
    }
    const InputTable& table = options.input;
    const std::size_t rows = table.times.size();
    if (rows > 0 && q_ == 0) refuse("the plant has no external inputs for a table of u");
    if (table.values.size() != rows * static_cast<std::size_t>(q_))
      refuse("the table of u must hold " + count_of(q_, "value") + " per time");
    for (std::size_t r = 0; r < rows; ++r) {
      if (!std::isfinite(table.times[r])) refuse("the table's times must be finite");
      // Strict increase is what the later steps rest on: segment_of searches a sorted list, and
      // the interpolation in inputs divides by the gap between two times.
      if (r > 0 && !(table.times[r] > table.times[r - 1]))
        refuse("the table's times must increase: row " + std::to_string(r + 1) + " has " +
               number(table.times[r]) + " after " + number(table.times[r - 1]));
    }
    // Without a table or a controller nothing would set the external inputs, so the run is
    // refused. A plant whose inputs are all states runs on its own.
    if (q_ > 0 && !controller_ && rows == 0)
      refuse("the plant has " + count_of(q_, "external input") +
             ": give a table of u, a controller or both");
    if (controller_ && q_ > m_) pieces_ = output_models(*controller_);
    row_.resize(static_cast<std::size_t>(q_));
    point_.resize(static_cast<std::size_t>(n_));
  }

  int states() const { return m_; }
  int externals() const { return q_; }
  bool has_table() const { return !options_.input.times.empty(); }
  const std::vector<double>& break_times() const { return options_.input.times; }

  // The table segment that holds t: the last row at or before t (-1 before the first).
  std::ptrdiff_t segment_of(double t) const {
    // Rows at 0, 1 and 2.5 give segment 0 for t = 0.5, 1 for t = 1, 2 for t = 9 and -1 for t = -1.
    // A time equal to a row belongs to that row, which lets the integrator move on from a break.
    const std::vector<double>& times = options_.input.times;
    return std::upper_bound(times.begin(), times.end(), t) - times.begin() - 1;
  }

  // u at time t in the table's segment (its rows held or joined), added to
  // the controller's outputs at x when there is one. The controller's own
  // outputs go to g when not null.
  void inputs(double t, std::ptrdiff_t segment, const double* x, double* u, double* g) const {
    // The caller chooses the segment instead of having it looked up from t: a stage at the very
    // end of a piece must still read the row before the break. The steps are ordered too, as g has
    // to be copied before the table is added to u.
    const std::size_t q = static_cast<std::size_t>(q_);
    std::fill(u, u + q, 0.0);
    if (controller_) {
      if (pieces_.empty()) {
        controller_->evaluate(x, u);
      } else {
        for (std::size_t k = 0; k < q; ++k) pieces_[k].evaluate(x, u + k);
      }
      if (g) std::copy(u, u + q, g);
    }
    if (!has_table()) return;
    const InputTable& table = options_.input;
    const std::size_t rows = table.times.size();
    // Before the first row, the first row's values apply.
    const std::size_t r = segment < 0 ? 0 : static_cast<std::size_t>(segment);
    const double* a = table.values.data() + r * q;
    // Values are held, whatever the interpolation, before the first row and from the last one on,
    // where there is no second row to join to.
    if (segment < 0 || r + 1 >= rows || table.interpolation == Interpolation::Hold) {
      for (std::size_t k = 0; k < q; ++k) u[k] += a[k];
      return;
    }
    const double* b = a + q;
    // With 4 at t = 1 and 10 at t = 3, t = 1.5 gives s = 0.25 and adds 5.5 to u.
    const double s = (t - table.times[r]) / (table.times[r + 1] - table.times[r]);
    for (std::size_t k = 0; k < q; ++k) u[k] += a[k] + s * (b[k] - a[k]);
  }

  // The plant's outputs at (x, u); the evaluation's flag. A controller alone
  // feeds the plant as the two-model evaluation does.
  int outputs(const double* x, const double* u, double* y) const {
    // On this path u is not read: the plant's evaluation takes the controller as its feeder. With
    // a table the sum in u has to be passed explicitly, so the full input point is put together
    // below.
    if (controller_ && !has_table()) {
      EvaluateOptions fed;
      fed.feeder = controller_;
      return plant_.evaluate(x, y, fed);
    }
    // The state comes first and the external inputs follow, the order the constructor assumes.
    // point_ is scratch space that this const method overwrites, so one Loop must not evaluate
    // from two threads at once.
    std::copy(x, x + m_, point_.begin());
    std::copy(u, u + q_, point_.begin() + m_);
    return plant_.evaluate(point_.data(), y);
  }

 private:
  const Model& plant_;
  const SimulationOptions& options_;
  const Model* controller_;
  std::vector<Model> pieces_;  // the controller's outputs one by one, when it has more than inputs
  int m_ = 0, n_ = 0, q_ = 0;
  mutable std::vector<double> row_, point_;
};

// Notes the first time each variable leaves its range.
class RangeWatch {
 public:
  RangeWatch(const Model& plant, const Model* controller) {
    const Description& d = plant.description();
    const int m = plant.outputs();
    // The plant's first m inputs are the state and the rest external, so each list can be indexed
    // directly by the matching x or u array.
    for (std::size_t i = 0; i < d.inputs.size(); ++i)
      (static_cast<int>(i) < m ? states_ : externals_)
          .push_back({"plant input " + d.inputs[i].name, d.inputs[i].range});
    for (const Variable& v : d.outputs) outputs_.push_back({"plant output " + v.name, v.range});
    if (controller)
      for (const Variable& v : controller->description().outputs)
        controls_.push_back({"controller output " + v.name, v.range});
  }

  // Used between rows, after each accepted integrator step, so that a brief excursion is noted
  // too. The step recorded is then the integrator's count, whereas row records the row's number.
  void states(const double* x, std::size_t step, double t, std::vector<RangeExit>& exits) {
    check(states_, x, step, t, exits);
  }
  void row(const double* x, const double* u, const double* y, const double* g, std::size_t step,
           double t, std::vector<RangeExit>& exits) {
    check(states_, x, step, t, exits);
    check(externals_, u, step, t, exits);
    check(outputs_, y, step, t, exits);
    if (g) check(controls_, g, step, t, exits);
  }

 private:
  struct Watched {
    std::string name;
    Range range;
    bool seen = false;
  };
  static void check(std::vector<Watched>& watched, const double* v, std::size_t step, double t,
                    std::vector<RangeExit>& exits) {
    for (std::size_t k = 0; k < watched.size(); ++k) {
      Watched& w = watched[k];
      // The bounds themselves count as inside. A NaN is passed over without marking the variable
      // as seen, so a real exit can still be noted later; after one exit the variable is no longer
      // checked.
      if (w.seen || std::isnan(v[k]) || (v[k] >= w.range.min && v[k] <= w.range.max)) continue;
      w.seen = true;
      exits.push_back({w.name, step, t, v[k], w.range});
    }
  }
  std::vector<Watched> states_, externals_, outputs_, controls_;
};

// Why a run stops, or an empty text.
class StopRules {
 public:
  // The external inputs are copied from position outputs() on, which needs at least as many inputs
  // as outputs. Loop's constructor checks that, so a run builds its Loop before its StopRules.
  StopRules(const Model& plant, double divergence)
      : plant_(plant),
        divergence_(divergence),
        externals_(plant.description().inputs.begin() + plant.outputs(),
                   plant.description().inputs.end()) {}

  // The names of the plant's external inputs.
  const std::vector<Variable>& externals() const { return externals_; }

  // The first bad value in index order gives the text, so names must hold at least count entries
  // in the order of v. NaN is tested first, as it has its own wording.
  std::string of_values(const char* what, const std::vector<Variable>& names, const double* v,
                        std::size_t count, int flag) const {
    for (std::size_t k = 0; k < count; ++k) {
      if (std::isnan(v[k])) return std::string(what) + " " + names[k].name + " is NaN";
      if (huge(v[k]) || (flag == -1 && !std::isfinite(v[k])))
        return std::string(what) + " " + names[k].name + " is " + number(v[k]) + " (diverged)";
    }
    return "";
  }

  std::string of_states(const double* x) const {
    const std::vector<Variable>& inputs = plant_.description().inputs;
    // NaN and huge values are caught before the range test, since a NaN would pass both
    // comparisons there unnoticed.
    const std::string bad = of_values("the state", inputs, x, plant_.outputs(), 1);
    if (!bad.empty()) return bad;
    for (int k = 0; k < plant_.outputs(); ++k) {
      const Range r = inputs[k].range;
      const double width = r.max - r.min;
      // A range of zero, negative, infinite or NaN width gives no scale to measure by, so such a
      // state is held only to the test above.
      if (!(width > 0.0) || !std::isfinite(width)) continue;
      // For a range of [0, 10] and a factor of 2, the run stops below -20 or above 30.
      if (x[k] < r.min - divergence_ * width || x[k] > r.max + divergence_ * width)
        return "the state " + inputs[k].name + " is " + number(x[k]) + ", more than " +
               number(divergence_) + " times its range's width outside [" + number(r.min) + ", " +
               number(r.max) + "] (diverged)";
    }
    return "";
  }

 private:
  const Model& plant_;
  double divergence_;
  std::vector<Variable> externals_;
};

void check_options(const Model& plant, const std::vector<double>& x0,
                   const SimulationOptions& options) {
  // The state has one value per plant output because the outputs are fed back as the next state,
  // or integrated as its derivative.
  if (x0.size() != static_cast<std::size_t>(plant.outputs()))
    refuse("the initial state must hold " + count_of(plant.outputs(), "value") +
           ", one per output of the plant, not " + std::to_string(x0.size()));
  for (double v : x0)
    if (!std::isfinite(v)) refuse("the initial state must be finite");
  // Here and below, the comparisons are negated so that NaN is refused along with zero and
  // negative values.
  if (!std::isfinite(options.dt) || !(options.dt > 0.0)) refuse("the time step must be above 0");
  if (options.reading == Reading::Continuous) {
    if (!(options.relative_tolerance > 0.0) || !(options.absolute_tolerance > 0.0) ||
        !std::isfinite(options.relative_tolerance) || !std::isfinite(options.absolute_tolerance))
      refuse("the tolerances must be finite and above 0");
    if (options.max_integrator_steps == 0) refuse("the integrator needs at least one step");
  }
  // Infinity is accepted: the limits in of_states then become infinite and no finite state can
  // cross them.
  if (!(options.divergence > 0.0)) refuse("the divergence factor must be above 0");
  if (options.steps > std::size_t{1000000000}) refuse("at most 1000000000 steps");
}

// Rows are appended flat, one after another, so row k of x or y starts at k * m and row k of u at
// k * q. The arrays passed to add must hold m, q and m values.
struct Recorder {
  Trajectory& result;
  std::size_t m, q;
  void add(double t, const double* x, const double* u, const double* y) {
    result.t.push_back(t);
    result.x.insert(result.x.end(), x, x + m);
    result.u.insert(result.u.end(), u, u + q);
    result.y.insert(result.y.end(), y, y + m);
  }
};

void progress(const SimulationOptions& options, std::size_t k) {
  // With 100 steps the callback gets 0, 0.64 and 1. With no steps it is not called, which also
  // avoids dividing 0 by 0.
  if (options.progress && options.steps > 0 && (k % 64 == 0 || k == options.steps))
    options.progress(static_cast<double>(k) / static_cast<double>(options.steps));
}

// The row at step k: u and y at x, recorded and checked. An empty text, or
// why the run stops there.
std::string record_row(const Loop& loop, const StopRules& rules, RangeWatch& watch,
                       const Model& plant, const Model* controller, Recorder& recorder,
                       std::size_t k, double t, std::ptrdiff_t segment, const double* x, double* u,
                       double* g, double* y) {
  // u is computed before y, which depends on it, and the row is recorded before any check, so the
  // trajectory's last row shows the values that stopped the run.
  loop.inputs(t, segment, x, u, controller ? g : nullptr);
  const int flag = loop.outputs(x, u, y);
  recorder.add(t, x, u, y);
  watch.row(x, u, y, controller ? g : nullptr, k, t, recorder.result.range_exits);
  std::string bad;
  // The checks follow the flow of data, from controller to summed input to plant output. A NaN
  // usually spreads downstream, so the first stage that shows it is the one named.
  if (controller)
    bad = rules.of_values("the controller's output", controller->description().outputs, g,
                          recorder.q, 1);
  if (bad.empty()) bad = rules.of_values("the input", rules.externals(), u, recorder.q, 1);
  if (bad.empty())
    bad = rules.of_values("the plant's output", plant.description().outputs, y, recorder.m, flag);
  return bad;
}

Trajectory run_discrete(const Model& plant, const std::vector<double>& x0,
                        const SimulationOptions& options) {
  const Loop loop(plant, options);
  const std::size_t m = static_cast<std::size_t>(loop.states());
  const std::size_t q = static_cast<std::size_t>(loop.externals());
  Trajectory result;
  result.states = loop.states();
  result.externals = loop.externals();
  Recorder recorder{result, m, q};
  RangeWatch watch(plant, options.controller);
  const StopRules rules(plant, options.divergence);
  std::vector<double> x(x0), u(q), g(q), y(m);
  // Both ends are included: N steps give N + 1 rows, and 0 steps give the initial row alone.
  for (std::size_t k = 0; k <= options.steps; ++k) {
    // The time is multiplied out rather than summed, so rounding does not build up over a long
    // run.
    const double t = static_cast<double>(k) * options.dt;
    const std::string bad =
        record_row(loop, rules, watch, plant, options.controller, recorder, k, t,
                   loop.segment_of(t), x.data(), u.data(), g.data(), y.data());
    if (!bad.empty()) {
      result.stop = "stopped " + where(k, t) + ": " + bad;
      return result;
    }
    if (k < options.steps) {
      // The plant's outputs at step k are the state at step k + 1. After the last row this is
      // skipped, so no state beyond the run is checked.
      x = y;
      const std::string diverged = rules.of_states(x.data());
      // The new state is judged before it is evaluated. A diverged one therefore gets no row, and
      // the text names step k + 1, where it would have been.
      if (!diverged.empty()) {
        result.stop =
            "stopped " + where(k + 1, static_cast<double>(k + 1) * options.dt) + ": " + diverged;
        return result;
      }
    }
    progress(options, k);
  }
  return result;
}

// A NaN or a divergence met inside the integrator's stages.
struct StageStop {
  // Thrown from the derivative, and by the stepping loop itself for a collapsed step or a spent
  // step limit. Both reach the one handler in run_continuous.
  std::string why;
  double t;
};

Trajectory run_continuous(const Model& plant, const std::vector<double>& x0,
                          const SimulationOptions& options) {
  const Loop loop(plant, options);
  const std::size_t m = static_cast<std::size_t>(loop.states());
  const std::size_t q = static_cast<std::size_t>(loop.externals());
  Trajectory result;
  result.states = loop.states();
  result.externals = loop.externals();
  Recorder recorder{result, m, q};
  RangeWatch watch(plant, options.controller);
  const StopRules rules(plant, options.divergence);
  std::vector<double> u(q), g(q), y(m);
  State x(x0);

  // The table segment the stages read: fixed over each piece of the
  // integration, so that a held row's jump falls between two pieces.
  std::ptrdiff_t segment = -1;
  std::vector<double> stage_u(q);
  // The plant's outputs are read as the state's derivative. odeint calls this for each stage and
  // offers no way to refuse a value, so a bad one leaves through an exception. Stages of a trial
  // step count as well, before the step is accepted.
  auto derivative = [&](const State& at, State& dxdt, double t) {
    loop.inputs(t, segment, at.data(), stage_u.data(), nullptr);
    const int flag = loop.outputs(at.data(), stage_u.data(), dxdt.data());
    std::string bad =
        rules.of_values("the derivative of", plant.description().inputs, dxdt.data(), m, flag);
    if (bad.empty()) bad = rules.of_states(at.data());
    if (!bad.empty()) throw StageStop{bad, t};
  };
  // odeint takes the absolute tolerance first and the relative one second; swapping them would
  // compile unnoticed.
  auto stepper = odeint::make_controlled(options.absolute_tolerance, options.relative_tolerance,
                                         odeint::runge_kutta_dopri5<State>());
  const std::vector<double>& breaks = loop.break_times();
  // h is kept from one row to the next, so the step size is not learned again at every output
  // time.
  double h = options.dt / 8;  // the step the controller suggests next
  double t = 0.0;
  std::size_t steps = 0;

  for (std::size_t k = 0; k <= options.steps; ++k) {
    // This equals the row_end that the previous pass stopped at exactly, so rows sit on the same
    // grid as in a discrete run.
    t = static_cast<double>(k) * options.dt;
    const std::string bad =
        record_row(loop, rules, watch, plant, options.controller, recorder, k, t,
                   loop.segment_of(t), x.data(), u.data(), g.data(), y.data());
    if (!bad.empty()) {
      result.stop = "stopped at row " + std::to_string(k) + " (t = " + number(t) + "): " + bad;
      break;
    }
    progress(options, k);
    if (k == options.steps) break;
    const double row_end = static_cast<double>(k + 1) * options.dt;
    try {
      while (t < row_end) {
        // At a break this already gives the new row, so the next break lies strictly after t and
        // each pass moves forward.
        segment = loop.segment_of(t);
        double piece_end = row_end;
        // segment + 1 is the next row of the table, the first one when t lies before it. With dt =
        // 1 and a row at 0.4, the interval from 0 to 1 is integrated as 0 to 0.4 and 0.4 to 1.
        // Without a table the piece is the whole interval.
        if (segment + 1 < static_cast<std::ptrdiff_t>(breaks.size()))
          piece_end = std::min(piece_end, breaks[static_cast<std::size_t>(segment + 1)]);
        // Dormand-Prince reuses the last stage's derivative as the first of the next step; the
        // reset has it evaluated again under the new segment.
        stepper.reset();  // the derivative may jump where a piece begins
        while (t < piece_end) {
          // A step that would reach or pass the end is cut to land on it, so no stage reads beyond
          // the piece.
          const bool last = t + h >= piece_end;
          double step = last ? piece_end - t : h;
          // The floor grows with t because the spacing of doubles does: it is 1e-14 up to t = 1
          // and 2e-12 at t = 200. The last step is exempt, since it may be tiny merely because
          // little of the piece is left.
          const double minimum = 1e-14 * std::max(1.0, std::fabs(t));
          if (step < minimum && !last)
            throw StageStop{"the integrator's step fell to " + number(step) +
                                " (a stiff or singular model, or a state that blows up)",
                            t};
          // On success this advances x and t and leaves the next suggestion in step. On failure x
          // and t stay as they were and step comes back smaller.
          const odeint::controlled_step_result done = stepper.try_step(derivative, x, t, step);
          if (done == odeint::fail) {
            // The smaller step is tried from the same t, and whether it is the last is decided
            // afresh. Rejected tries do not add to steps.
            h = step;
            continue;
          }
          ++steps;
          if (last) {
            // Setting t exactly removes the rounding of t + step. Otherwise t could stop a hair
            // short of the end, leaving a sliver to integrate, or miss the table row that starts
            // there.
            t = piece_end;
            // If h is 0.1 and the last step was cut to 0.02, a suggestion of 0.08 leaves h at 0.1,
            // while one of 0.2 raises it.
            if (step > h) h = step;  // keep the controller's suggestion past a short last step
          } else {
            h = step;
          }
          if (steps >= options.max_integrator_steps)
            throw StageStop{"the integrator took " + std::to_string(steps) +
                                " steps, its limit, before the end",
                            t};
          watch.states(x.data(), steps, t, result.range_exits);
        }
      }
    } catch (const StageStop& stop) {
      // steps counts accepted steps, so steps + 1 is the one under way. The rows recorded so far
      // stay in the result.
      result.stop = "stopped at integrator step " + std::to_string(steps + 1) +
                    " (t = " + number(stop.t) + "): " + stop.why;
      break;
    }
  }
  // Reached after a stop as well as after a full run, so the count is set in both cases.
  result.integrator_steps = steps;
  return result;
}

}  // namespace

Trajectory simulate(const Model& plant, const std::vector<double>& x0,
                    const SimulationOptions& options) {
  // Bad options, like a model that Loop rejects, raise an Error before any row exists. A NaN or a
  // divergence met during the run is instead described in the result's stop, with the rows up to
  // there.
  check_options(plant, x0, options);
  return options.reading == Reading::Discrete ? run_discrete(plant, x0, options)
                                              : run_continuous(plant, x0, options);
}

}  // namespace tskfuzzy
