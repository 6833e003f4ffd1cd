// tsk simulate: a plant model's trajectory under a table of inputs, a
// controller or both (api/simulation.h).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "algorithms/number_text.h"
#include "algorithms/whole_file.h"
#include "api/model.h"
#include "api/simulation.h"
#include "cli/args.h"
#include "cli/files.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/points.h"
#include "cli/verbs.h"

namespace cli {

namespace {

// Rows of "t,u1,...,uq" (commas or blanks); a first line that is no row of
// numbers is a header. An empty text, or why the file is refused.
std::string read_table(const std::string& path, std::size_t q, tskfuzzy::InputTable& table) {
  UniqueFile file(std::fopen(path.c_str(), "r"));
  if (!file) return "cannot open " + path + ": " + std::strerror(errno);
  std::string line;
  std::vector<double> row;
  std::size_t number = 0;
  while (read_line(file.get(), line)) {
    ++number;
    // Skipped lines still count in number, so messages give the line as an editor shows it. A '#'
    // marks a comment only in the first column.
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    if (!parse_row(line, row)) {
      if (number == 1) continue;
      return path + ":" + std::to_string(number) + ": not a row of numbers";
    }
    if (row.size() != q + 1)
      return path + ":" + std::to_string(number) + ": expected the time and " +
             count_of(q, "value") + ", got " + count_of(row.size(), "number");
    table.times.push_back(row[0]);
    // Values lie row after row without the time, q to a row, so those of times[k] start at k * q.
    table.values.insert(table.values.end(), row.begin() + 1, row.end());
  }
  if (std::ferror(file.get())) return "cannot read " + path;
  if (table.times.empty()) return path + ": no rows";
  return "";
}

// Takes one row or one column. With one dimension equal to 1, the matrix's column order is also
// the order of the list, so the values can be copied as they stand.
bool parse_list(const std::string& text, std::vector<double>& values) {
  Matrix matrix;
  if (!parse_matrix(text, matrix) || (matrix.rows > 1 && matrix.cols > 1)) return false;
  values = matrix.values;
  return true;
}

// The names follow the column order of trajectory_text: the plant's inputs are its states and then
// its external inputs, and its outputs come last.
std::string header(const tskfuzzy::Model& plant) {
  const tskfuzzy::Description& d = plant.description();
  std::string text = "t";
  for (const tskfuzzy::Variable& v : d.inputs) text += "," + v.name;
  for (const tskfuzzy::Variable& v : d.outputs) text += "," + v.name;
  return text + "\n";
}

// Each line holds 1 + m + q + m numbers, cut from flat arrays stored row by row. With m = 2 and q
// = 1, row 3 takes x[6] and x[7], u[3], then y[6] and y[7], six numbers with the time.
std::string trajectory_text(const tskfuzzy::Model& plant, const tskfuzzy::Trajectory& r,
                            const NumberFormat& format) {
  std::string text = header(plant);
  const std::size_t m = static_cast<std::size_t>(r.states),
                    q = static_cast<std::size_t>(r.externals);
  std::vector<double> row;
  for (std::size_t k = 0; k < r.rows(); ++k) {
    row.assign(1, r.t[k]);
    row.insert(row.end(), r.x.begin() + k * m, r.x.begin() + (k + 1) * m);
    row.insert(row.end(), r.u.begin() + k * q, r.u.begin() + (k + 1) * q);
    row.insert(row.end(), r.y.begin() + k * m, r.y.begin() + (k + 1) * m);
    text += format_row(format, row.data(), row.size());
  }
  return text;
}

}  // namespace

// Checks the options before loading a model, so a mistake on the command line is reported without
// touching the files. The table of inputs comes after the plant, whose size fixes the number of
// columns, and the step count after the table, whose last time may set it. The trajectory is
// written before the plot, and an early stop is reported last.
int run_simulate(const Args& args) {
  if (args.positional.size() != 1) return usage("expected PLANT");
  const std::string* x0_text = option(args, "--x0");
  if (!x0_text) return usage("--x0 is required: the initial state");
  NumberFormat format;
  std::string error;
  if (!format.configure(args, error)) return usage(error);
  tskfuzzy::SimulationOptions options;
  if (const std::string* reading = option(args, "--reading")) {
    if (*reading == "continuous")
      options.reading = tskfuzzy::Reading::Continuous;
    else if (*reading != "discrete")
      return usage("--reading " + *reading + ": not discrete or continuous");
  }
  std::vector<double> x0;
  if (!parse_list(*x0_text, x0)) return usage("--x0 " + *x0_text + ": not a list of numbers");
  if (const std::string* dt = option(args, "--dt"))
    if (!parse_real(*dt, options.dt) || !std::isfinite(options.dt) || !(options.dt > 0))
      return usage("--dt " + *dt + ": not a number above 0");
  const std::string* steps_text = option(args, "--steps");
  const std::string* until_text = option(args, "--until");
  if (steps_text && until_text) return usage("--steps and --until exclude each other");
  // Negative means that neither option gave a count. A double lets the quotient of --until and
  // --dt be compared with the limit before it is converted to an integer.
  double steps = -1;
  if (steps_text) {
    int n = 0;
    if (!parse_int(*steps_text, 0, 1000000000, n))
      return usage("--steps " + *steps_text + ": not a count");
    steps = n;
  }
  if (until_text) {
    double until = 0;
    if (!parse_real(*until_text, until) || !std::isfinite(until) || until < 0)
      return usage("--until " + *until_text + ": not a time of 0 or more");
    // The small addition keeps rounding from losing a step: 0.3 / 0.1 comes out just below 3, and
    // floor alone would give 2. options.dt has to be final by now, so --dt is read earlier.
    steps = std::floor(until / options.dt + 1e-9);
    if (steps > 1e9) return usage("--until " + *until_text + ": more than 1e9 steps of --dt");
  }
  for (const char* name : {"--rtol", "--atol"})
    if (const std::string* text = option(args, name)) {
      // name[2] is the first letter after the dashes, 'r' for --rtol and 'a' for --atol. The
      // reference lets parse_real write straight into the options; an option not given leaves its
      // default.
      double& value = name[2] == 'r' ? options.relative_tolerance : options.absolute_tolerance;
      if (!parse_real(*text, value) || !std::isfinite(value) || !(value > 0))
        return usage(std::string(name) + " " + *text + ": not a number above 0");
    }
  const std::string* interpolation = option(args, "--interpolation");
  if (interpolation) {
    if (*interpolation == "linear")
      options.input.interpolation = tskfuzzy::Interpolation::Linear;
    else if (*interpolation != "hold")
      return usage("--interpolation " + *interpolation + ": not hold or linear");
  }

  const std::string& plant_path = args.positional[0];
  tskfuzzy::Model plant, controller;
  if (const int status = load_model(plant_path, plant)) return status;
  const std::string* controller_path = option(args, "--controller");
  if (controller_path) {
    if (const int status = load_model(*controller_path, controller)) return status;
    // The options hold only a pointer, so controller is declared outside this block to live
    // through the call of simulate.
    options.controller = &controller;
  }
  if (const std::string* table = option(args, "--u")) {
    // Inputs beyond the number of outputs are external: 3 inputs and 2 outputs leave q = 1, so a
    // row is "t,u1". The difference is held at 0 before the cast, since a negative one would wrap
    // to a huge count.
    const std::size_t q = static_cast<std::size_t>(std::max(plant.inputs() - plant.outputs(), 0));
    const std::string why = read_table(*table, q, options.input);
    if (!why.empty()) return fail(kDataFile, why);
  }
  if (steps < 0) {
    if (options.input.times.empty())
      return usage(
          "expected --steps N or --until T (or a table of u, whose last time ends the run)");
    // The last row's time sets the length, a negative one counting as 0. A table ending at t = 1
    // with a step of 0.25 gives 4 steps.
    steps = std::floor(std::max(options.input.times.back(), 0.0) / options.dt + 1e-9);
  }
  options.steps = static_cast<std::size_t>(steps);

  // A progress line on a terminal, for runs long enough to want one.
  const bool terminal = stderr_is_terminal();
  // The last percentage printed, or -1 while nothing has been. The callback holds it by reference
  // and writes only when the whole percentage changes, so a long run prints about a hundred
  // updates instead of one for each call.
  int shown = -1;
  if (terminal && options.steps >= 20000)
    options.progress = [&shown](double done) {
      const int percent = static_cast<int>(done * 100);
      if (percent == shown) return;
      shown = percent;
      std::fprintf(stderr, "\rtsk simulate: %3d%%", percent);
      std::fflush(stderr);
    };
  tskfuzzy::Trajectory result;
  try {
    result = tskfuzzy::simulate(plant, x0, options);
  } catch (const tskfuzzy::Error& error) {
    // A Usage error from simulate is reported like a bad option; other kinds are failures of the
    // model and carry the plant's path.
    if (error.kind() == tskfuzzy::ErrorKind::Usage) return usage(error.what());
    return fail(kModel, plant_path + ": " + error.what());
  }
  // Overwrites the progress line with blanks, so that warnings start on a clean line. Nothing is
  // sent if no progress was shown.
  if (shown >= 0) std::fputs("\r                   \r", stderr);
  for (const tskfuzzy::RangeExit& e : result.range_exits)
    warn(e.variable + " left its range [" + shortest_text(e.range.min) + ", " +
         shortest_text(e.range.max) + "] at step " + std::to_string(e.step) +
         " (t = " + shortest_text(e.t) + "): " + shortest_text(e.value));

  const std::string text = trajectory_text(plant, result, format);
  const std::string* out = option(args, "-o");
  if (out) {
    const FileWrite written = write_whole_file(out->c_str(), text, FileMode::Text);
    if (!written.written)
      return fail(kDataFile, "cannot write " + *out + ": " + std::strerror(written.error));
  } else {
    // The result is not checked here: main flushes stdout at the end and reports a failed write.
    std::fputs(text.c_str(), stdout);
  }
  if (const std::string* picture = option(args, "--plot")) {
    // The states and the external inputs over time.
    const tskfuzzy::Description& d = plant.description();
    const std::size_t m = static_cast<std::size_t>(result.states),
                      q = static_cast<std::size_t>(result.externals);
    std::vector<Series> series;
    // k runs over the states and then the external inputs, in the order of d.inputs. With m = 2
    // and q = 1, k = 2 is the first external input and reads u[r].
    for (std::size_t k = 0; k < m + q; ++k) {
      Series one{d.inputs[k].name, {}};
      for (std::size_t r = 0; r < result.rows(); ++r)
        one.values.push_back(k < m ? result.x[r * m + k] : result.u[r * q + k - m]);
      series.push_back(std::move(one));
    }
    const std::string title = (d.name.empty() ? plant_path : d.name) +
                              (controller_path ? " with " + (controller.description().name.empty()
                                                                 ? *controller_path
                                                                 : controller.description().name)
                                               : std::string());
    if (const int status = plot_series(*picture, title, "t", result.t, series)) return status;
  }
  // Tested after the output, so the rows computed before the stop are still written, while the
  // exit status tells of the failure.
  if (!result.stop.empty()) return fail(kModel, plant_path + ": " + result.stop);
  return kDone;
}

}  // namespace cli
