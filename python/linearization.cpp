// Model.linearize and Model.firing: A, B and y0 at a point, and the firing
// degrees of an output's rules with their gradients.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "algorithms/one_pass_linearization.h"
#include "algorithms/utilities.h"
#include "api/model.h"
#include "bindings.h"
#include "conversions.h"
#include "matlab/aux_matlab.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

// Treats the model as x' = f(x, u): each output is the derivative of one state, and the inputs are
// the states followed by the externals. With 2 outputs and 3 inputs there are 2 states and 1
// external, so A is 2 x 2, B is 2 x 1 and y0 has 2 values. A step selects differences and
// otherwise form selects the closed form, for products and for min alike.
py::tuple linearize(const Model& m, const py::handle& x_value, const py::object& u_value,
                    const py::object& step, const std::string& form) {
  check_evaluable(m);
  const int states = m.system.outputs();
  const int externals = m.system.inputs() - states;
  std::vector<double> x = vector_of(x_value, "x", states, "state input");
  std::vector<double> u;
  // Leaving u out is accepted only when the model has no external inputs; u then stays empty.
  if (u_value.is_none()) {
    if (externals > 0)
      throw py::value_error("u must hold " + std::to_string(externals) +
                            " values, one per external input");
  } else {
    u = vector_of(u_value, "u", externals, "external input");
  }
  double h = 0;
  if (!step.is_none()) {
    h = real_of(step, "step");
    if (!std::isfinite(h) || h == 0) throw py::value_error("step must be finite and not 0");
    // Rounding can swallow the step: at v = 1e16 a step of 1 gives 1e16 again, and the shifted
    // point would be the point itself. Each coordinate is tested, since one large value is enough.
    // A negative step is allowed.
    for (double v : x)
      if (v + h == v) throw py::value_error("step is too small to change the point");
    for (double v : u)
      if (v + h == v) throw py::value_error("step is too small to change the point");
  }
  // Checked even when a step is given and form has no further effect, so a misspelt form is always
  // reported.
  if (form != "one-pass" && form != "declared")
    throw py::value_error("form must be 'one-pass' or 'declared'");
  py::array_t<double> a({states, states}), b({states, externals});
  py::array_t<double> y0(states);
  std::vector<double*> a_rows(states), b_rows(states);
  for (int k = 0; k < states; ++k) {
    // Row pointers into the NumPy buffers let the algorithms write their results in place. The
    // arrays are stored by rows: with 2 states, row 1 of A starts at element 2.
    a_rows[k] = a.mutable_data() + k * states;
    b_rows[k] = b.mutable_data() + k * externals;
  }
  double* ux = u.empty() ? nullptr : u.data();
  if (m.minimum()) {
    // The declared linearizations take products; the core API takes the least.
    tskfuzzy::LinearizeOptions options;
    // The step is looked at first, so it takes precedence over form, the same order as in the
    // product branch below.
    options.method = !step.is_none()      ? tskfuzzy::Linearizer::Differences
                     : form == "declared" ? tskfuzzy::Linearizer::Declared
                                          : tskfuzzy::Linearizer::OnePass;
    if (!step.is_none()) options.step = h;
    const tskfuzzy::Linearization l = core_model(m).linearize(x.data(), ux, options);
    // A flat copy, which relies on the core's matrices being stored by rows like the NumPy arrays.
    std::copy(l.A.begin(), l.A.end(), a.mutable_data());
    std::copy(l.B.begin(), l.B.end(), b.mutable_data());
    std::copy(l.y0.begin(), l.y0.end(), y0.mutable_data());
    if (!l.in_range) warn("an entry of A, B or y0 is infinite or at least 2^53 in magnitude");
    return py::make_tuple(a, b, y0);
  }
  // The algorithms work on a local System rather than on the one inside the const model that
  // Python shares.
  System model = m.system;
  int done;
  if (!step.is_none())
    done = linearaprox(model, x.data(), ux, a_rows.data(), b_rows.data(), h, y0.mutable_data());
  else if (form == "declared")
    done = linearization(model, x.data(), ux, a_rows.data(), b_rows.data(), y0.mutable_data());
  else
    done = linearization_one_pass(model, x.data(), ux, a_rows.data(), b_rows.data(),
                                  y0.mutable_data());
  // A zero result has two meanings. With a step it is a failed evaluation and nothing is returned;
  // in the closed forms it only brings a warning, and the arrays are still returned.
  if (!done && !step.is_none()) throw py::value_error("an evaluation at a shifted point failed");
  if (!done) warn("an entry of A, B or y0 is infinite or at least 2^53 in magnitude");
  return py::make_tuple(a, b, y0);
}

// --- Firing degrees ---

py::tuple firing(const Model& m, const py::handle& output, const py::handle& x_value) {
  check_evaluable(m);
  // The index counts from 0 from here on: output 2 becomes o = 1, and the error text below adds
  // the 1 back.
  const int o = index_of(output, "output", m.system.outputs(), "an output of the model");
  const int n = m.system.inputs();
  std::vector<double> x = vector_of(x_value, "x", n, "input");
  const int rules = m.system.rules(o);
  // One degree per rule, and one row of n partial derivatives per rule.
  py::array_t<double> w(rules), dw({rules, n});
  // The System holds products only, so the degrees of a model under min must come from the core
  // API.
  if (m.minimum()) {
    const tskfuzzy::Firing f = core_model(m).firing(o, x.data());
    std::copy(f.degrees.begin(), f.degrees.end(), w.mutable_data());
    std::copy(f.gradients.begin(), f.gradients.end(), dw.mutable_data());
    return py::make_tuple(w, dw);
  }
  System model = m.system;
  // Here a nonzero result is the failure, unlike in linearize. Rule r writes its gradient from
  // element r * n: with 3 inputs, rule index 2 starts at element 6. The first rule that fails ends
  // the call, and the degrees already computed are dropped.
  for (int r = 0; r < rules; ++r)
    if (activation(model, o, r, x.data(), w.mutable_data() + r, dw.mutable_data() + r * n) != 0)
      throw py::value_error("rule " + std::to_string(r + 1) + " of output " +
                            std::to_string(o + 1) + " cannot be evaluated");
  return py::make_tuple(w, dw);
}
}  // namespace

// Adds methods to the class that bind_model registered, so bind_model must run first: model_class
// looks up the module's attribute Model.
void bind_linearization(py::module_& module) {
  model_class(module)
      .def(
          "linearize",
          [](const Held& m, const py::handle& x, const py::object& u, const py::object& step,
             const std::string& form) { return linearize(*m, x, u, step, form); },
          "x"_a, "u"_a = py::none(), "step"_a = py::none(), "form"_a = "one-pass",
          "linearize(self, x, u=None, step=None, form='one-pass')\n--\n\n"
          "A, B and y0 of the model as x' = f(x, u) at the state x (one value per output) and "
          "the external inputs u (the inputs after the states). The closed form, in one pass "
          "(form='one-pass') or as declared (form='declared'); step=h takes forward "
          "differences of h instead.")
      .def(
          "firing",
          [](const Held& m, const py::handle& output, const py::handle& x) {
            return firing(*m, output, x);
          },
          "output"_a, "x"_a,
          "firing(self, output, x)\n--\n\n"
          "The firing degree of each rule of output (1-based) at the point x, and their "
          "gradients (rules x inputs).");
}

}  // namespace tskpython
