// The class Model of the Python module: reading and writing files, names
// and ranges, the selection of rules and the listing.
//
// Everything that goes through the substitute host (reading, writing, the
// subsystem checks) runs with the GIL held: the host, like MATLAB, runs one
// call at a time. Reading a .fis file's bytes and writing a file release it.
#include "model.h"

#include <fcntl.h>
#include <pybind11/stl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "algorithms/ascii.h"
#include "algorithms/model_format.h"
#include "algorithms/txt_model.h"
#include "algorithms/utilities.h"
#include "algorithms/whole_file.h"
#include "bindings.h"
#include "conversions.h"
#include "gateway/tsk_support.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_files.h"
#include "matlab/fis_import.h"
#include "mex.h"
#include "mex_host.h"
#include "model/constants.h"

// The gateway's entry point, linked in from the English gateway.
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace tskpython {

using namespace pybind11::literals;

std::vector<std::string> Model::labels(bool inputs) const {
  const std::vector<NamedVariable>& given = inputs ? names.inputs : names.outputs;
  const int count = inputs ? system.inputs() : system.outputs();
  std::vector<tskfuzzy::Variable> variables(count);
  if (static_cast<int>(given.size()) == count)
    for (int k = 0; k < count; ++k) variables[k].name = given[k].name;
  tskfuzzy::label_variables(variables, inputs ? U_FISInput : U_FISOutput);
  std::vector<std::string> labels;
  for (tskfuzzy::Variable& v : variables) labels.push_back(std::move(v.name));
  return labels;
}

std::vector<std::pair<double, double>> Model::ranges(bool inputs) const {
  std::vector<std::pair<double, double>> result;
  const int count = inputs ? system.inputs() : system.outputs();
  for (int k = 0; k < count; ++k)
    result.emplace_back(inputs ? system.in_min(k) : system.out_min(k),
                        inputs ? system.in_max(k) : system.out_max(k));
  return result;
}

ModelClass model_class(py::module_& module) {
  return py::reinterpret_borrow<ModelClass>(module.attr("Model"));
}

tskfuzzy::Model core_model(const Model& m) {
  tskfuzzy::Description description;
  description.name = m.names.name;
  const std::vector<std::string> in = m.labels(true), out = m.labels(false);
  for (int i = 0; i < m.system.inputs(); ++i)
    description.inputs.push_back({in[i], {m.system.in_min(i), m.system.in_max(i)}});
  for (int o = 0; o < m.system.outputs(); ++o)
    description.outputs.push_back({out[o], {m.system.out_min(o), m.system.out_max(o)}});
  return tskfuzzy::Model(m.system, std::move(description), m.conjunction);
}

Model from_core(const tskfuzzy::Model& m) {
  Model result;
  result.system = m.system();
  result.conjunction = m.conjunction();
  const tskfuzzy::Description& d = m.description();
  result.names.name = d.name;
  for (const tskfuzzy::Variable& v : d.inputs)
    result.names.inputs.push_back({v.labelled ? "" : v.name, v.range.min, v.range.max});
  for (const tskfuzzy::Variable& v : d.outputs)
    result.names.outputs.push_back({v.labelled ? "" : v.name, v.range.min, v.range.max});
  return result;
}

namespace {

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

}  // namespace

void check_evaluable(const Model& m, const char* which) {
  const std::string why = unevaluable(m, which);
  if (!why.empty()) throw py::value_error(why);
}
namespace {

// --- Reading and writing ---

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

// The library's one rule of model file names, refusing a name of none.
ModelFormat kind_of(const FilePath& path) {
  const ModelFormat format = model_format(path.native);
  if (format == ModelFormat::None)
    refuse(PyExc_ValueError, path.native + ": a model file name ends in .fis, .txt, .fll or .fcl");
  return format;
}

// FLL and FCL files go through the core API alone, its warnings as ModelWarnings.
Model read_language(const FilePath& path) {
  std::vector<std::string> warnings;
  tskfuzzy::Model read;
  {
    py::gil_scoped_release unlocked;
    read = tskfuzzy::Model::read(path.native, &warnings);
  }
  for (const std::string& line : warnings) warn(line);
  return from_core(read);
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
  const ModelFormat format = kind_of(path);
  if (format == ModelFormat::Txt) return read_txt(path);
  if (format == ModelFormat::Fll || format == ModelFormat::Fcl) return read_language(path);
  std::string bytes;
  int error = 0;
  Opened o;
  {
    py::gil_scoped_release unlocked;
    o = open_model_file(path);
    // One that grows while it is read is refused by the reader, from its
    // first surplus byte.
    if (!o.error && o.regular && static_cast<std::size_t>(o.size) <= fisfile::kMaxFisFileBytes &&
        !read_bytes(o.file.fd, fisfile::kMaxFisFileBytes, bytes))
      error = errno;
  }
  check_opened(o, path);
  if (static_cast<std::size_t>(o.size) > fisfile::kMaxFisFileBytes)
    refuse(PyExc_ValueError, path.native + ": the file is larger than 256 MiB");
  if (error) refuse_file(error, path);
  Model m;
  std::string refusal;
  MxArrayPtr fis(fisfile::read_fis_text(bytes, path.native, fisfile::FisLayout::Host, &refusal));
  if (!fis) refuse(PyExc_ValueError, refusal);
  FisImport imported = normalize_fis(fis, AndMethods::ProductOrMinimum);
  if (!imported.fis) refuse(PyExc_ValueError, path.native + ": " + imported.refusal);
  // The conjunction travels beside the System, which holds products only.
  m.conjunction = imported.conjunction;
  if (m.minimum()) fis_as_product(imported.fis.get());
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
  const ModelFormat format = kind_of(path);
  if (format == ModelFormat::Fll || format == ModelFormat::Fcl) {
    const tskfuzzy::Model model = core_model(m);
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    py::gil_scoped_release unlocked;
    model.write(path.native);
    return;
  }
  System model = m.system;
  if (format == ModelFormat::Txt) {
    // A TXT file holds products only: the core API refuses a min model with
    // its report, writing nothing.
    if (m.minimum()) core_model(m).write(path.native);
    int error = 0;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    {
      py::gil_scoped_release unlocked;
      errno = 0;
      if (!System2TXT(model, path.native.c_str())) error = errno ? errno : -1;
    }
    if (error) refuse_write(error > 0 ? error : 0, path);
    const std::string digits = tskfuzzy::write_warning(core_model(m), path.native);
    if (!digits.empty()) warn(digits);
    return;
  }
  tskmex::Array fis;
  mexhost::Capture printed;
  const tskmex::Failure f = tskmex::fis_file_structure(model, m.names, fis);
  const std::string lines = printed.text();
  if (f.failed) refuse(PyExc_ValueError, std::string(f.message) + ": " + trimmed(lines));
  if (m.minimum()) {
    const int field = mxGetFieldNumber(fis.get(), "andMethod");
    mxArray* made = mxCreateString("min");
    if (field < 0 || !made) throw std::bad_alloc();
    mxArray* old = mxGetFieldByNumber(fis.get(), 0, field);
    mxSetFieldByNumber(fis.get(), 0, field, made);
    mxDestroyArray(old);
  }
  std::string bytes, error;
  if (!fisfile::fis_file_text(fis.get(), &bytes, &error))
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
  reduced.conjunction = m.conjunction;
  std::vector<double> mins, maxs;
  for (const auto& r : m.ranges(true)) mins.push_back(r.first), maxs.push_back(r.second);
  if (!mins.empty()) reduced.system.in_min(mins.data()), reduced.system.in_max(maxs.data());
  mins.clear(), maxs.clear();
  for (const auto& r : m.ranges(false)) mins.push_back(r.first), maxs.push_back(r.second);
  if (!mins.empty()) reduced.system.out_min(mins.data()), reduced.system.out_max(maxs.data());
  return reduced;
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

void bind_model(py::module_& module) {
  py::class_<Model, Held>(
      module, "Model",
      "A multi-input, multi-output TSK model; every output has its own rules.\n\n"
      "Made by Model.read, Model.from_bytes (or unpickling) and the methods that give a new "
      "model (subsystem, with_parameters); a model never changes, so a copy is the model "
      "itself. Outputs, rules and the inputs of a selection are numbered from 1.")
      .def_static(
          "__new__",
          [](const py::args&, const py::kwargs&) -> py::object {
            throw py::type_error("a Model is made by Model.read or by a method of a Model");
          },
          "__new__(cls, *args, **kwargs)\n--\n\nRefused: a Model is made by Model.read, "
          "Model.from_bytes or a method of a Model.")
      // Never reached (__new__ refuses), but it gives help() a text of this class's own.
      .def(py::init([](const py::args&, const py::kwargs&) -> Held {
             throw py::type_error("a Model is made by Model.read or by a method of a Model");
           }),
           "__init__(self, /, *args, **kwargs)\n--\n\nNot called: Model() raises TypeError.")
      .def_static("read", &read_model, "path"_a,
                  "read(path)\n--\n\nThe model of a .fis file (normalised as tsknormalize does; "
                  "each change is a ModelWarning) or of a .txt model file. path is a str, bytes "
                  "or os.PathLike; a file that cannot be opened raises the OSError of the cause, "
                  "one that holds no model ValueError.")
      .def(
          "write", [](const Held& m, const py::handle& path) { write_model(*m, path); }, "path"_a,
          "write(self, path)\n--\n\nWrites the model as a .fis or a .txt file (by the "
          "name's extension), replacing the file whole: a failed write leaves it as it was.")
      .def_property_readonly(
          "inputs", [](const Held& m) { return m->system.inputs(); }, "The number of inputs.")
      .def_property_readonly(
          "outputs", [](const Held& m) { return m->system.outputs(); }, "The number of outputs.")
      .def_property_readonly(
          "rules",
          [](const Held& m) {
            std::vector<int> counts;
            for (int o = 0; o < m->system.outputs(); ++o) counts.push_back(m->system.rules(o));
            return counts;
          },
          "The number of rules of each output.")
      .def_property_readonly(
          "name", [](const Held& m) { return text(m->names.name); },
          "The model's name ('' when the file gives none).")
      .def_property_readonly(
          "input_names", [](const Held& m) { return texts(m->labels(true)); },
          "Each input's name, or its label (Input1, ...) where it has none.")
      .def_property_readonly(
          "output_names", [](const Held& m) { return texts(m->labels(false)); },
          "Each output's name, or its label (Output1, ...) where it has none.")
      .def_property_readonly(
          "input_ranges", [](const Held& m) { return m->ranges(true); },
          "Each input's range, as (min, max).")
      .def_property_readonly(
          "output_ranges", [](const Held& m) { return m->ranges(false); },
          "Each output's range, as (min, max).")
      .def(
          "__repr__", [](const Held& m) { return repr(*m); },
          "__repr__(self, /)\n--\n\nThe model's name, inputs, outputs and rules.")
      // A model never changes: a copy is the model itself.
      .def(
          "__copy__", [](const Held& m) { return m; },
          "__copy__(self)\n--\n\nThe model itself: a model never changes.")
      .def(
          "__deepcopy__", [](const Held& m, const py::handle&) { return m; }, "memo"_a,
          "__deepcopy__(self, memo)\n--\n\nThe model itself: a model never changes.")
      .def(
          "subsystem",
          [](const Held& m, const py::handle& outputs, const py::handle& rules) {
            return subsystem(*m, outputs, rules);
          },
          "outputs"_a, "rules"_a,
          "subsystem(self, outputs, rules)\n--\n\nA model of rule rules[k] of output "
          "outputs[k] (both 1-based), in that order, with the source's names and ranges. A "
          "selection subsystem's checks refuse raises SelectionError with its report.")
      .def(
          "listing",
          [](const Held& m, const py::object& precision) { return listing(*m, precision); },
          "precision"_a = py::none(),
          "listing(self, precision=None)\n--\n\nThe rules as IF-THEN text; each number in its "
          "shortest exact form, or with precision significant digits (1 to 17).");
}

}  // namespace tskpython
