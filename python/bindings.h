// The Python module tskfuzzy is bound topic by topic, as pybind11 advises:
// each topic has its file python/<topic>.cpp defining one function
//
//   void bind_<topic>(pybind11::module_& module);
//
// declared here and called once from PYBIND11_MODULE in python/module.cpp.
// bind_model comes first: it makes the class Model, to which the other
// topics add their methods through model_class(module) (python/model.h).
// pybind11 writes no signatures (module.cpp): each docstring begins with its
// own in Python's terms, ended by a line "--" and a blank line, which help()
// and inspect.signature show:
//   "evaluate(self, X, threads=None, feeder=None, fast=False)\n--\n\nThe outputs..."
// A tskfuzzy::Error that a binding lets through becomes its Python exception
// (refuse_error in python/conversions.h).
// The conversions every topic shares (NumPy arrays, numbers, texts, the
// module's exceptions and warnings) are in python/conversions.h.
#ifndef TSK_PYTHON_BINDINGS_H
#define TSK_PYTHON_BINDINGS_H

#include <pybind11/pybind11.h>

namespace tskpython {

// SelectionError and ModelWarning.
void bind_errors(pybind11::module_& module);
// The class Model: reading, writing, names and ranges, subsystem, listing.
void bind_model(pybind11::module_& module);
// Model.evaluate.
void bind_evaluation(pybind11::module_& module);
// Model.linearize and Model.firing.
void bind_linearization(pybind11::module_& module);
// Model.parameters and Model.with_parameters.
void bind_parameters(pybind11::module_& module);
// Model.to_bytes, Model.from_bytes and pickling.
void bind_pickling(pybind11::module_& module);
// Model.codegen.
void bind_codegen(pybind11::module_& module);
// tskfuzzy.fit and tskfuzzy.generate: models from data.
void bind_fitting(pybind11::module_& module);
// Model.simulate and Model.equilibria.
void bind_simulation(pybind11::module_& module);

}  // namespace tskpython

#endif
