// tskfuzzy: the library from Python, with NumPy arrays in and out. Each
// topic binds itself from its own file (python/bindings.h).
#include <pybind11/pybind11.h>

#include "bindings.h"
#include "tsk_version.h"

PYBIND11_MODULE(_tskfuzzy, module) {
  module.doc() = "First-order TSK fuzzy models: read, select rules, evaluate, linearize.";
  module.attr("__version__") = TSK_VERSION;
  // Each docstring begins with its signature in Python's terms, which help()
  // shows, instead of pybind11's C++ types (handle, object).
  pybind11::options options;
  options.disable_function_signatures();
  tskpython::bind_errors(module);
  tskpython::bind_model(module);  // first: the others add methods to its class
  tskpython::bind_evaluation(module);
  tskpython::bind_linearization(module);
  tskpython::bind_parameters(module);
  tskpython::bind_pickling(module);
  tskpython::bind_codegen(module);
  tskpython::bind_fitting(module);
  tskpython::bind_simulation(module);
}
