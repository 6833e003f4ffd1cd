// Model.parameters and Model.with_parameters: the flat parameter vectors of
// a model or of one rule, read and written back.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "bindings.h"
#include "conversions.h"
#include "matlab/aux_matlab.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

// selection() sets output and rule together or leaves both at -1, so the functions below test
// output alone to tell the whole model from one rule.
struct Selection {
  bool antecedents;
  int output = -1;  // both -1: the whole model
  int rule = -1;
};

Selection selection(const Model& m, const std::string& kind, const py::object& output,
                    const py::object& rule) {
  // The flag is set before kind is checked. Any other word would read as consequents here, so the
  // check on the next line has to come before the flag is used.
  Selection s{kind == "antecedents"};
  if (kind != "antecedents" && kind != "consequents")
    throw py::value_error("kind must be 'antecedents' or 'consequents', not '" + kind + "'");
  // Exactly one of the two being None is refused, because a rule number means nothing without its
  // output and an output alone names no vector.
  if (output.is_none() != rule.is_none())
    throw py::value_error("give both output and rule, or neither for the whole model");
  if (!output.is_none()) {
    // The output comes first because the limit for rule is the number of rules of that very
    // output.
    s.output = index_of(output, "output", m.system.outputs(), "an output of the model");
    s.rule = index_of(rule, "rule", m.system.rules(s.output), "a rule of that output");
  }
  return s;
}

// Both directions take their length from here, so a vector that parameters returns has the length
// with_parameters asks for under the same kind, output and rule.
int parameter_count(System& model, const Selection& s) {
  if (s.antecedents)
    return s.output < 0 ? NumbersOfAntecedentsData(model)
                        : NumbersOfAntecedentsData(model, s.output, s.rule);
  return s.output < 0 ? NumbersOfConsequentsData(model)
                      : NumbersOfConsequentsData(model, s.output, s.rule);
}

py::array_t<double> parameters(const Model& m, const std::string& kind, const py::object& output,
                               const py::object& rule) {
  const Selection s = selection(m, kind, output, rule);
  // The utilities take a System that is not const, so they work on a copy and m stays untouched.
  System model = m.system;
  py::array_t<double> p(parameter_count(model, s));
  // The getters write through this bare pointer and are told no length. The array must therefore
  // be sized with the same selection that picks the getter below.
  double* v = p.mutable_data();
  if (s.antecedents)
    s.output < 0 ? getAntecedents(model, v) : getAntecedents(model, v, s.output, s.rule);
  else
    s.output < 0 ? getConsequents(model, v) : getConsequents(model, v, s.output, s.rule);
  return p;
}

Model with_parameters(const Model& m, const py::handle& values, const std::string& kind,
                      const py::object& output, const py::object& rule) {
  const Selection s = selection(m, kind, output, rule);
  Model result;
  result.system = m.system;
  result.names = m.names;
  result.conjunction = m.conjunction;
  const int count = parameter_count(result.system, s);
  // The expected count goes in with the values because the setters read v.data() without a length.
  std::vector<double> v = vector_of(values, "p", count, "parameter");
  int done;
  if (s.antecedents)
    done = s.output < 0 ? setAntecedents(result.system, v.data())
                        : setAntecedents(result.system, v.data(), s.output, s.rule);
  else
    done = s.output < 0 ? setConsequents(result.system, v.data())
                        : setConsequents(result.system, v.data(), s.output, s.rule);
  // A zero from the setter means refusal. Since result is local, whatever was written into it goes
  // away with the exception and the caller's model is unchanged.
  if (!done) throw py::value_error("the parameters cannot be written into this model");
  return result;
}
}  // namespace

void bind_parameters(py::module_& module) {
  model_class(module)
      .def(
          "parameters",
          [](const Held& m, const std::string& kind, const py::object& output,
             const py::object& rule) { return parameters(*m, kind, output, rule); },
          "kind"_a = "antecedents", "output"_a = py::none(), "rule"_a = py::none(),
          "parameters(self, kind='antecedents', output=None, rule=None)\n--\n\n"
          "The flat parameter vector of the whole model, or of rule rule of output output "
          "(both 1-based); kind is 'antecedents' or 'consequents'.")
      .def(
          "with_parameters",
          [](const Held& m, const py::handle& p, const std::string& kind, const py::object& output,
             const py::object& rule) { return with_parameters(*m, p, kind, output, rule); },
          "p"_a, "kind"_a = "antecedents", "output"_a = py::none(), "rule"_a = py::none(),
          "with_parameters(self, p, kind='antecedents', output=None, rule=None)\n--\n\n"
          "A new model with the parameter vector p (as many values as parameters gives) "
          "written back, the same names and ranges.");
}

}  // namespace tskpython
