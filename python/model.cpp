// The class Model of the Python module: reading and writing files, names
// and ranges, the selection of rules and the listing, on the core API.
//
// Reading and writing run without the GIL: the core API's Model may be used
// from many threads at once, and a write to a FIFO waits for its reader.
#include "model.h"

#include <pybind11/stl.h>

#include <cerrno>
#include <sstream>

#include "algorithms/selection.h"
#include "bindings.h"
#include "conversions.h"
#include "model/constants.h"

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

namespace {

tskfuzzy::Model made_core_model(const Model& m) {
  tskfuzzy::Description description;
  description.name = m.names.name;
  // The names as the file gave them: the core API labels those missing or repeated.
  const auto name_of = [](const std::vector<NamedVariable>& named, int count, int k) {
    return static_cast<int>(named.size()) == count ? named[k].name : std::string();
  };
  const int inputs = m.system.inputs(), outputs = m.system.outputs();
  for (int i = 0; i < inputs; ++i)
    description.inputs.push_back(
        {name_of(m.names.inputs, inputs, i), {m.system.in_min(i), m.system.in_max(i)}});
  for (int o = 0; o < outputs; ++o)
    description.outputs.push_back(
        {name_of(m.names.outputs, outputs, o), {m.system.out_min(o), m.system.out_max(o)}});
  return tskfuzzy::Model(m.system, std::move(description), m.conjunction);
}

}  // namespace

tskfuzzy::Model core_model(const Model& m) {
  // Made under the GIL, as the plan is.
  if (!m.core) m.core = std::make_shared<const tskfuzzy::Model>(made_core_model(m));
  return *m.core;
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
  // The same model as core_model would make of the result: kept, not made again.
  result.core = std::make_shared<const tskfuzzy::Model>(m);
  return result;
}

void check_evaluable(const Model& m) {
  // The core API's refusal, before any point is looked at.
  core_model(m).evaluate(nullptr, nullptr, 0);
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

// The core API's error of a read or a write of path: a File error with its
// errno as the OSError of that errno (FileNotFoundError, ...) naming the
// path as the caller gave it, or KeyboardInterrupt when a signal ended it (a
// FIFO waiting for a reader); the others as every binding raises them.
[[noreturn]] void refuse_file(const tskfuzzy::Error& error, const FilePath& path) {
  if (error.kind() != tskfuzzy::ErrorKind::File || error.error_number() == 0) refuse_error(error);
  if (error.error_number() == EINTR && PyErr_CheckSignals() != 0) throw py::error_already_set();
  errno = error.error_number();
  PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.given.ptr());
  throw py::error_already_set();
}

// Regular files only: a FIFO or a device would wait for a writer or never end.
Model read_model(const py::handle& where) {
  const FilePath path = path_of(where);
  std::vector<std::string> warnings;
  tskfuzzy::Model read;
  try {
    py::gil_scoped_release unlocked;
    read = tskfuzzy::Model::read(path.native, &warnings, tskfuzzy::ModelFiles::RegularOnly);
  } catch (const tskfuzzy::Error& error) {
    refuse_file(error, path);
  }
  for (const std::string& line : warnings) warn(line);
  return from_core(read);
}

// Writes as every file of the library is written: whole, through a temporary
// renamed over the target, the target left as it was on a failure.
void write_model(const Model& m, const py::handle& where) {
  const FilePath path = path_of(where);
  // A FIS file the toolkits read too.
  const tskfuzzy::Model model = model_format(path.native) == ModelFormat::Fis
                                    ? tskfuzzy::untested_as_constant(core_model(m))
                                    : core_model(m);
  // A signal that came before would otherwise be seen only after a FIFO's
  // reader comes, which may be never.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  try {
    py::gil_scoped_release unlocked;
    model.write(path.native);
  } catch (const tskfuzzy::Error& error) {
    refuse_file(error, path);
  }
  const std::string digits = tskfuzzy::write_warning(model, path.native);
  if (!digits.empty()) warn(digits);
}

// --- The selection ---

// An index list as subsystem takes it: a NumPy vector is a row.
SelectionList index_list(const py::handle& value, const char* name) {
  Doubles a = as_doubles(value, name);
  if (a.ndim() > 2) throw py::value_error(std::string(name) + " must be a vector");
  SelectionList list;
  list.rows = a.ndim() == 2 ? a.shape(0) : 1;
  list.columns = a.ndim() == 2 ? a.shape(1) : a.ndim() == 1 ? a.shape(0) : 1;
  list.values.resize(list.rows * list.columns);
  // NumPy rows, MATLAB columns.
  for (std::size_t r = 0; r < list.rows; ++r)
    for (std::size_t c = 0; c < list.columns; ++c)
      list.values[c * list.rows + r] = a.data()[r * list.columns + c];
  return list;
}

Model subsystem(const Model& m, const py::handle& outputs, const py::handle& rules) {
  const SelectionList kept_outputs = index_list(outputs, "outputs");
  const SelectionList kept_rules = index_list(rules, "rules");
  const SelectionCheck check = check_selection_lists(kept_outputs, kept_rules);
  if (!check.accepted) refuse_selection(check.report, check.note);
  std::vector<tskfuzzy::RulePick> picks;
  for (std::size_t k = 0; k < check.count; ++k)
    picks.push_back(
        {selection_index(kept_outputs.values[k]), selection_index(kept_rules.values[k])});
  const tskfuzzy::Model source = core_model(m);
  tskfuzzy::Model reduced;
  {
    py::gil_scoped_release unlocked;
    reduced = source.subsystem(picks);
  }
  return from_core(reduced);
}

// --- The listing ---

py::str listing(const Model& m, const py::object& precision) {
  int digits = 0;  // each number in its shortest exact form
  if (!precision.is_none()) {
    const long long p = integer_of(precision, "precision", "an int or None");
    if (p < 1 || p > 17) throw py::value_error("precision must be from 1 to 17 digits");
    digits = static_cast<int>(p);
  }
  return text(core_model(m).listing(digits));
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
                  "each change is a ModelWarning), of a .txt model file or of an FLL or FCL "
                  "file, by the name's ending. path is a str, bytes or os.PathLike naming a "
                  "regular file; a file that cannot be opened raises the OSError of the cause, "
                  "one that holds no model ValueError.")
      .def(
          "write", [](const Held& m, const py::handle& path) { write_model(*m, path); }, "path"_a,
          "write(self, path)\n--\n\nWrites the model as a .fis, .txt, .fll or .fcl file "
          "(by the name's ending), replacing the file whole: a failed write leaves it as it "
          "was.")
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
