// Model.codegen: the model as stand-alone C code (api/codegen.h).
#include "api/codegen.h"

#include <pybind11/pybind11.h>

#include <cerrno>
#include <string>

#include "bindings.h"
#include "conversions.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

// Turns a Python path and options into a call of tskfuzzy::write_code and its failures into Python
// exceptions. The path is resolved once with os.fspath, then encoded to bytes for the library,
// while the resolved object is kept for error reports. bind_codegen adds this as a method of
// Model, so the class must already exist.
void codegen(const Model& m, const py::handle& where, const std::string& name, bool jacobian,
             bool single_precision) {
  py::module_ os = py::module_::import("os");
  py::object given = os.attr("fspath")(where);
  const std::string path = py::bytes(os.attr("fsencode")(given));
  // A std::string can carry a NUL, but a C string made from it would end there and name another
  // file.
  if (path.find('\0') != std::string::npos) refuse(PyExc_ValueError, "the path holds a NUL byte");
  tskfuzzy::CodegenOptions options;
  options.name = name;
  options.jacobian = jacobian;
  options.single_precision = single_precision;
  try {
    tskfuzzy::write_code(core_model(m), path, options);
  } catch (const tskfuzzy::Error& error) {
    // A File error without an errno becomes a ValueError below, where refuse_error would raise
    // OSError.
    if (error.kind() == tskfuzzy::ErrorKind::File && error.error_number() != 0) {
      // The call below reads errno to choose the OSError subclass, so nothing may come between
      // them. given becomes the exception's filename, as the caller wrote it rather than as
      // encoded bytes.
      errno = error.error_number();
      PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, given.ptr());
      throw py::error_already_set();
    }
    refuse(PyExc_ValueError, error.what());
  }
}

}  // namespace

void bind_codegen(py::module_& module) {
  // The docstring's signature is written by hand; keep its names, order and defaults in step with
  // the arguments above it.
  model_class(module).def(
      "codegen",
      [](const Held& m, const py::handle& path, const std::string& name, bool jacobian,
         bool single_precision) { codegen(*m, path, name, jacobian, single_precision); },
      "path"_a, "name"_a = "", "jacobian"_a = false, "single_precision"_a = false,
      "codegen(self, path, name='', jacobian=False, single_precision=False)\n--\n\n"
      "Writes the model as stand-alone C99 code: path (NAME.c) and NAME.h beside it,\n"
      "declaring NAME_evaluate(x, y), which gives evaluate's outputs bit for bit in\n"
      "double precision when compiled without fused multiply-adds and -ffast-math\n"
      "(the source says how). name: the prefix of the generated names (default: the\n"
      "file's name without .c); jacobian: also NAME_jacobian(x, u, A, B, y0), the\n"
      "closed-form linearization; single_precision: float throughout. Raises\n"
      "ValueError for a name or path refused or a model that cannot be evaluated,\n"
      "OSError for a file that cannot be written.");
}

}  // namespace tskpython
