// Model.simulate and Model.equilibria: the closed loop (api/simulation.h).
#include "api/simulation.h"

#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "algorithms/number_text.h"
#include "bindings.h"
#include "conversions.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

// The function ends in refuse without a return value, so it relies on refuse always throwing. The
// other checks in this file count on that too.
tskfuzzy::Reading reading_of(const std::string& reading) {
  if (reading == "discrete") return tskfuzzy::Reading::Discrete;
  if (reading == "continuous") return tskfuzzy::Reading::Continuous;
  refuse(PyExc_ValueError, "reading must be 'discrete' or 'continuous'");
}

// The values are laid out row by row, as NumPy stores a new array: with 2 columns, entry (1, 0) is
// values[2]. The copy runs to the end of values, so values must not hold more than rows * cols
// numbers.
py::array_t<double> matrix(const std::vector<double>& values, std::size_t rows, std::size_t cols) {
  py::array_t<double> a({rows, cols});
  std::copy(values.begin(), values.end(), a.mutable_data());
  return a;
}

py::tuple simulate(const Model& m, const py::handle& x0, const py::object& steps,
                   const py::object& until, double dt, const std::string& reading,
                   const Held& controller, const py::object& u, const std::string& interpolation,
                   double rtol, double atol) {
  const tskfuzzy::Model plant = core_model(m);
  // Declared at this level, not inside the if below, because options.controller keeps its address
  // until the simulation has returned.
  tskfuzzy::Model fed;
  tskfuzzy::SimulationOptions options;
  options.reading = reading_of(reading);
  options.dt = dt;
  options.relative_tolerance = rtol;
  options.absolute_tolerance = atol;
  if (controller) {
    fed = core_model(*controller);
    options.controller = &fed;
  }
  if (interpolation == "linear")
    options.input.interpolation = tskfuzzy::Interpolation::Linear;
  else if (interpolation != "hold")
    refuse(PyExc_ValueError, "interpolation must be 'hold' or 'linear'");
  // The inputs beyond one per output are the external ones: 3 inputs and 2 outputs give q = 1. The
  // max comes before the cast because a negative difference would turn into a huge unsigned
  // number.
  const std::size_t q = static_cast<std::size_t>(std::max(plant.inputs() - plant.outputs(), 0));
  if (!u.is_none()) {
    // Rows of the time and q values.
    const Doubles table = as_doubles(u, "u");
    // With q = 0 the table is a single column of times. It then feeds nothing but can still set
    // the length of the run.
    if (table.ndim() != 2 || static_cast<std::size_t>(table.shape(1)) != q + 1)
      refuse(PyExc_ValueError, "u must be a table of rows of the time and " + std::to_string(q) +
                                   " value" + (q == 1 ? "" : "s"));
    // The table is split into one time per row and a flat list of values, row after row: value k
    // of row r lands at r * q + k.
    for (py::ssize_t r = 0; r < table.shape(0); ++r) {
      options.input.times.push_back(table.at(r, 0));
      for (std::size_t k = 0; k < q; ++k)
        options.input.values.push_back(table.at(r, static_cast<py::ssize_t>(k + 1)));
    }
  }
  if (!steps.is_none() && !until.is_none())
    refuse(PyExc_ValueError, "give steps or until, not both");
  // The count stays a double until it has been compared with the limit below, since a quotient too
  // large for an integer cannot be converted first and checked afterwards.
  double count = -1;
  if (!steps.is_none()) {
    const long long n = integer_of(steps, "steps", "step");
    if (n < 0) refuse(PyExc_ValueError, "steps must be 0 or more");
    count = static_cast<double>(n);
  } else if (!until.is_none()) {
    const double t = real_of(until, "until");
    // The comparisons are written negated so that NaN, for which every comparison is false, is
    // refused as well. A dt of 0 would otherwise be divided by.
    if (!(t >= 0) || !std::isfinite(t) || !(dt > 0))
      refuse(PyExc_ValueError, "until must be a time of 0 or more, and dt above 0");
    // The small addition makes up for rounding in the quotient. In doubles 0.3 / 0.1 is
    // 2.9999999999999996, which floor alone would turn into 2 steps; with 1e-9 added it gives 3.
    count = std::floor(t / dt + 1e-9);
  } else if (!options.input.times.empty() && dt > 0) {
    // Without steps or until, the last time of the table ends the run. A negative last time counts
    // as 0 and leaves only the starting row; a dt that is not above 0 falls through to the refusal
    // below.
    count = std::floor(std::max(options.input.times.back(), 0.0) / dt + 1e-9);
  } else {
    refuse(PyExc_ValueError, "give steps or until (or a table u, whose last time ends the run)");
  }
  // This must stay ahead of the cast: a tiny dt can make the quotient enormous or infinite, and
  // converting such a double to an integer is undefined.
  if (count > 1e9) refuse(PyExc_ValueError, "at most 1000000000 steps");
  options.steps = static_cast<std::size_t>(count);
  const std::vector<double> start = vector_of(x0, "x0", plant.outputs(), "state");
  tskfuzzy::Trajectory r;
  {
    // Other Python threads may run during the simulation, which works on C++ values prepared
    // above. No Python object may be touched in this block; the lock is back at its end, before
    // the warnings and arrays that need it.
    py::gil_scoped_release free;
    r = tskfuzzy::simulate(plant, start, options);
  }
  for (const tskfuzzy::RangeExit& e : r.range_exits)
    warn(e.variable + " left its range [" + shortest_text(e.range.min) + ", " +
         shortest_text(e.range.max) + "] at step " + std::to_string(e.step) +
         " (t = " + shortest_text(e.t) + "): " + shortest_text(e.value));
  if (!r.stop.empty()) warn(r.stop);
  // The row count comes from the trajectory and not from options.steps, because a run that stops
  // early has fewer rows than were asked for.
  const std::size_t rows = r.rows(), ms = static_cast<std::size_t>(r.states);
  py::array_t<double> t(rows);
  std::copy(r.t.begin(), r.t.end(), t.mutable_data());
  return py::make_tuple(t, matrix(r.x, rows, ms), matrix(r.u, rows, q), matrix(r.y, rows, ms));
}

py::list equilibria(const Model& m, const Held& controller, const py::object& u,
                    const std::string& reading, int starts) {
  const tskfuzzy::Model plant = core_model(m);
  tskfuzzy::Model fed;
  tskfuzzy::EquilibriumOptions options;
  options.reading = reading_of(reading);
  if (starts < 1 || starts > 1000) refuse(PyExc_ValueError, "starts must be from 1 to 1000");
  options.starts_per_state = starts;
  if (controller) {
    fed = core_model(*controller);
    options.controller = &fed;
  }
  const std::size_t q = static_cast<std::size_t>(std::max(plant.inputs() - plant.outputs(), 0));
  // Here u is one fixed vector of q values, not a table over time as in simulate. When it is None,
  // options.u keeps its default.
  if (!u.is_none()) options.u = vector_of(u, "u", q, "external input");
  std::vector<tskfuzzy::Equilibrium> found;
  {
    // As in simulate, the lock is released only around the C++ search and is held again before the
    // list is built.
    py::gil_scoped_release free;
    found = tskfuzzy::equilibria(plant, options);
  }
  py::list result;
  const std::size_t ms = static_cast<std::size_t>(plant.outputs());
  for (const tskfuzzy::Equilibrium& e : found) {
    // The arrays are made anew for each equilibrium, so no two dicts share memory. The sizes of u
    // and the eigenvalues come from the result itself, while the Jacobian is square in the number
    // of states.
    py::array_t<double> x(ms), uu(e.u.size());
    std::copy(e.x.begin(), e.x.end(), x.mutable_data());
    std::copy(e.u.begin(), e.u.end(), uu.mutable_data());
    py::array_t<std::complex<double>> eigen(e.eigenvalues.size());
    std::copy(e.eigenvalues.begin(), e.eigenvalues.end(), eigen.mutable_data());
    result.append(py::dict("x"_a = x, "u"_a = uu, "jacobian"_a = matrix(e.jacobian, ms, ms),
                           "eigenvalues"_a = eigen,
                           "stability"_a = tskfuzzy::stability_name(e.stability),
                           "residual"_a = e.residual, "in_range"_a = e.in_range));
  }
  return result;
}

}  // namespace

void bind_simulation(py::module_& module) {
  // A controller of None arrives as an empty Held, which simulate and equilibria test before they
  // dereference it.
  model_class(module).def(
      "simulate",
      [](const Held& m, const py::handle& x0, const py::object& steps, const py::object& until,
         double dt, const std::string& reading, const Held& controller, const py::object& u,
         const std::string& interpolation, double rtol, double atol) {
        return simulate(*m, x0, steps, until, dt, reading, controller, u, interpolation, rtol,
                        atol);
      },
      "x0"_a, "steps"_a = py::none(), "until"_a = py::none(), "dt"_a = 1.0,
      "reading"_a = "discrete", "controller"_a = py::none(), "u"_a = py::none(),
      "interpolation"_a = "hold", "rtol"_a = 1e-6, "atol"_a = 1e-9,
      "simulate(self, x0, steps=None, until=None, dt=1.0, reading='discrete', controller=None, "
      "u=None, interpolation='hold', rtol=1e-6, atol=1e-9)\n--\n\n"
      "The trajectory (t, x, u, y) of the model read as a plant in state-space layout (its\n"
      "first inputs the state, one per output), from the state x0, at t = 0, dt, 2 dt, ...\n"
      "for steps rows after the first (or up to until): NumPy arrays of the times, the\n"
      "states, the external inputs and the outputs.\n\n"
      "reading: 'discrete', the outputs are the next state; 'continuous', the derivative,\n"
      "integrated with adaptive steps (Dormand-Prince 5(4)) to rtol and atol.\n"
      "controller: a Model of the state whose outputs are the external inputs.\n"
      "u: a table of rows of the time and the external inputs, held or joined by\n"
      "interpolation ('hold' or 'linear'); added to the controller's outputs when both.\n\n"
      "A value outside its variable's range gives a ModelWarning, once per variable; a NaN\n"
      "or a divergence ends the run with a ModelWarning naming the step and the time.");
  // The default reading is 'continuous' here but 'discrete' in simulate, so a caller relying on
  // both defaults studies two different systems: f(x, u) = 0 is not the fixed point of the
  // discrete loop.
  model_class(module).def(
      "equilibria",
      [](const Held& m, const Held& controller, const py::object& u, const std::string& reading,
         int starts) { return equilibria(*m, controller, u, reading, starts); },
      "controller"_a = py::none(), "u"_a = py::none(), "reading"_a = "continuous", "starts"_a = 7,
      "equilibria(self, controller=None, u=None, reading='continuous', starts=7)\n--\n\n"
      "The equilibria of the model read as a plant: f(x, u) = 0 ('continuous') or\n"
      "f(x, u) = x ('discrete'), for fixed external inputs u or in the loop with controller\n"
      "(u then added to its outputs), found by Newton's method from starts points per state\n"
      "over the ranges. A list of dicts: x, u, jacobian (A, or A + B K with K the\n"
      "controller's Jacobian), eigenvalues, stability ('stable', 'unstable' or 'marginal',\n"
      "within 1e-9 of the boundary), residual and in_range.");
}

}  // namespace tskpython
