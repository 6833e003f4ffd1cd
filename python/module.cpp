// tskfuzzy: the library from Python, with NumPy arrays in and out.
//
// Everything that goes through the substitute host (reading, writing, the
// subsystem checks) runs with the GIL held: the host, like MATLAB, runs one
// call at a time. Evaluation touches only the prepared plan and releases it,
// taking it back between slices of the points to see KeyboardInterrupt; so do
// reading a .fis file's bytes and writing a file.
#include <fcntl.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "algorithms/ascii.h"
#include "algorithms/evaluation_plan.h"
#include "algorithms/one_pass_linearization.h"
#include "algorithms/txt_model.h"
#include "algorithms/utilities.h"
#include "algorithms/whole_file.h"
#include "gateway/tsk_support.h"
#include "host/fis_files.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_import.h"
#include "matlab/fis_names.h"
#include "mex.h"
#include "mex_host.h"
#include "model/constants.h"

namespace py = pybind11;
using namespace pybind11::literals;

// The gateway's entry point, linked in from the English gateway.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::object selection_error;
py::object model_warning;

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Text of the library as Python text: UTF-8, any other byte (a name in a
// Latin-1 file, a path that is not UTF-8) as a \xNN escape.
py::str text(const std::string& bytes) {
  PyObject* decoded =
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "backslashreplace");
  if (!decoded) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

py::list texts(const std::vector<std::string>& lines) {
  py::list list;
  for (const std::string& line : lines) list.append(text(line));
  return list;
}

// Raises the Python exception type with message.
[[noreturn]] void refuse(PyObject* type, const std::string& message) {
  PyErr_SetObject(type, text(message).ptr());
  throw py::error_already_set();
}

std::string type_name(const py::handle& value) {
  return py::str(py::type::handle_of(value).attr("__name__"));
}

// A ModelWarning at the line of Python that called the module.
void warn(const std::string& message) {
  py::module_::import("warnings").attr("warn")(text(message), model_warning, "stacklevel"_a = 1);
}

// An int, or anything Python takes as one (a NumPy integer), but not a bool;
// one beyond the range of long long as the nearest end of that range.
long long integer_of(const py::handle& value, const std::string& name, const char* what) {
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    refuse(PyExc_TypeError, name + " must be " + what + ", not " + type_name(value));
  py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  const long long k = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow) return overflow < 0 ? LLONG_MIN : LLONG_MAX;
  if (k == -1 && PyErr_Occurred()) throw py::error_already_set();
  return k;
}

// A real number (an int, a float, a NumPy scalar, anything with __float__),
// not a bool, a complex or text; one too large for a double as infinity.
double real_of(const py::handle& value, const std::string& name) {
  PyObject* v = value.ptr();
  const PyNumberMethods* number = Py_TYPE(v)->tp_as_number;
  if (PyBool_Check(v) || PyComplex_Check(v) || !(PyIndex_Check(v) || (number && number->nb_float)))
    refuse(PyExc_TypeError, name + " must be a real number, not " + type_name(value));
  const double x = PyFloat_AsDouble(v);
  if (x == -1.0 && PyErr_Occurred()) {
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) throw py::error_already_set();
    PyErr_Clear();
    return HUGE_VAL;
  }
  return x;
}

// Any array-like that NumPy reads as real numbers, as aligned contiguous
// float64: an array that already is one is used as it is, anything else
// converted once.
Doubles as_doubles(const py::handle& value, const char* name) {
  if (value.is_none() || py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value))
    throw py::type_error(std::string(name) + " must be real numbers, not " + type_name(value));
  py::module_ numpy = py::module_::import("numpy");
  py::object array;
  try {
    array = numpy.attr("asarray")(value);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_TypeError) && !e.matches(PyExc_ValueError)) throw;
    throw py::type_error(std::string(name) + " must be real numbers: " + e.what());
  }
  const std::string kind = py::str(array.attr("dtype").attr("kind"));
  if (kind != "f" && kind != "i" && kind != "u" && kind != "b")
    refuse(PyExc_TypeError, std::string(name) + " must be real numbers, not an array of dtype " +
                                std::string(py::str(array.attr("dtype"))));
  py::object doubles = numpy.attr("ascontiguousarray")(array, "dtype"_a = "float64");
  // Aligned too: a view at an odd offset of a buffer is C-contiguous float64
  // all the same, and its values cannot be read as doubles where they are.
  if (!doubles.attr("flags").attr("aligned").cast<bool>()) doubles = doubles.attr("copy")();
  return doubles.cast<Doubles>();
}

// A vector of exactly count values.
std::vector<double> vector_of(const py::handle& value, const char* name, std::size_t count,
                              const char* per) {
  Doubles a = as_doubles(value, name);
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

// A 1-based number from 1 to count, as a 0-based index.
int index_of(const py::handle& value, const char* name, int count, const char* per) {
  const long long k = integer_of(value, name, "an int");
  if (k < 1 || k > count)
    refuse(PyExc_ValueError, std::string(name) + " must number " + per + ", from 1 to " +
                                 std::to_string(count) + "; it is " + std::string(py::str(value)));
  return static_cast<int>(k - 1);
}

struct Model {
  System system;
  FisNames names;  // inputs and outputs empty where the file gives none (a TXT model)
  mutable std::shared_ptr<const EvaluationPlan> prepared;

  const EvaluationPlan& plan() const {
    if (!prepared) prepared = std::make_shared<const EvaluationPlan>(system);
    return *prepared;
  }
  std::vector<std::string> labels(bool inputs) const {
    const std::vector<NamedVariable>& given = inputs ? names.inputs : names.outputs;
    const int count = inputs ? system.inputs() : system.outputs();
    if (static_cast<int>(given.size()) == count)
      return variable_labels(given, inputs ? U_FISInput : U_FISOutput);
    return variable_labels(std::vector<NamedVariable>(count), inputs ? U_FISInput : U_FISOutput);
  }
  std::vector<std::pair<double, double>> ranges(bool inputs) const {
    std::vector<std::pair<double, double>> result;
    const int count = inputs ? system.inputs() : system.outputs();
    for (int k = 0; k < count; ++k)
      result.emplace_back(inputs ? system.in_min(k) : system.out_min(k),
                          inputs ? system.in_max(k) : system.out_max(k));
    return result;
  }
};

// Why the evaluations refuse a model, or "" when they take it.
std::string unevaluable(const Model& m, const char* which) {
  switch (m.plan().status()) {
    case EvaluationPlan::Status::Ready:
      return "";
    case EvaluationPlan::Status::FewerInputsThanOutputs:
      return std::string(which) + " has " + std::to_string(m.system.inputs()) + " inputs and " +
             std::to_string(m.system.outputs()) +
             " outputs: its first inputs must be one per output";
    case EvaluationPlan::Status::TooLarge:
      return std::string(which) + " is too large to evaluate";
    default:
      return std::string(which) + " has a rule without a function for some input";
  }
}

void check_evaluable(const Model& m, const char* which = "the model") {
  const std::string why = unevaluable(m, which);
  if (!why.empty()) throw py::value_error(why);
}

// --- Reading and writing ---

enum class FileKind { Fis, Txt };

// A path as the caller gave it (str, bytes or os.PathLike) and as the
// file system takes it.
struct FilePath {
  py::object given;    // os.fspath of it: what OSError names
  std::string native;  // os.fsencode of it
};

FilePath path_of(const py::handle& value) {
  py::module_ os = py::module_::import("os");
  FilePath path;
  path.given = os.attr("fspath")(value);
  path.native = py::bytes(os.attr("fsencode")(path.given));
  if (path.native.find('\0') != std::string::npos)
    refuse(PyExc_ValueError, "the path holds a NUL byte");
  return path;
}

FileKind kind_of(const FilePath& path) {
  const std::string_view name = path.native;
  auto ends = [&](std::string_view extension) {
    return name.size() >= extension.size() &&
           same_ascii_text(name.substr(name.size() - extension.size()), extension);
  };
  if (ends(".fis")) return FileKind::Fis;
  if (ends(".txt")) return FileKind::Txt;
  refuse(PyExc_ValueError, "'" + path.native + "': a model file name ends in .fis or .txt");
}

// The OSError (FileNotFoundError, PermissionError, ...) of error at path.
[[noreturn]] void refuse_file(int error, const FilePath& path) {
  errno = error;
  PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.given.ptr());
  throw py::error_already_set();
}

// An open file descriptor, closed when it goes.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// What opening a model file found. Only regular files are read: a FIFO or a
// device would wait for a writer or never end.
struct Opened {
  Descriptor file;
  int error = 0;  // errno of the open or fstat
  bool regular = false;
  off_t size = 0;
};

Opened open_model_file(const FilePath& path) {
  Opened o;
  o.file.fd = ::open(path.native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status;
  if (o.file.fd < 0 || ::fstat(o.file.fd, &status) != 0) {
    o.error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    o.error = EISDIR;
  } else {
    o.regular = S_ISREG(status.st_mode);
    o.size = status.st_size;
  }
  return o;
}

void check_opened(const Opened& o, const FilePath& path) {
  if (o.error) refuse_file(o.error, path);
  if (!o.regular)
    refuse(PyExc_ValueError, path.native + ": not a regular file (a FIFO, a device or a socket)");
}

// The bytes of the open file, at most limit + 1 of them; false with errno set
// when a read fails.
bool read_bytes(int fd, std::size_t limit, std::string& bytes) {
  std::vector<char> chunk(1 << 16);  // on the heap: the caller's stack may be small
  while (bytes.size() <= limit) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return true;
}

Model read_txt(const FilePath& path) {
  Model m;
  TxtRefusal why;
  int read = 0;
  // With the GIL: the model's classes report a misuse through the host.
  Opened o = open_model_file(path);
  if (!o.error && o.regular) {
    // The stream takes the descriptor over.
    if (std::FILE* stream = ::fdopen(o.file.fd, "r")) {
      o.file.fd = -1;
      UniqueFile file(stream);
      read = read_txt_model(file.get(), m.system, &why);
    } else {
      o.error = errno;
    }
  }
  check_opened(o, path);
  if (read) return m;
  if (why.memory) refuse(PyExc_MemoryError, path.native + ": not enough memory to read the file");
  refuse(PyExc_ValueError, path.native + (why.line > 0 ? ":" + std::to_string(why.line) : "") +
                               ": not a TXT model: " + why.what);
}

Model read_model(const py::handle& where) {
  const FilePath path = path_of(where);
  if (kind_of(path) == FileKind::Txt) return read_txt(path);
  std::string bytes;
  int error = 0;
  Opened o;
  {
    py::gil_scoped_release unlocked;
    o = open_model_file(path);
    // One that grows while it is read is refused by the reader, from its
    // first surplus byte.
    if (!o.error && o.regular && static_cast<std::size_t>(o.size) <= mexhost::kMaxFisFileBytes &&
        !read_bytes(o.file.fd, mexhost::kMaxFisFileBytes, bytes))
      error = errno;
  }
  check_opened(o, path);
  if (static_cast<std::size_t>(o.size) > mexhost::kMaxFisFileBytes)
    refuse(PyExc_ValueError, path.native + ": the file is larger than 256 MiB");
  if (error) refuse_file(error, path);
  Model m;
  std::string refusal;
  MxArrayPtr fis(mexhost::read_fis_text(bytes, path.native, mexhost::FisLayout::Host, &refusal));
  if (!fis) refuse(PyExc_ValueError, refusal);
  FisImport imported = normalize_fis(fis);
  if (!imported.fis) refuse(PyExc_ValueError, path.native + ": " + imported.refusal);
  mexhost::Capture printed;
  const int read = readModel(imported.fis.get(), m.system);
  const std::string lines = printed.text();
  if (!read)
    refuse(PyExc_ValueError, path.native + ": not a model this library can use: " + trimmed(lines));
  read_fis_names(imported.fis.get(), m.names);
  for (const std::string& line : imported.warnings) warn(path.native + ": " + line);
  return m;
}

// A failed write: the OSError of its errno value, or KeyboardInterrupt when
// a signal ended it (a FIFO waiting for a reader).
[[noreturn]] void refuse_write(int error, const FilePath& path) {
  if (error == EINTR && PyErr_CheckSignals() != 0) throw py::error_already_set();
  if (error) refuse_file(error, path);
  refuse(PyExc_ValueError, "cannot write '" + path.native + "'");
}

// Writes as every file of the library is written: whole, through a temporary
// renamed over the target, the target left as it was on a failure. The write
// itself runs without the GIL: a FIFO holds it until someone reads.
void write_model(const Model& m, const py::handle& where) {
  const FilePath path = path_of(where);
  System model = m.system;
  if (kind_of(path) == FileKind::Txt) {
    int error = 0;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    {
      py::gil_scoped_release unlocked;
      errno = 0;
      if (!System2TXT(model, path.native.c_str())) error = errno ? errno : -1;
    }
    if (error) refuse_write(error > 0 ? error : 0, path);
    return;
  }
  tskmex::Array fis;
  mexhost::Capture printed;
  const tskmex::Failure f = tskmex::fis_file_structure(model, m.names, fis);
  const std::string lines = printed.text();
  if (f.failed) refuse(PyExc_ValueError, std::string(f.message) + ": " + trimmed(lines));
  std::string bytes, error;
  if (!mexhost::fis_file_text(fis.get(), &bytes, &error))
    refuse(PyExc_ValueError, path.native + ": " + error);
  FileWrite written;
  // A signal that came while the text was made would otherwise be seen only
  // after a FIFO's reader comes, which may be never.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  {
    py::gil_scoped_release unlocked;
    written = write_whole_file(path.native.c_str(), bytes, FileMode::Binary);
  }
  if (!written.written) refuse_write(written.error, path);
}

// --- The selection ---

mxArray* index_array(const py::handle& value, const char* name) {
  Doubles a = as_doubles(value, name);
  if (a.ndim() > 2) throw py::value_error(std::string(name) + " must be a vector");
  const std::size_t rows = a.ndim() == 2 ? a.shape(0) : 1;
  const std::size_t cols = a.ndim() == 2 ? a.shape(1) : a.ndim() == 1 ? a.shape(0) : 1;
  mxArray* array = mxCreateDoubleMatrix(rows, cols, mxREAL);
  if (!array) throw std::bad_alloc();
  double* out = mxGetPr(array);
  // NumPy rows, MATLAB columns.
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < cols; ++c) out[c * rows + r] = a.data()[r * cols + c];
  return array;
}

// The gateway's report: the lines after its MATLAB-style header (lines the
// library printed before it stay in the full text).
std::string report_text(const std::string& printed) {
  const std::size_t header = printed.rfind("??? ");
  if (header == std::string::npos) return trimmed(printed);
  const std::size_t end = printed.find('\n', header);
  return end == std::string::npos ? "" : trimmed(printed.substr(end + 1));
}

Model subsystem(const Model& m, const py::handle& outputs, const py::handle& rules) {
  tskmex::Array source;
  {
    System copy = m.system;
    mexhost::Capture printed;
    const tskmex::Failure f = tskmex::model_structure(copy, m.names, source);
    const std::string lines = printed.text();
    if (f.failed) refuse(PyExc_ValueError, std::string(f.message) + ": " + trimmed(lines));
  }
  tskmex::Array outputs_mx(index_array(outputs, "outputs"));
  tskmex::Array rules_mx(index_array(rules, "rules"));
  const mxArray* prhs[] = {source.get(), outputs_mx.get(), rules_mx.get()};
  mxArray* plhs[1] = {nullptr};
  // The MEX function makes every check and prints its report; its result is
  // only the sign that the selection is sound.
  mexhost::Capture printed;
  const int ended = mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem");
  tskmex::Array result(plhs[0]);
  const std::string report = printed.text();
  if (ended || !result) {
    py::object error = selection_error(text(report_text(report)));
    error.attr("report") = text(report);
    PyErr_SetObject(selection_error.ptr(), error.ptr());
    throw py::error_already_set();
  }
  // The reduced model from the model itself, not from the structure, whose
  // Gaussian widths went through the toolbox's convention and back. The
  // indices passed the gateway's checks: whole enough to truncate, in range.
  const std::size_t count = mxGetNumberOfElements(outputs_mx.get());
  std::vector<int> os(count), rs(count);
  for (std::size_t k = 0; k < count; ++k) {
    os[k] = static_cast<int>(std::trunc(mxGetPr(outputs_mx.get())[k])) - 1;
    rs[k] = static_cast<int>(std::trunc(mxGetPr(rules_mx.get())[k])) - 1;
  }
  Model reduced;
  System source_model = m.system;
  if (subSystem(source_model, reduced.system, static_cast<int>(count), os.data(), rs.data()) != 0)
    throw py::value_error("the selection cannot be made");
  reduced.names = m.names;
  std::vector<double> mins, maxs;
  for (const auto& r : m.ranges(true)) mins.push_back(r.first), maxs.push_back(r.second);
  if (!mins.empty()) reduced.system.in_min(mins.data()), reduced.system.in_max(maxs.data());
  mins.clear(), maxs.clear();
  for (const auto& r : m.ranges(false)) mins.push_back(r.first), maxs.push_back(r.second);
  if (!mins.empty()) reduced.system.out_min(mins.data()), reduced.system.out_max(maxs.data());
  return reduced;
}

// --- Evaluation ---

unsigned thread_count(const py::object& threads) {
  if (threads.is_none()) return 0;
  const long long t = integer_of(threads, "threads", "an int or None");
  if (t < 1 || t > 1024) throw py::value_error("threads must be from 1 to 1024");
  return static_cast<unsigned>(t);
}

// Function and rule evaluations per slice of the points, between which the
// evaluation looks for KeyboardInterrupt: some milliseconds on all cores.
constexpr std::size_t kWorkPerSlice = std::size_t{1} << 25;

py::array evaluate(const Model& m, const py::handle& points, const py::object& threads,
                   const Model* feeder, bool fast) {
  check_evaluable(m);
  if (feeder) check_evaluable(*feeder, "the feeder");
  const int width = feeder ? m.system.outputs() : m.system.inputs();
  const int m_out = m.system.outputs();
  if (feeder && (feeder->system.inputs() != m.system.outputs() ||
                 m.system.inputs() != m.system.outputs() + feeder->system.outputs()))
    throw py::value_error(
        "the models do not fit: the feeder has " + std::to_string(feeder->system.inputs()) +
        " inputs and " + std::to_string(feeder->system.outputs()) + " outputs, the model " +
        std::to_string(m.system.inputs()) + " inputs and " + std::to_string(m_out) + " outputs");
  Doubles x = as_doubles(points, "X");
  const bool one_point = x.ndim() == 1;
  if (x.ndim() != 1 && x.ndim() != 2)
    throw py::value_error("X must be one point (a vector) or rows of points (a matrix); it has " +
                          std::to_string(x.ndim()) + " dimensions");
  const std::size_t rows = one_point ? 1 : x.shape(0);
  const std::size_t cols = one_point ? x.shape(0) : x.shape(1);
  if (cols != static_cast<std::size_t>(width))
    throw py::value_error("X must have " + std::to_string(width) + " values per point (" +
                          (feeder ? "one per state input" : "one per input") + "); it has " +
                          std::to_string(cols));
  py::array_t<double> y = one_point ? py::array_t<double>(m_out)
                                    : py::array_t<double>({rows, static_cast<std::size_t>(m_out)});
  EvaluationPlan::BatchOptions options;
  options.threads = thread_count(threads);
  options.exp = fast ? EvaluationPlan::Exp::Fast : EvaluationPlan::Exp::Exact;
  const EvaluationPlan& plan = m.plan();
  const EvaluationPlan* feeding = feeder ? &feeder->plan() : nullptr;
  const double* in = x.data();
  double* out = y.mutable_data();
  std::size_t work = plan.rules() + plan.functions();
  if (feeding) work += feeding->rules() + feeding->functions();
  const std::size_t slice =
      std::max<std::size_t>(256, kWorkPerSlice / std::max<std::size_t>(work, 1));
  int flag = 1;
  for (std::size_t first = 0; first < rows; first += slice) {
    const std::size_t count = std::min(slice, rows - first);
    int done;
    {
      py::gil_scoped_release unlocked;
      done = feeding ? plan.evaluate_fed(*feeding, in + first * cols, out + first * m_out, count,
                                         options)
                     : plan.evaluate(in + first * cols, out + first * m_out, count, options);
    }
    if (done == 0) throw py::value_error("the model cannot be evaluated");
    if (done < 0) flag = -1;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  if (flag < 0) warn("an output is infinite or at least 2^53 in magnitude");
  return std::move(y);
}

// --- Linearization ---

py::tuple linearize(const Model& m, const py::handle& x_value, const py::object& u_value,
                    const py::object& step, const std::string& form) {
  check_evaluable(m);
  const int states = m.system.outputs();
  const int externals = m.system.inputs() - states;
  std::vector<double> x = vector_of(x_value, "x", states, "state input");
  std::vector<double> u;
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
    for (double v : x)
      if (v + h == v) throw py::value_error("step is too small to change the point");
    for (double v : u)
      if (v + h == v) throw py::value_error("step is too small to change the point");
  }
  if (form != "one-pass" && form != "declared")
    throw py::value_error("form must be 'one-pass' or 'declared'");
  py::array_t<double> a({states, states}), b({states, externals});
  py::array_t<double> y0(states);
  std::vector<double*> a_rows(states), b_rows(states);
  for (int k = 0; k < states; ++k) {
    a_rows[k] = a.mutable_data() + k * states;
    b_rows[k] = b.mutable_data() + k * externals;
  }
  System model = m.system;
  double* ux = u.empty() ? nullptr : u.data();
  int done;
  if (!step.is_none())
    done = linearaprox(model, x.data(), ux, a_rows.data(), b_rows.data(), h, y0.mutable_data());
  else if (form == "declared")
    done = linearization(model, x.data(), ux, a_rows.data(), b_rows.data(), y0.mutable_data());
  else
    done = linearization_one_pass(model, x.data(), ux, a_rows.data(), b_rows.data(),
                                  y0.mutable_data());
  if (!done && !step.is_none()) throw py::value_error("an evaluation at a shifted point failed");
  if (!done) warn("an entry of A, B or y0 is infinite or at least 2^53 in magnitude");
  return py::make_tuple(a, b, y0);
}

// --- Firing degrees ---

py::tuple firing(const Model& m, const py::handle& output, const py::handle& x_value) {
  check_evaluable(m);
  const int o = index_of(output, "output", m.system.outputs(), "an output of the model");
  const int n = m.system.inputs();
  std::vector<double> x = vector_of(x_value, "x", n, "input");
  const int rules = m.system.rules(o);
  py::array_t<double> w(rules), dw({rules, n});
  System model = m.system;
  for (int r = 0; r < rules; ++r)
    if (activation(model, o, r, x.data(), w.mutable_data() + r, dw.mutable_data() + r * n) != 0)
      throw py::value_error("rule " + std::to_string(r + 1) + " of output " +
                            std::to_string(o + 1) + " cannot be evaluated");
  return py::make_tuple(w, dw);
}

// --- Parameter vectors ---

struct Selection {
  bool antecedents;
  int output = -1;  // both -1: the whole model
  int rule = -1;
};

Selection selection(const Model& m, const std::string& kind, const py::object& output,
                    const py::object& rule) {
  Selection s{kind == "antecedents"};
  if (kind != "antecedents" && kind != "consequents")
    throw py::value_error("kind must be 'antecedents' or 'consequents', not '" + kind + "'");
  if (output.is_none() != rule.is_none())
    throw py::value_error("give both output and rule, or neither for the whole model");
  if (!output.is_none()) {
    s.output = index_of(output, "output", m.system.outputs(), "an output of the model");
    s.rule = index_of(rule, "rule", m.system.rules(s.output), "a rule of that output");
  }
  return s;
}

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
  System model = m.system;
  py::array_t<double> p(parameter_count(model, s));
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
  const int count = parameter_count(result.system, s);
  std::vector<double> v = vector_of(values, "p", count, "parameter");
  int done;
  if (s.antecedents)
    done = s.output < 0 ? setAntecedents(result.system, v.data())
                        : setAntecedents(result.system, v.data(), s.output, s.rule);
  else
    done = s.output < 0 ? setConsequents(result.system, v.data())
                        : setConsequents(result.system, v.data(), s.output, s.rule);
  if (!done) throw py::value_error("the parameters cannot be written into this model");
  return result;
}

// --- The listing ---

py::str listing(const Model& m, const py::object& precision) {
  int digits = 0;  // each number in its shortest exact form
  if (!precision.is_none()) {
    const long long p = integer_of(precision, "precision", "an int or None");
    if (p < 1 || p > 17) throw py::value_error("precision must be from 1 to 17 digits");
    digits = static_cast<int>(p);
  }
  const std::vector<std::string> labels[2] = {m.labels(true), m.labels(false)};
  std::vector<const char*> pointers[2];
  for (int k = 0; k < 2; ++k)
    for (const std::string& label : labels[k]) pointers[k].push_back(label.c_str());
  std::string rules;
  if (!list_system_text(rules, m.system, pointers[0].data(), pointers[1].data(), digits))
    throw py::value_error("the model's rules cannot be listed");
  return text(rules);
}

py::str repr(const Model& m) {
  std::ostringstream s;
  s << "<tskfuzzy.Model";
  if (!m.names.name.empty()) s << " '" << m.names.name << "'";
  s << ": " << m.system.inputs() << " inputs (";
  const std::vector<std::string> in = m.labels(true), out = m.labels(false);
  for (std::size_t k = 0; k < in.size(); ++k) s << (k ? ", " : "") << in[k];
  s << "), " << m.system.outputs() << " outputs (";
  for (int o = 0; o < m.system.outputs(); ++o)
    s << (o ? ", " : "") << out[o] << ": " << m.system.rules(o)
      << (m.system.rules(o) == 1 ? " rule" : " rules");
  s << ")>";
  return text(s.str());
}

}  // namespace

PYBIND11_MODULE(_tskfuzzy, module) {
  module.doc() = "First-order TSK fuzzy models: read, select rules, evaluate, linearize.";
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

  // Held by shared_ptr: a method finds the model through its holder, so that an
  // instance whose model was never made (object.__new__ and the like) is
  // refused instead of read.
  using Held = std::shared_ptr<Model>;
  py::class_<Model, Held>(module, "Model",
                          "A multi-input, multi-output TSK model; every output has its own rules.")
      .def_static("__new__",
                  [](const py::args&, const py::kwargs&) -> py::object {
                    throw py::type_error("a Model is made by Model.read or by a method of a Model");
                  })
      .def_static("read", &read_model, "path"_a,
                  "Reads a .fis file, normalised as tsknormalize does, or a .txt model file.")
      .def(
          "write", [](const Held& m, const py::handle& path) { write_model(*m, path); }, "path"_a,
          "Writes the model as a .fis or a .txt file, replacing the file whole.")
      .def_property_readonly("inputs", [](const Held& m) { return m->system.inputs(); })
      .def_property_readonly("outputs", [](const Held& m) { return m->system.outputs(); })
      .def_property_readonly(
          "rules",
          [](const Held& m) {
            std::vector<int> counts;
            for (int o = 0; o < m->system.outputs(); ++o) counts.push_back(m->system.rules(o));
            return counts;
          },
          "The number of rules of each output.")
      .def_property_readonly("name", [](const Held& m) { return text(m->names.name); })
      .def_property_readonly("input_names", [](const Held& m) { return texts(m->labels(true)); })
      .def_property_readonly("output_names", [](const Held& m) { return texts(m->labels(false)); })
      .def_property_readonly("input_ranges", [](const Held& m) { return m->ranges(true); })
      .def_property_readonly("output_ranges", [](const Held& m) { return m->ranges(false); })
      .def("__repr__", [](const Held& m) { return repr(*m); })
      // A model never changes: a copy is the model itself.
      .def("__copy__", [](const Held& m) { return m; })
      .def(
          "__deepcopy__", [](const Held& m, const py::handle&) { return m; }, "memo"_a)
      .def(
          "subsystem",
          [](const Held& m, const py::handle& outputs, const py::handle& rules) {
            return subsystem(*m, outputs, rules);
          },
          "outputs"_a, "rules"_a,
          "Keeps rule rules[k] of output outputs[k] (both 1-based), in that order.")
      .def(
          "evaluate",
          [](const Held& m, const py::handle& x, const py::object& threads, const Held& feeder,
             bool fast) { return evaluate(*m, x, threads, feeder.get(), fast); },
          "X"_a, "threads"_a = py::none(), "feeder"_a = py::none(), "fast"_a = false,
          "Outputs at each row of X (N x n in, N x m out), or at one point.")
      .def(
          "linearize",
          [](const Held& m, const py::handle& x, const py::object& u, const py::object& step,
             const std::string& form) { return linearize(*m, x, u, step, form); },
          "x"_a, "u"_a = py::none(), "step"_a = py::none(), "form"_a = "one-pass",
          "A, B and y0 at state x and external inputs u.")
      .def(
          "firing",
          [](const Held& m, const py::handle& output, const py::handle& x) {
            return firing(*m, output, x);
          },
          "output"_a, "x"_a,
          "Firing degree of each rule of output (1-based) at x, and their gradients.")
      .def(
          "parameters",
          [](const Held& m, const std::string& kind, const py::object& output,
             const py::object& rule) { return parameters(*m, kind, output, rule); },
          "kind"_a = "antecedents", "output"_a = py::none(), "rule"_a = py::none(),
          "The flat parameter vector of the model or of one rule.")
      .def(
          "with_parameters",
          [](const Held& m, const py::handle& p, const std::string& kind, const py::object& output,
             const py::object& rule) { return with_parameters(*m, p, kind, output, rule); },
          "p"_a, "kind"_a = "antecedents", "output"_a = py::none(), "rule"_a = py::none(),
          "A new model with the parameter vector p written back.")
      .def(
          "listing",
          [](const Held& m, const py::object& precision) { return listing(*m, precision); },
          "precision"_a = py::none(), "The rules as IF-THEN text.");
}
