// tskfuzzy: the library from Python, with NumPy arrays in and out. Each
// topic binds itself from its own file (python/bindings.h).
#include <pybind11/pybind11.h>

#include "bindings.h"

PYBIND11_MODULE(_tskfuzzy, module) {
  module.doc() = "First-order TSK fuzzy models: read, select rules, evaluate, linearize.";
  tskpython::bind_errors(module);
  tskpython::bind_model(module);  // first: the others add methods to its class
  tskpython::bind_evaluation(module);
  tskpython::bind_linearization(module);
  tskpython::bind_parameters(module);
  tskpython::bind_pickling(module);
}
