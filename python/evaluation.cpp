// Model.evaluate: the prepared plan on NumPy rows, without the GIL, taken
// back between slices of the points to see KeyboardInterrupt.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "algorithms/evaluation_plan.h"
#include "api/model.h"
#include "bindings.h"
#include "conversions.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

unsigned thread_count(const py::object& threads) {
  if (threads.is_none()) return 0;
  const long long t = integer_of(threads, "threads", "an int or None");
  if (t < 1 || t > 1024) throw py::value_error("threads must be from 1 to 1024");
  return static_cast<unsigned>(t);
}

// Function and rule evaluations per slice of the points, between which the
// evaluation looks for KeyboardInterrupt: some milliseconds on all cores.
constexpr std::size_t kWorkPerSlice = std::size_t{1} << 25;

// How many points at most go through the plan's one-point form, one after
// the other: a batch pays a whole pass of lanes (32 points with AVX-512, 16
// with AVX2) however few points fill it, and a point alone costs some 10 to
// 16 lanes' worth (bench/python_evaluate_bench.py). The results are the same
// either way.
std::size_t point_by_point_limit() {
  return EvaluationPlan::widest_kernel() == EvaluationPlan::Kernel::Avx512 ? 2 : 1;
}

// A ModelWarning for each output that is 0 at some rows because no rule of
// it fires there, as tsk eval warns. Only a 0 needs the look at the rules.
void warn_where_none_fires(const Model& m, const Model* feeder, const double* x, const double* y,
                           std::size_t rows, bool one_point) {
  const int outputs = m.system.outputs();
  const std::size_t width = feeder ? outputs : m.system.inputs();
  const std::vector<std::string> names = m.labels(false);
  // The core API's models, made at the first 0 met.
  std::optional<tskfuzzy::Model> model, feeding_model;
  tskfuzzy::EvaluateOptions options;
  for (int o = 0; o < outputs; ++o) {
    std::size_t count = 0, first = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      if (y[r * outputs + o] != 0.0) continue;
      // A look at every rule of a large model: Ctrl-C is seen between two.
      if (PyErr_CheckSignals() != 0) throw py::error_already_set();
      if (!model) {
        model = core_model(m);
        if (feeder) options.feeder = &feeding_model.emplace(core_model(*feeder));
      }
      if (model->no_rule_fires(o, x + r * width, options) && count++ == 0) first = r;
    }
    if (count == 0) continue;
    if (one_point)
      warn("no rule of output " + names[o] + " fires at the point; it is 0 there");
    else
      warn("no rule of output " + names[o] + " fires at " + std::to_string(count) + " of the " +
           std::to_string(rows) + " points (the first in row " + std::to_string(first) +
           "); it is 0 there");
  }
}

py::array evaluate(const Model& m, const py::handle& points, const py::object& threads,
                   const Model* feeder, bool fast) {
  check_evaluable(m);
  // The core API's one feeder rule decides whether the models fit.
  std::optional<tskfuzzy::Model> model, feeding_model;
  if (feeder) {
    model = core_model(m);
    feeding_model = core_model(*feeder);
    // No points: the rule alone, before the points are looked at.
    model->evaluate(nullptr, nullptr, 0, {0, false, &*feeding_model});
  }
  const int width = feeder ? m.system.outputs() : m.system.inputs();
  const int m_out = m.system.outputs();
  Doubles x = as_doubles(points, "X");
  const bool one_point = x.ndim() == 1;
  if (x.ndim() != 1 && x.ndim() != 2)
    throw py::value_error("X must be one point (a vector) or rows of points (a matrix); it has " +
                          std::to_string(x.ndim()) + " dimensions");
  const std::size_t rows = one_point ? 1 : x.shape(0);
  const std::size_t cols = one_point ? x.shape(0) : x.shape(1);
  if (cols != static_cast<std::size_t>(width))
    throw py::value_error("X must have " + std::to_string(width) + " values per point (" +
                          (feeder ? "one per state input" : "one per input") + "); it has " +
                          std::to_string(cols));
  py::array_t<double> y = one_point ? py::array_t<double>(m_out)
                                    : py::array_t<double>({rows, static_cast<std::size_t>(m_out)});
  EvaluationPlan::BatchOptions options;
  options.threads = thread_count(threads);
  options.exp = fast ? EvaluationPlan::Exp::Fast : EvaluationPlan::Exp::Exact;
  const EvaluationPlan& plan = m.plan();
  const double* in = x.data();
  double* out = y.mutable_data();
  const std::size_t work = plan.rules() + plan.functions();
  const std::size_t slice =
      std::max<std::size_t>(256, kWorkPerSlice / std::max<std::size_t>(work, 1));
  int flag = 1;
  if (feeder) {
    // A model fed by another is evaluated by the core API, under the two
    // models' own conjunctions.
    tskfuzzy::EvaluateOptions core_options;
    core_options.threads = options.threads;
    core_options.fast = fast;
    core_options.feeder = &*feeding_model;
    std::vector<int> flags(rows, 1);
    {
      py::gil_scoped_release unlocked;
      model->evaluate(in, out, rows, core_options, flags.data());
    }
    for (int f : flags)
      if (f < 0) flag = -1;
    if (flag < 0) warn("an output is infinite or at least 2^53 in magnitude");
    warn_where_none_fires(m, feeder, in, out, rows, one_point);
    return std::move(y);
  }
  const bool point_by_point = !fast && rows <= point_by_point_limit();
  if (point_by_point) {
    int done = 1;
    {
      py::gil_scoped_release unlocked;
      for (std::size_t r = 0; r < rows && done != 0; ++r) {
        done = plan.evaluate(in + r * cols, out + r * m_out);
        if (done < 0) flag = -1;
      }
    }
    if (done == 0) throw py::value_error("the model cannot be evaluated");
  }
  for (std::size_t first = point_by_point ? rows : 0; first < rows; first += slice) {
    const std::size_t count = std::min(slice, rows - first);
    int done;
    {
      py::gil_scoped_release unlocked;
      done = plan.evaluate(in + first * cols, out + first * m_out, count, options);
    }
    if (done == 0) throw py::value_error("the model cannot be evaluated");
    if (done < 0) flag = -1;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  if (flag < 0) warn("an output is infinite or at least 2^53 in magnitude");
  warn_where_none_fires(m, feeder, in, out, rows, one_point);
  return std::move(y);
}

}  // namespace

void bind_evaluation(py::module_& module) {
  model_class(module).def(
      "evaluate",
      [](const Held& m, const py::handle& x, const py::object& threads, const Held& feeder,
         bool fast) { return evaluate(*m, x, threads, feeder.get(), fast); },
      "X"_a, "threads"_a = py::none(), "feeder"_a = py::none(), "fast"_a = false,
      "evaluate(self, X, threads=None, feeder=None, fast=False)\n--\n\n"
      "The outputs at each row of X (N x n in, N x m out), or at one point (a vector in, a "
      "vector out).\n\n"
      "threads: how many threads share the points; None, as many as the process may run on. "
      "The results do not depend on it.\n"
      "feeder: a Model whose outputs are this model's external inputs; X then holds the state "
      "values (as many as this model's outputs).\n"
      "fast: the evaluation plan's fast exp, within a few ulps of the exact one.\n\n"
      "An output that is 0 because no rule of it fires, or one infinite or at least 2^53 in "
      "magnitude, gives a ModelWarning. Ctrl-C ends a long batch with KeyboardInterrupt.");
}

}  // namespace tskpython
