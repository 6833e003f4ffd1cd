// Simulation of a plant model, discrete or continuous, under a table of
// inputs, a controller or both (api/simulation.h).
//
// Every evaluation goes through tskfuzzy::Model, so the model's conjunction
// and the library's own arithmetic hold: a discrete run is a plain loop of
// evaluations, bit for bit, and a closed loop without a table is the
// two-model evaluation at each step. Continuous runs use Boost.Odeint's
// Dormand-Prince 5(4) pair under its step-size control with its dense
// output, stepped by hand so that the run can stop on a NaN, a divergence or
// a step that collapses, naming where.
#include "api/simulation.h"

#include <algorithm>
#include <boost/numeric/odeint/stepper/controlled_runge_kutta.hpp>
#include <boost/numeric/odeint/stepper/dense_output_runge_kutta.hpp>
#include <boost/numeric/odeint/stepper/generation.hpp>
#include <boost/numeric/odeint/stepper/runge_kutta_dopri5.hpp>
#include <boost/numeric/odeint/util/odeint_error.hpp>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/number_text.h"
#include "api/output_models.h"

namespace tskfuzzy {

namespace {

namespace odeint = boost::numeric::odeint;
using State = std::vector<double>;

[[noreturn]] void refuse(const std::string& message) { throw Error(ErrorKind::Usage, message); }

std::string number(double v) { return shortest_text(v); }

std::string where(std::size_t step, double t) {
  return "at step " + std::to_string(step) + " (t = " + number(t) + ")";
}

bool huge(double v) { return !(std::fabs(v) + 1.0 > std::fabs(v)) && !std::isnan(v); }

// The two models of the loop and the table, checked once.
class Loop {
 public:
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
      if (r > 0 && !(table.times[r] > table.times[r - 1]))
        refuse("the table's times must increase: row " + std::to_string(r + 1) + " has " +
               number(table.times[r]) + " after " + number(table.times[r - 1]));
    }
    if (q_ > 0 && !controller_ && rows == 0)
      refuse("the plant has " + count_of(q_, "external input") +
             ": give a table of u, a controller or both");
    if (controller_ && q_ > m_) pieces_ = output_models(*controller_);
  }

  int states() const { return m_; }
  int externals() const { return q_; }
  bool has_table() const { return !options_.input.times.empty(); }
  const std::vector<double>& break_times() const { return options_.input.times; }

  // The table segment that holds t: the last row at or before t (-1 before the first).
  std::ptrdiff_t segment_of(double t) const {
    const std::vector<double>& times = options_.input.times;
    return std::upper_bound(times.begin(), times.end(), t) - times.begin() - 1;
  }

  // u at time t in the table's segment (its rows held or joined), added to
  // the controller's outputs at x when there is one: one point, for the
  // integrator's stages.
  void inputs(double t, std::ptrdiff_t segment, const double* x, double* u) const {
    const std::size_t q = static_cast<std::size_t>(q_);
    std::fill(u, u + q, 0.0);
    if (controller_) {
      if (pieces_.empty()) {
        controller_->evaluate(x, u);
      } else {
        for (std::size_t k = 0; k < q; ++k) pieces_[k].evaluate(x, u + k);
      }
    }
    add_table(t, segment, u);
  }

  // The same for count rows at once: xs rows of m states, times one a row,
  // into u rows of q; the controller's own outputs go to g (rows of q).
  void inputs(std::size_t count, const double* times, const double* xs, double* u,
              double* g) const {
    const std::size_t q = static_cast<std::size_t>(q_);
    std::fill(u, u + count * q, 0.0);
    if (controller_) {
      if (pieces_.empty()) {
        controller_->evaluate(xs, g, count, one_thread());
      } else {
        column_.resize(count);
        for (std::size_t k = 0; k < q; ++k) {
          pieces_[k].evaluate(xs, column_.data(), count, one_thread());
          for (std::size_t r = 0; r < count; ++r) g[r * q + k] = column_[r];
        }
      }
      std::copy(g, g + count * q, u);
    }
    for (std::size_t r = 0; r < count; ++r) add_table(times[r], segment_of(times[r]), u + r * q);
  }

  // The plant's outputs at (x, u); the evaluation's flag. A controller alone
  // feeds the plant as the two-model evaluation does.
  int outputs(const double* x, const double* u, double* y) const {
    int flag = 1;
    outputs(1, x, u, y, &flag);
    return flag;
  }

  // The same for count rows at once, each row's flag into flags.
  void outputs(std::size_t count, const double* xs, const double* u, double* y, int* flags) const {
    EvaluateOptions options = one_thread();
    if (controller_ && !has_table()) {
      options.feeder = controller_;
      plant_.evaluate(xs, y, count, options, flags);
      return;
    }
    const std::size_t m = static_cast<std::size_t>(m_), q = static_cast<std::size_t>(q_);
    const double* point = xs;
    if (q > 0) {
      points_.resize(count * (m + q));
      for (std::size_t r = 0; r < count; ++r) {
        std::copy(xs + r * m, xs + (r + 1) * m, points_.begin() + r * (m + q));
        std::copy(u + r * q, u + (r + 1) * q, points_.begin() + r * (m + q) + m);
      }
      point = points_.data();
    }
    plant_.evaluate(point, y, count, options, flags);
  }

 private:
  const Model& plant_;
  const SimulationOptions& options_;
  const Model* controller_;
  // Rows go through one thread: a few at a time, each as one point would be.
  static EvaluateOptions one_thread() {
    EvaluateOptions options;
    options.threads = 1;
    return options;
  }

  // The table's u at time t in its segment, added to u.
  void add_table(double t, std::ptrdiff_t segment, double* u) const {
    if (!has_table()) return;
    const std::size_t q = static_cast<std::size_t>(q_);
    const InputTable& table = options_.input;
    const std::size_t rows = table.times.size();
    const std::size_t r = segment < 0 ? 0 : static_cast<std::size_t>(segment);
    const double* a = table.values.data() + r * q;
    if (segment < 0 || r + 1 >= rows || table.interpolation == Interpolation::Hold) {
      for (std::size_t k = 0; k < q; ++k) u[k] += a[k];
      return;
    }
    const double* b = a + q;
    const double s = (t - table.times[r]) / (table.times[r + 1] - table.times[r]);
    for (std::size_t k = 0; k < q; ++k) u[k] += a[k] + s * (b[k] - a[k]);
  }

  std::vector<Model> pieces_;  // the controller's outputs one by one, when it has more than inputs
  int m_ = 0, n_ = 0, q_ = 0;
  mutable std::vector<double> points_, column_;  // work memory of the rows' evaluation
};

// Notes the first time each variable leaves its range.
class RangeWatch {
 public:
  RangeWatch(const Model& plant, const Model* controller) {
    const Description& d = plant.description();
    const int m = plant.outputs();
    for (std::size_t i = 0; i < d.inputs.size(); ++i)
      (static_cast<int>(i) < m ? states_ : externals_)
          .push_back({"plant input " + d.inputs[i].name, d.inputs[i].range});
    for (const Variable& v : d.outputs) outputs_.push_back({"plant output " + v.name, v.range});
    if (controller)
      for (const Variable& v : controller->description().outputs)
        controls_.push_back({"controller output " + v.name, v.range});
  }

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
  StopRules(const Model& plant, double divergence)
      : plant_(plant),
        divergence_(divergence),
        externals_(plant.description().inputs.begin() + plant.outputs(),
                   plant.description().inputs.end()) {}

  // The names of the plant's external inputs.
  const std::vector<Variable>& externals() const { return externals_; }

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
    const std::string bad = of_values("the state", inputs, x, plant_.outputs(), 1);
    if (!bad.empty()) return bad;
    for (int k = 0; k < plant_.outputs(); ++k) {
      const Range r = inputs[k].range;
      const double width = r.max - r.min;
      if (!(width > 0.0) || !std::isfinite(width)) continue;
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
  if (x0.size() != static_cast<std::size_t>(plant.outputs()))
    refuse("the initial state must hold " + count_of(plant.outputs(), "value") +
           ", one per output of the plant, not " + std::to_string(x0.size()));
  for (double v : x0)
    if (!std::isfinite(v)) refuse("the initial state must be finite");
  if (!std::isfinite(options.dt) || !(options.dt > 0.0)) refuse("the time step must be above 0");
  if (options.reading == Reading::Continuous) {
    if (!(options.relative_tolerance > 0.0) || !(options.absolute_tolerance > 0.0) ||
        !std::isfinite(options.relative_tolerance) || !std::isfinite(options.absolute_tolerance))
      refuse("the tolerances must be finite and above 0");
    if (options.max_integrator_steps == 0) refuse("the integrator needs at least one step");
  }
  if (!(options.divergence > 0.0)) refuse("the divergence factor must be above 0");
  if (options.steps > std::size_t{1000000000}) refuse("at most 1000000000 steps");
}

// What the discrete and the continuous run share: the loop, the trajectory
// being written with its range watch and stop rules, and the record of rows.
class Run {
 public:
  Run(const Model& plant, const SimulationOptions& options)
      : plant_(plant),
        options_(options),
        loop_(plant, options),
        watch_(plant, options.controller),
        rules_(plant, options.divergence),
        m_(static_cast<std::size_t>(loop_.states())),
        q_(static_cast<std::size_t>(loop_.externals())) {
    result_.states = loop_.states();
    result_.externals = loop_.externals();
  }

  const Loop& loop() const { return loop_; }
  const StopRules& rules() const { return rules_; }
  const SimulationOptions& options() const { return options_; }
  const Model& plant() const { return plant_; }
  RangeWatch& watch() { return watch_; }
  Trajectory& result() { return result_; }
  std::size_t states() const { return m_; }
  double time_of(std::size_t row) const { return static_cast<double>(row) * options_.dt; }
  // The last row's outputs (m values).
  const double* last_outputs() const { return result_.y.data() + result_.y.size() - m_; }

  // Rows first to first + count - 1 at the states xs (count rows of m
  // values): their u and y, evaluated together (each row as one point would
  // be), then recorded and checked row by row. An empty text, or why the run
  // stops at the last row recorded.
  std::string record_rows(std::size_t first, std::size_t count, const double* xs) {
    const std::size_t m = m_, q = q_;
    const Model* controller = options_.controller;
    times_.resize(count);
    u_.resize(count * q);
    g_.resize(count * q);
    y_.resize(count * m);
    flags_.resize(count);
    for (std::size_t r = 0; r < count; ++r) times_[r] = time_of(first + r);
    loop_.inputs(count, times_.data(), xs, u_.data(), g_.data());
    loop_.outputs(count, xs, u_.data(), y_.data(), flags_.data());
    std::string bad;
    for (std::size_t r = 0; r < count && bad.empty(); ++r) {
      const double t = times_[r];
      const double *x = xs + r * m, *u = u_.data() + r * q, *y = y_.data() + r * m;
      const double* g = controller ? g_.data() + r * q : nullptr;
      result_.t.push_back(t);
      result_.x.insert(result_.x.end(), x, x + m);
      result_.u.insert(result_.u.end(), u, u + q);
      result_.y.insert(result_.y.end(), y, y + m);
      watch_.row(x, u, y, g, first + r, t, result_.range_exits);
      if (controller)
        bad =
            rules_.of_values("the controller's output", controller->description().outputs, g, q, 1);
      if (bad.empty()) bad = rules_.of_values("the input", rules_.externals(), u, q, 1);
      if (bad.empty())
        bad = rules_.of_values("the plant's output", plant_.description().outputs, y, m, flags_[r]);
    }
    report_progress(first, first + count - 1);
    return bad;
  }

 private:
  // Now and then: on every 64th row and the last.
  void report_progress(std::size_t first, std::size_t last) const {
    const std::size_t steps = options_.steps;
    if (!options_.progress || steps == 0) return;
    if (first % 64 == 0 || last / 64 != first / 64 || last == steps)
      options_.progress(static_cast<double>(last) / static_cast<double>(steps));
  }

  const Model& plant_;
  const SimulationOptions& options_;
  const Loop loop_;
  RangeWatch watch_;
  const StopRules rules_;
  const std::size_t m_, q_;
  Trajectory result_;
  std::vector<double> times_, u_, g_, y_;  // the rows being recorded
  std::vector<int> flags_;
};

Trajectory run_discrete(Run& run, const std::vector<double>& x0) {
  const std::size_t m = run.states();
  const SimulationOptions& options = run.options();
  Trajectory& result = run.result();
  std::vector<double> x(x0);
  for (std::size_t k = 0; k <= options.steps; ++k) {
    const std::string bad = run.record_rows(k, 1, x.data());
    if (!bad.empty()) {
      result.stop = "stopped " + where(k, run.time_of(k)) + ": " + bad;
      break;
    }
    if (k == options.steps) break;
    std::copy(run.last_outputs(), run.last_outputs() + m, x.begin());
    const std::string diverged = run.rules().of_states(x.data());
    if (!diverged.empty()) {
      result.stop = "stopped " + where(k + 1, run.time_of(k + 1)) + ": " + diverged;
      break;
    }
  }
  return std::move(result);
}

// Why the integration stops: a NaN or a divergence met inside the
// integrator's stages (stage), or a step that collapsed or the limit of steps.
struct StageStop {
  std::string why;
  double t;
  bool stage = true;
};

// The integrator takes the steps its tolerances allow and the rows sample
// its dense output (Dormand-Prince's own interpolant), so that a span of
// many rows costs the steps its solution needs, not one a row. Steps end at
// the table's times, where a held row's jump falls, and at the run's end,
// so the model is never evaluated past them. When a stage stops the run,
// the integration goes again from the last accepted step with steps that
// end at every row, so that the rows up to the stop are kept.
Trajectory run_continuous(Run& run, const std::vector<double>& x0) {
  const std::size_t m = run.states();
  const SimulationOptions& options = run.options();
  const Loop& loop = run.loop();
  const StopRules& rules = run.rules();
  Trajectory& result = run.result();
  if (const std::string bad = run.record_rows(0, 1, x0.data()); !bad.empty()) {
    result.stop = "stopped at row 0 (t = 0): " + bad;
    return std::move(result);
  }

  // The table segment the stages read: fixed over each piece of the
  // integration, so that a held row's jump falls between two pieces.
  std::ptrdiff_t segment = -1;
  std::vector<double> stage_u(static_cast<std::size_t>(loop.externals()));
  const std::vector<Variable>& states = run.plant().description().inputs;
  auto derivative = [&](const State& at, State& dxdt, double t) {
    loop.inputs(t, segment, at.data(), stage_u.data());
    const int flag = loop.outputs(at.data(), stage_u.data(), dxdt.data());
    std::string bad = rules.of_values("the derivative of", states, dxdt.data(), m, flag);
    if (bad.empty()) bad = rules.of_states(at.data());
    if (!bad.empty()) throw StageStop{bad, t};
  };
  auto dense = odeint::make_dense_output(options.absolute_tolerance, options.relative_tolerance,
                                         odeint::runge_kutta_dopri5<State>());
  const std::vector<double>& breaks = loop.break_times();
  const double end = run.time_of(options.steps);
  double h = options.dt / 8;  // the step the controller suggests next
  double t = 0.0;
  State x(x0), at_row(m);
  std::vector<double> rows;  // the states at the rows a step passed
  std::size_t next_row = 1, steps = 0;
  double careful_until = -1.0;  // steps end at every row before this time

  while (next_row <= options.steps) {
    segment = loop.segment_of(t);
    double piece_end = end;
    if (segment + 1 < static_cast<std::ptrdiff_t>(breaks.size()))
      piece_end = std::min(piece_end, breaks[static_cast<std::size_t>(segment + 1)]);
    const bool careful = t < careful_until;
    if (careful) piece_end = std::min(piece_end, run.time_of(next_row));
    // The derivative may jump where a piece begins: the stepper starts afresh.
    dense.initialize(x, t, h);
    try {
      for (bool reached = false; !reached;) {
        const double now = dense.current_time();
        const double suggested = dense.current_time_step();
        double clipped = 0.0;  // the step to the piece's end, when the suggestion passes it
        if (now + suggested >= piece_end) {
          clipped = piece_end - now;
          if (clipped != suggested) dense.initialize(dense.current_state(), now, clipped);
        } else if (suggested < 1e-14 * std::max(1.0, std::fabs(now))) {
          throw StageStop{"the integrator's step fell to " + number(suggested) +
                              " (a stiff or singular model, or a state that blows up)",
                          now, false};
        }
        const std::pair<double, double> step = dense.do_step(derivative);
        ++steps;
        reached = clipped > 0.0 && step.second == step.first + clipped;
        const double stepped_to = reached ? piece_end : step.second;
        // Keep the controller's suggestion past a short last step.
        h = reached ? std::max(suggested, dense.current_time_step()) : dense.current_time_step();
        std::size_t last = next_row;
        while (last <= options.steps && run.time_of(last) <= stepped_to) ++last;
        if (last > next_row) {
          rows.resize((last - next_row) * m);
          for (std::size_t k = next_row; k < last; ++k) {
            double* to = rows.data() + (k - next_row) * m;
            if (run.time_of(k) >= step.second) {
              std::copy(dense.current_state().begin(), dense.current_state().end(), to);
            } else {
              dense.calc_state(run.time_of(k), at_row);
              std::copy(at_row.begin(), at_row.end(), to);
            }
          }
          if (const std::string bad = run.record_rows(next_row, last - next_row, rows.data());
              !bad.empty()) {
            result.stop = "stopped at row " + std::to_string(result.rows() - 1) +
                          " (t = " + number(result.t.back()) + "): " + bad;
            result.integrator_steps = steps;
            return std::move(result);
          }
          next_row = last;
        }
        run.watch().states(dense.current_state().data(), steps, stepped_to, result.range_exits);
        if (next_row <= options.steps && steps >= options.max_integrator_steps)
          throw StageStop{
              "the integrator took " + std::to_string(steps) + " steps, its limit, before the end",
              stepped_to, false};
      }
      t = piece_end;
      x = dense.current_state();
    } catch (const StageStop& stop) {
      if (stop.stage && !careful && stop.t > dense.current_time()) {
        careful_until = stop.t;
        t = dense.current_time();
        x = dense.current_state();
        continue;
      }
      result.stop = "stopped at integrator step " + std::to_string(steps + 1) +
                    " (t = " + number(stop.t) + "): " + stop.why;
      break;
    } catch (const odeint::step_adjustment_error&) {
      result.stop = "stopped at integrator step " + std::to_string(steps + 1) +
                    " (t = " + number(dense.current_time()) + "): the integrator's step fell to " +
                    number(dense.current_time_step()) +
                    " (a stiff or singular model, or a state that blows up)";
      break;
    }
  }
  result.integrator_steps = steps;
  return std::move(result);
}

}  // namespace

Trajectory simulate(const Model& plant, const std::vector<double>& x0,
                    const SimulationOptions& options) {
  check_options(plant, x0, options);
  Run run(plant, options);
  return options.reading == Reading::Discrete ? run_discrete(run, x0) : run_continuous(run, x0);
}

}  // namespace tskfuzzy
