// tskfuzzy.fit and tskfuzzy.generate: models from data (api/fit.h), with
// NumPy arrays in and a Model and its training history out.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "api/fit.h"
#include "bindings.h"
#include "conversions.h"
#include "model.h"

namespace tskpython {

using namespace pybind11::literals;

namespace {

// X as rows of inputs and Y as rows of outputs (a vector: one output), their
// numbers of rows the same.
struct Table {
  // view points into the buffers these two arrays hold, so a Table must stay alive for as long as
  // its view is in use.
  Doubles x, y;
  tskfuzzy::DataView view;
};

// Converts both arguments first, then checks their shapes before it reads any dimension that may
// not exist. An X of 100 x 3 with a Y vector of 100 gives a view of 100 rows, 3 inputs and 1
// output. The two names serve only the error texts, so the same checks suit X and Y as well as
// X_check and Y_check.
Table table_of(const py::handle& x_value, const py::handle& y_value, const char* x_name,
               const char* y_name) {
  Table t{as_doubles(x_value, x_name), as_doubles(y_value, y_name), {}};
  // A vector is refused rather than taken as one column: shape(1) is read below and exists only in
  // an array of two dimensions.
  if (t.x.ndim() != 2)
    throw py::value_error(std::string(x_name) +
                          " must be a 2-D array, one row per sample; it has " +
                          std::to_string(t.x.ndim()) + " dimensions");
  if (t.y.ndim() != 1 && t.y.ndim() != 2)
    throw py::value_error(std::string(y_name) +
                          " must be a vector or a 2-D array, one row per sample");
  std::size_t const rows = static_cast<std::size_t>(t.x.shape(0));
  // Reading shape(0) of Y is valid here because the check above leaves it one or two dimensions.
  if (static_cast<std::size_t>(t.y.shape(0)) != rows)
    throw py::value_error(std::string(x_name) + " has " + std::to_string(rows) + " rows and " +
                          y_name + " " + std::to_string(t.y.shape(0)) + ": they must be the same");
  // The number of dimensions decides before shape(1) is asked for, since pybind11 throws for an
  // axis the array lacks.
  int const outputs = t.y.ndim() == 1 ? 1 : static_cast<int>(t.y.shape(1));
  t.view =
      tskfuzzy::DataView{t.x.data(), t.y.data(), rows, static_cast<int>(t.x.shape(1)), outputs};
  return t;
}

// Starts from the defaults of FitOptions and overwrites what the keywords give. The four options
// chosen by a text (structure, type, least_squares and tuning) are assigned even when absent, from
// the fallbacks written here, so changing their defaults in FitOptions has no effect on Python
// callers.
tskfuzzy::FitOptions options_of(const py::dict& o) {
  tskfuzzy::FitOptions f;
  // A key given as None counts as absent, so a caller can pass None to ask for the default.
  auto text = [&](const char* key, const char* fallback) {
    return o.contains(key) && !o[key].is_none() ? o[key].cast<std::string>()
                                                : std::string(fallback);
  };
  std::string const structure = text("structure", "auto");
  if (structure == "auto") {
    f.structure = tskfuzzy::Structure::Automatic;
  } else if (structure == "grid") {
    f.structure = tskfuzzy::Structure::Grid;
  } else if (structure == "subtractive") {
    f.structure = tskfuzzy::Structure::Subtractive;
  } else if (structure == "cmeans") {
    f.structure = tskfuzzy::Structure::CMeans;
  } else {
    throw py::value_error("structure must be 'auto', 'grid', 'subtractive' or 'cmeans', not '" +
                          structure + "'");
  }
  if (o.contains("functions") && !o["functions"].is_none()) {
    py::object v = o["functions"];
    // The list is replaced, not extended: functions=3 leaves {3} and functions=[2, 3] leaves {2,
    // 3}, whatever the default held.
    f.functions.clear();
    // A str is a Python sequence too; without the second test it would be walked character by
    // character instead of being judged whole by integer_of.
    if (py::isinstance<py::sequence>(v) && !py::isinstance<py::str>(v)) {
      for (py::handle k : v)
        f.functions.push_back(
            static_cast<int>(integer_of(k, "functions", "a number of functions")));
    } else {
      f.functions.push_back(static_cast<int>(integer_of(v, "functions", "a number of functions")));
    }
  }
  std::string type = text("type", "bellmf");
  // Raises ASCII letters only, independent of the locale, so that the name can be compared with
  // the upper-case MF_NAMES in any mix of cases.
  for (char& c : type) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  // The table is searched for BELLMF, so 'gbellmf' becomes GBELLMF and then BELLMF, the same type
  // as 'bellmf'.
  if (type == "GBELLMF") type = "BELLMF";
  int found = -1;
  // The position in MF_NAMES becomes the TYPE_MF value below, so the table and the enumeration
  // must keep the same order. Entry 0 is left out of the search and cannot be chosen by name.
  for (int k = 1; k < MF_TYPE_COUNT; ++k)
    if (type == MF_NAMES[k]) found = k;
  if (found < 0)
    throw py::value_error("type must name a membership function type, such as 'gaussmf'");
  f.type = static_cast<TYPE_MF>(found);
  if (o.contains("radius")) f.radius = real_of(o["radius"], "radius");
  if (o.contains("clusters"))
    f.clusters = static_cast<int>(integer_of(o["clusters"], "clusters", "a number of clusters"));
  if (o.contains("exponent")) f.exponent = real_of(o["exponent"], "exponent");
  if (o.contains("shared")) f.shared = o["shared"].cast<bool>();
  std::string const ls = text("least_squares", "global");
  if (ls == "global") {
    f.least_squares = tskfuzzy::LeastSquares::Global;
  } else if (ls == "local") {
    f.least_squares = tskfuzzy::LeastSquares::Local;
  } else {
    throw py::value_error("least_squares must be 'global' or 'local', not '" + ls + "'");
  }
  if (o.contains("ridge")) f.ridge = real_of(o["ridge"], "ridge");
  std::string const tuning = text("tuning", "lm");
  if (tuning == "lm") {
    f.tuning = tskfuzzy::Tuning::LevenbergMarquardt;
  } else if (tuning == "lm-all") {
    // The same tuner as 'lm'; only all_parameters tells the two apart.
    f.tuning = tskfuzzy::Tuning::LevenbergMarquardt;
    f.all_parameters = true;
  } else if (tuning == "hybrid") {
    f.tuning = tskfuzzy::Tuning::Hybrid;
  } else if (tuning == "none") {
    f.tuning = tskfuzzy::Tuning::None;
  } else {
    throw py::value_error("tuning must be 'lm', 'lm-all', 'hybrid' or 'none', not '" + tuning +
                          "'");
  }
  if (o.contains("epochs"))
    f.epochs = static_cast<int>(integer_of(o["epochs"], "epochs", "a number of epochs"));
  if (o.contains("step")) f.step = real_of(o["step"], "step");
  if (o.contains("patience"))
    f.patience = static_cast<int>(integer_of(o["patience"], "patience", "a number of epochs"));
  if (o.contains("tie")) f.tie = o["tie"].cast<bool>();
  // Inputs and outputs are counted from 1, as everywhere in the module.
  auto indices = [&](const char* key, std::vector<int>& into) {
    if (!o.contains(key) || o[key].is_none()) return;
    // Stores indices from 0: frozen_inputs=[1, 3] adds 0 and 2.
    for (py::handle k : o[key])
      into.push_back(static_cast<int>(integer_of(k, key, "an index")) - 1);
  };
  indices("frozen_inputs", f.frozen_inputs);
  indices("frozen_outputs", f.frozen_outputs);
  // A negative number is raised to 0 before the conversion to unsigned, where -1 would wrap to a
  // huge count. Both 0 and -1 therefore ask for all threads.
  if (o.contains("threads"))
    f.threads = static_cast<unsigned>(
        std::max(0LL, integer_of(o["threads"], "threads", "a number of threads")));
  if (o.contains("seed")) f.seed = static_cast<unsigned>(integer_of(o["seed"], "seed", "a seed"));
  auto names = [&](const char* key, std::vector<tskfuzzy::Variable>& into) {
    if (!o.contains(key) || o[key].is_none()) return;
    // Only the name is given; the empty braces leave the variable's range at its default.
    for (py::handle n : o[key]) into.push_back({n.cast<std::string>(), {}});
  };
  names("input_names", f.description.inputs);
  names("output_names", f.description.outputs);
  if (o.contains("name") && !o["name"].is_none())
    f.description.name = o["name"].cast<std::string>();
  return f;
}

// Turns the history into three arrays of one length, where index k is the same epoch in each. The
// best_ values are copied from the result's own fields, not searched for in the arrays. An empty
// history gives arrays of length 0.
py::dict history_of(const tskfuzzy::FitResult& r) {
  std::size_t const n = r.history.size();
  py::array_t<long long> epoch(n);
  py::array_t<double> training(n), checking(n);
  for (std::size_t k = 0; k < n; ++k) {
    epoch.mutable_data()[k] = r.history[k].epoch;
    training.mutable_data()[k] = r.history[k].training;
    checking.mutable_data()[k] = r.history[k].checking;
  }
  return py::dict("epoch"_a = epoch, "training"_a = training, "checking"_a = checking,
                  "best_epoch"_a = r.best_epoch, "best_training"_a = r.training,
                  "best_checking"_a = r.checking);
}

// Every kind of core error becomes a ValueError with the core's text. Being noreturn, it lets the
// handlers below end without a return value.
[[noreturn]] void raise_error(const tskfuzzy::Error& e) { throw py::value_error(e.what()); }

}  // namespace

void bind_fitting(py::module_& module) {
  module.def(
      "fit",
      [](const py::handle& x, const py::handle& y, const py::handle& x_check,
         const py::handle& y_check, const py::kwargs& kwargs) {
        // Kept in a local until the function returns, because the fit reads these buffers through
        // the view after the GIL is released.
        Table const training = table_of(x, y, "X", "Y");
        // True as soon as one of the two is given, so that one without the other reaches the
        // refusal below instead of being ignored.
        bool const checked = !x_check.is_none() || !y_check.is_none();
        Table checking;
        if (checked) {
          if (x_check.is_none() || y_check.is_none())
            throw py::value_error("give both X_check and Y_check, or neither");
          checking = table_of(x_check, y_check, "X_check", "Y_check");
        }
        // Parsed while the GIL is still held, as this reads Python objects; what goes into the fit
        // is plain C++ data.
        tskfuzzy::FitOptions const options = options_of(kwargs);
        // Declared outside the try block so that it outlives the scope in which the GIL is
        // released.
        tskfuzzy::FitResult result;
        try {
          // Lets other Python threads run during the fit. Its destructor takes the GIL back at the
          // end of the block, also when an exception leaves it, so the handler and the conversions
          // after it hold the GIL again. No Python object may be created or touched inside this
          // block.
          py::gil_scoped_release unlocked;
          // A null pointer, not an empty view, says that there is no checking data.
          result = tskfuzzy::fit(training.view, options, checked ? &checking.view : nullptr);
        } catch (const tskfuzzy::Error& e) {
          raise_error(e);
        }
        // from_core keeps a core model inside the Python one, so later calls need not build it
        // again.
        return py::make_tuple(from_core(result.model), history_of(result));
      },
      "X"_a, "Y"_a, "X_check"_a = py::none(), "Y_check"_a = py::none(),
      R"(fit(X, Y, X_check=None, Y_check=None, **options) -> (Model, history)

Identifies a TSK model from the samples X (N x n inputs) and Y (N outputs, or
N x m), tunes it, and returns the best model (least error on X_check and
Y_check when given, else on X and Y) and its history: a dict of arrays
'epoch', 'training' and 'checking' (root-mean-square errors per epoch, NaN
without checking data) and 'best_epoch', 'best_training', 'best_checking'.

Options (keywords):
  structure      'auto' (a grid of 2 per input up to 6 inputs, else
                 subtractive clustering), 'grid', 'subtractive', 'cmeans'
  functions      a grid's functions per input: one int, or one per input (2)
  type           the grid's functions: 'bellmf' (default), 'gaussmf',
                 'gauss2mf', 'trimf', 'trapmf', 'pimf'
  radius         subtractive clustering's radius in the unit cube (0.5)
  clusters       fuzzy c-means' clusters (4); exponent: its exponent (2.0)
  shared         clusters shared by the outputs (True) or one set per output
  least_squares  'global' (default) or 'local'; ridge: its lambda (0.0)
  tuning         'lm' (Levenberg-Marquardt on the antecedents, consequents by
                 least squares; default), 'lm-all', 'hybrid' (as ANFIS), 'none'
  epochs (100), step (hybrid's first step, 0.01), patience (20; 0: never stop
  early), tie (equal functions stay equal, True), frozen_inputs and
  frozen_outputs (numbers from 1), threads (0: all), seed (1),
  input_names, output_names, name

Bad data (NaN or infinite values, fewer than 2 rows, a constant input,
mismatched sizes) raises ValueError. The same data and options give the same
model on any number of threads.)");

  module.def(
      "generate",
      [](const py::handle& x, const py::handle& y, const py::kwargs& kwargs) {
        Table const training = table_of(x, y, "X", "Y");
        // The same parser as for fit, so the options that concern tuning are accepted and checked
        // here too: an unknown tuning raises ValueError even though nothing is tuned.
        tskfuzzy::FitOptions const options = options_of(kwargs);
        tskfuzzy::Model model;
        try {
          // As in fit, the GIL is back before the handler or from_core runs.
          py::gil_scoped_release unlocked;
          model = tskfuzzy::generate(training.view, options);
        } catch (const tskfuzzy::Error& e) {
          raise_error(e);
        }
        return from_core(model);
      },
      "X"_a, "Y"_a,
      R"(generate(X, Y, **options) -> Model

The structure alone (the options of fit that choose it), with consequents by
least squares and no tuning.)");
}

}  // namespace tskpython
