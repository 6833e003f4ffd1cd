// The class Model of the Python module, shared by the topics that add
// methods to it.
#ifndef TSK_PYTHON_MODEL_H
#define TSK_PYTHON_MODEL_H

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/evaluation_plan.h"
#include "api/model.h"
#include "matlab/fis_names.h"
#include "model/system.h"

namespace tskpython {

namespace py = pybind11;

struct Model {
  System system;
  FisNames names;  // inputs and outputs empty where the file gives none (a TXT model)
  // The AND of the rules' degrees. The System holds products only: a model
  // under min evaluates through its plan, and is linearized, fired, fed and
  // written through the core API (core_model).
  tskfuzzy::Conjunction conjunction = tskfuzzy::Conjunction::Product;
  mutable std::shared_ptr<const EvaluationPlan> prepared;
  // The model as the core API's, made once (core_model): its contents and
  // plan are shared by every call that takes it, a simulation's included.
  mutable std::shared_ptr<const tskfuzzy::Model> core;

  bool minimum() const { return conjunction == tskfuzzy::Conjunction::Minimum; }
  const EvaluationPlan& plan() const {
    if (!prepared) prepared = std::make_shared<const EvaluationPlan>(system, conjunction);
    return *prepared;
  }
  std::vector<std::string> labels(bool inputs) const;
  std::vector<std::pair<double, double>> ranges(bool inputs) const;
};

// Held by shared_ptr: a method finds the model through its holder, so that an
// instance whose model was never made (object.__new__ and the like) is
// refused instead of read. Methods take a const Held&.
using Held = std::shared_ptr<Model>;
using ModelClass = py::class_<Model, Held>;

// The class Model that bind_model made, to add methods to:
//   model_class(module).def("name", [](const Held& m, ...) { ... }, "doc");
ModelClass model_class(py::module_& module);

// The model as the core API's, and a core API model as the module's.
tskfuzzy::Model core_model(const Model& m);
Model from_core(const tskfuzzy::Model& m);

// Raises the core API's refusal (a ValueError) when the evaluations refuse
// the model: the same text as tsk's.
void check_evaluable(const Model& m);

}  // namespace tskpython

#endif
