// What every topic of the Python module shares: Python values to the
// library's and back (NumPy arrays, numbers, texts), and the module's
// exceptions and warnings.
#ifndef TSK_PYTHON_CONVERSIONS_H
#define TSK_PYTHON_CONVERSIONS_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

#include "api/error.h"

namespace tskpython {

namespace py = pybind11;

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// tskfuzzy.SelectionError and tskfuzzy.ModelWarning, made by bind_errors.
extern py::object selection_error;
extern py::object model_warning;

// Where a binding lets a tskfuzzy::Error through, bind_errors' translator
// raises its Python exception: OSError of the errno for File (so
// FileNotFoundError and the like), SelectionError for Selection, ValueError
// for the others; refuse_error raises it at once.
[[noreturn]] void refuse_error(const tskfuzzy::Error& error);

// SelectionError of subsystem's report (after note, its line before the
// report, when there is one); its attribute report holds the text subsystem
// prints.
[[noreturn]] void refuse_selection(const std::string& report, const std::string& note = "");

// text without its trailing new lines and blanks.
std::string trimmed(std::string text);

// Text of the library as Python text: UTF-8, any other byte (a name in a
// Latin-1 file, a path that is not UTF-8) as a \xNN escape.
py::str text(const std::string& bytes);
py::list texts(const std::vector<std::string>& lines);

// Raises the Python exception type with message.
[[noreturn]] void refuse(PyObject* type, const std::string& message);

// The name of value's type, for messages.
std::string type_name(const py::handle& value);

// A ModelWarning at the line of Python that called the module.
void warn(const std::string& message);

// An int, or anything Python takes as one (a NumPy integer), but not a bool;
// one beyond the range of long long as the nearest end of that range.
long long integer_of(const py::handle& value, const std::string& name, const char* what);

// A real number (an int, a float, a NumPy scalar, anything with __float__),
// not a bool, a complex or text; one too large for a double as infinity.
double real_of(const py::handle& value, const std::string& name);

// Any array-like that NumPy reads as real numbers, as aligned contiguous
// float64: an array that already is one is used as it is, anything else
// converted once.
Doubles as_doubles(const py::handle& value, const char* name);

// A vector of exactly count values, one per `per`.
std::vector<double> vector_of(const py::handle& value, const char* name, std::size_t count,
                              const char* per);

// A 1-based number from 1 to count, as a 0-based index.
int index_of(const py::handle& value, const char* name, int count, const char* per);

}  // namespace tskpython

#endif
