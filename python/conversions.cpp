// The conversions the topics of the Python module share.
#include "conversions.h"

#include <climits>
#include <cmath>
#include <sstream>

#include "algorithms/selection.h"
#include "api/error.h"
#include "bindings.h"

namespace tskpython {

using namespace pybind11::literals;

// Checks and converts values between Python and the library, and raises the module's exceptions
// and warnings. The scalar converters test the type before calling the C API, as_doubles leaves
// the reading to NumPy, and vector_of and index_of add a shape or range check on top. Failures
// travel as C++ exceptions that pybind11 turns into Python ones. selection_error and model_warning
// are null until bind_errors has run, so it must come before warn or refuse_selection. Whatever
// touches Python objects here needs the GIL.
py::object selection_error;
py::object model_warning;

// Only new lines and spaces are dropped, so a tab stops the trimming: "a\t \n" becomes "a\t".
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

py::str text(const std::string& bytes) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "backslashreplace");
  if (!decoded) throw py::error_already_set();
  // The decoder returned a new reference, which is taken over here without adding another.
  return py::reinterpret_steal<py::str>(decoded);
}

py::list texts(const std::vector<std::string>& lines) {
  py::list list;
  for (const std::string& line : lines) list.append(text(line));
  return list;
}

[[noreturn]] void refuse(PyObject* type, const std::string& message) {
  // Going through text keeps a message with bytes that are not UTF-8 from failing to decode. The
  // error must be set before the throw, because error_already_set picks it up when constructed.
  PyErr_SetObject(type, text(message).ptr());
  throw py::error_already_set();
}

std::string type_name(const py::handle& value) {
  return py::str(py::type::handle_of(value).attr("__name__"));
}

void warn(const std::string& message) {
  // Native code has no Python frame, so level 1 is already the calling line. If the warning
  // filters turn warnings into errors, this throws.
  py::module_::import("warnings").attr("warn")(text(message), model_warning, "stacklevel"_a = 1);
}

long long integer_of(const py::handle& value, const std::string& name, const char* what) {
  // bool is a subclass of int and would pass the index test, hence its own check. A float has no
  // __index__, so 2.0 is refused.
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    refuse(PyExc_TypeError, name + " must be " + what + ", not " + type_name(value));
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long k = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  // Overflow comes back as -1 with the flag set and no Python error. Clamping lets the caller's
  // range check refuse 10**30 like any other number too large.
  if (overflow) return overflow < 0 ? LLONG_MIN : LLONG_MAX;
  if (k == -1 && PyErr_Occurred()) throw py::error_already_set();
  return k;
}

double real_of(const py::handle& value, const std::string& name) {
  PyObject* v = value.ptr();
  const PyNumberMethods* number = Py_TYPE(v)->tp_as_number;
  // PyFloat_AsDouble takes __float__ or __index__, so either slot will do. Testing them first lets
  // the refusal name the argument.
  if (PyBool_Check(v) || PyComplex_Check(v) || !(PyIndex_Check(v) || (number && number->nb_float)))
    refuse(PyExc_TypeError, name + " must be a real number, not " + type_name(value));
  const double x = PyFloat_AsDouble(v);
  // -1.0 is also the error value, so only a pending Python error tells a failure from a real -1.0.
  if (x == -1.0 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    // An int such as 10**400 ends here; its error must be cleared, or it would stay pending after
    // a normal return.
    PyErr_Clear();
    return HUGE_VAL;
  }
  return x;
}

Doubles as_doubles(const py::handle& value, const char* name) {
  if (value.is_none() || py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value))
    throw py::type_error(std::string(name) + " must be real numbers, not " + type_name(value));
  py::module_ numpy = py::module_::import("numpy");
  py::object array;
  try {
    array = numpy.attr("asarray")(value);
  } catch (py::error_already_set& e) {
    // Only a refusal of the value itself, such as a ragged list, is reworded; a MemoryError, say,
    // passes through unchanged.
    if (!e.matches(PyExc_TypeError) && !e.matches(PyExc_ValueError)) throw;
    throw py::type_error(std::string(name) + " must be real numbers: " + e.what());
  }
  const std::string kind = py::str(array.attr("dtype").attr("kind"));
  // Must precede the conversion to float64, which would parse numeric strings and drop imaginary
  // parts. Ints too big for 64 bits arrive as dtype object and are refused too.
  if (kind != "f" && kind != "i" && kind != "u" && kind != "b")
    refuse(PyExc_TypeError, std::string(name) + " must be real numbers, not an array of dtype " +
                                std::string(py::str(array.attr("dtype"))));
  // May return the caller's own array, so the result is for reading only. A lone number becomes a
  // vector of one element.
  py::object doubles = numpy.attr("ascontiguousarray")(array, "dtype"_a = "float64");
  // Aligned too: a view at an odd offset of a buffer is C-contiguous float64
  // all the same, and its values cannot be read as doubles where they are.
  if (!doubles.attr("flags").attr("aligned").cast<bool>()) doubles = doubles.attr("copy")();
  return doubles.cast<Doubles>();
}

std::vector<double> vector_of(const py::handle& value, const char* name, std::size_t count,
                              const char* per) {
  Doubles a = as_doubles(value, name);
  // For count 3 the shapes (3,), (1, 3) and (3, 1) pass; (2, 3) is refused even for count 6, as it
  // is neither a row nor a column.
  if (a.ndim() > 2 || (a.ndim() == 2 && a.shape(0) != 1 && a.shape(1) != 1) ||
      static_cast<std::size_t>(a.size()) != count) {
    std::ostringstream message;
    message << name << " must hold " << count << " values, one per " << per << "; it has shape (";
    for (py::ssize_t k = 0; k < a.ndim(); ++k) message << (k ? ", " : "") << a.shape(k);
    message << (a.ndim() == 1 ? ",)" : ")");
    throw py::value_error(message.str());
  }
  return std::vector<double>(a.data(), a.data() + a.size());
}

int index_of(const py::handle& value, const char* name, int count, const char* per) {
  const long long k = integer_of(value, name, "an int");
  // With count 3, 1 to 3 become 0 to 2. The message prints the value given, not k, which may have
  // been clamped.
  if (k < 1 || k > count)
    refuse(PyExc_ValueError, std::string(name) + " must number " + per + ", from 1 to " +
                                 std::to_string(count) + "; it is " + std::string(py::str(value)));
  return static_cast<int>(k - 1);
}

[[noreturn]] void refuse_error(const tskfuzzy::Error& error) {
  const tskfuzzy::Error* e = &error;
  // No case needs a break, since refuse and refuse_selection do not return.
  switch (e->kind()) {
    case tskfuzzy::ErrorKind::File:
      if (e->error_number() != 0) {
        // OSError(errno, message) is the subclass of that errno.
        PyErr_SetObject(PyExc_OSError, py::make_tuple(e->error_number(), text(e->what())).ptr());
        throw py::error_already_set();
      }
      refuse(PyExc_OSError, e->what());
    case tskfuzzy::ErrorKind::Selection:
      refuse_selection(e->what());
    default:
      refuse(PyExc_ValueError, e->what());
  }
}

[[noreturn]] void refuse_selection(const std::string& report, const std::string& note) {
  const std::string lead = note.empty() ? "" : note + "\n";
  // The instance is built first so that it can carry report; PyErr_SetObject raises an existing
  // instance as it is. Note "A" and report "B" give the message "A\nB".
  py::object error = selection_error(text(lead + report));
  error.attr("report") = text(lead + printed_selection_report("subsystem.cpp", report));
  PyErr_SetObject(selection_error.ptr(), error.ptr());
  throw py::error_already_set();
}

void bind_errors(py::module_& module) {
  // An exception of another type escapes the rethrow, and pybind11 offers it to the next
  // translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const tskfuzzy::Error& e) {
      try {
        refuse_error(e);
      } catch (py::error_already_set& raised) {
        // A translator reports by returning with Python's error set, so the caught exception is
        // put back as the pending error.
        raised.restore();
      }
    }
  });
  // Deriving from ValueError lets callers who catch ValueError catch this too.
  selection_error = py::reinterpret_borrow<py::object>(
      PyErr_NewExceptionWithDoc("tskfuzzy.SelectionError",
                                "A selection of rules refused by subsystem's checks; the message "
                                "is subsystem's report.",
                                PyExc_ValueError, nullptr));
  module.attr("SelectionError") = selection_error;
  model_warning = py::reinterpret_borrow<py::object>(PyErr_NewExceptionWithDoc(
      "tskfuzzy.ModelWarning",
      "A change the import made to a .fis model, or a result out of range.", PyExc_UserWarning,
      nullptr));
  module.attr("ModelWarning") = model_warning;
}

}  // namespace tskpython
