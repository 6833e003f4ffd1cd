// Models that travel between processes: Model.to_bytes, Model.from_bytes
// and pickling on them (api/serialization.h), so that a model given to
// multiprocessing, concurrent.futures or Dask's workers evaluates there bit
// for bit as here.
#include <pybind11/pybind11.h>

#include <string>

#include "api/serialization.h"
#include "bindings.h"
#include "conversions.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

py::bytes bytes_of(const Model& m) {
  const std::string bytes = tskfuzzy::to_bytes(core_model(m));
  return py::bytes(bytes.data(), bytes.size());
}

Held model_of(const py::handle& value) {
  if (!PyBytes_Check(value.ptr()) && !PyByteArray_Check(value.ptr()) &&
      !PyMemoryView_Check(value.ptr()))
    refuse(PyExc_TypeError, "the bytes of a model must be bytes, not " + type_name(value));
  const py::bytes copy = py::reinterpret_steal<py::bytes>(PyBytes_FromObject(value.ptr()));
  if (!copy) throw py::error_already_set();
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(copy.ptr(), &data, &size) != 0) throw py::error_already_set();
  return std::make_shared<Model>(
      from_core(tskfuzzy::from_bytes(std::string_view(data, static_cast<std::size_t>(size)))));
}

}  // namespace

void bind_pickling(py::module_& module) {
  ModelClass model = model_class(module);
  model
      .def(
          "to_bytes", [](const Held& m) { return bytes_of(*m); },
          "to_bytes(self)\n--\n\n"
          "The model as bytes that Model.from_bytes reads back bit for bit, on any machine.")
      .def_static("from_bytes", &model_of, "data"_a,
                  "from_bytes(data)\n--\n\n"
                  "The model of bytes that Model.to_bytes gave; ValueError for bytes of another "
                  "format version or for bytes that hold no model.");
  // Pickled as the call that makes it again, tskfuzzy._model_from_bytes(bytes):
  // a Python function, which pickle keeps by name (it keeps no function of an
  // extension module).
  model.def(
      "__reduce__",
      [](const Held& m) {
        py::object from_bytes = py::module_::import("tskfuzzy").attr("_model_from_bytes");
        return py::make_tuple(from_bytes, py::make_tuple(bytes_of(*m)));
      },
      "__reduce__(self, /)\n--\n\nPickles the model as its bytes (Model.to_bytes).");
}

}  // namespace tskpython
