// Model.evaluate: the prepared plan on NumPy rows, without the GIL, taken
// back between slices of the points to see KeyboardInterrupt.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "algorithms/evaluation_plan.h"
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

py::array evaluate(const Model& m, const py::handle& points, const py::object& threads,
                   const Model* feeder, bool fast) {
  check_evaluable(m);
  if (feeder) check_evaluable(*feeder, "the feeder");
  const int width = feeder ? m.system.outputs() : m.system.inputs();
  const int m_out = m.system.outputs();
  if (feeder && (feeder->system.inputs() != m.system.outputs() ||
                 m.system.inputs() != m.system.outputs() + feeder->system.outputs()))
    throw py::value_error(
        "the models do not fit: the feeder has " + std::to_string(feeder->system.inputs()) +
        " inputs and " + std::to_string(feeder->system.outputs()) + " outputs, the model " +
        std::to_string(m.system.inputs()) + " inputs and " + std::to_string(m_out) + " outputs");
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
  const EvaluationPlan* feeding = feeder ? &feeder->plan() : nullptr;
  const double* in = x.data();
  double* out = y.mutable_data();
  std::size_t work = plan.rules() + plan.functions();
  if (feeding) work += feeding->rules() + feeding->functions();
  const std::size_t slice =
      std::max<std::size_t>(256, kWorkPerSlice / std::max<std::size_t>(work, 1));
  int flag = 1;
  for (std::size_t first = 0; first < rows; first += slice) {
    const std::size_t count = std::min(slice, rows - first);
    int done;
    {
      py::gil_scoped_release unlocked;
      done = feeding ? plan.evaluate_fed(*feeding, in + first * cols, out + first * m_out, count,
                                         options)
                     : plan.evaluate(in + first * cols, out + first * m_out, count, options);
    }
    if (done == 0) throw py::value_error("the model cannot be evaluated");
    if (done < 0) flag = -1;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  if (flag < 0) warn("an output is infinite or at least 2^53 in magnitude");
  return std::move(y);
}

}  // namespace

void bind_evaluation(py::module_& module) {
  model_class(module).def(
      "evaluate",
      [](const Held& m, const py::handle& x, const py::object& threads, const Held& feeder,
         bool fast) { return evaluate(*m, x, threads, feeder.get(), fast); },
      "X"_a, "threads"_a = py::none(), "feeder"_a = py::none(), "fast"_a = false,
      "Outputs at each row of X (N x n in, N x m out), or at one point.");
}

}  // namespace tskpython
