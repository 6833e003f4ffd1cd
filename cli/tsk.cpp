// tsk: TSK fuzzy models from the command line, on the library and the
// substitute MEX host.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "cli/args.h"
#include "cli/files.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "mex_host.h"
#include "model/system.h"

using cli::Args;
using cli::Format;
using cli::Matrix;

namespace {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kUsage = 2;     // unknown verb or option, missing or malformed argument
constexpr int kModel = 3;     // a model cannot be read or used
constexpr int kDataFile = 4;  // a points or output file cannot be read or written

struct Verb {
  const char* name;
  const char* help;
  std::set<std::string> options;  // those that take a value
  int (*run)(const Args&);
};

const Verb* current = nullptr;  // the verb being run, for its messages

// --- Messages ---
// What the library and the host print (mexPrintf) is held in a capture and
// goes to standard error, always ahead of tsk's own line about it.

void flush_reports() {
  const std::string text = mexhost::end_capture();
  std::fwrite(text.data(), 1, text.size(), stderr);
  mexhost::begin_capture();
}

int fail(int status, const std::string& message) {
  flush_reports();
  std::fprintf(stderr, "tsk: %s\n", message.c_str());
  return status;
}

void warn(const std::string& message) {
  flush_reports();
  std::fprintf(stderr, "tsk: warning: %s\n", message.c_str());
}

int usage(const std::string& message) {
  flush_reports();
  const std::string verb = current ? std::string(" ") + current->name : "";
  std::fprintf(stderr, "tsk%s: %s\nTry 'tsk%s --help'.\n", verb.c_str(), message.c_str(),
               verb.c_str());
  return kUsage;
}

const std::string* option(const Args& args, const char* name) {
  const auto found = args.options.find(name);
  return found == args.options.end() ? nullptr : &found->second;
}

// NaN is printed without a sign, which printf leaves to the platform.
std::string format_real(double value) {
  if (std::isnan(value)) return "nan";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

void print_row(const double* values, std::size_t count) {
  std::string line;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) line += ',';
    line += format_real(values[k]);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// --- Models and FIS structures ---

int load_model(const std::string& path, System& model) {
  if (cli::format_of(path) == Format::None)
    return usage(path + ": a model file name ends in .fis or .txt");
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return fail(kModel, "cannot open the model " + path + ": " + std::strerror(errno));
  }
  mexhost::Array name(mxCreateString(path.c_str()));
  if (!readModel(name.get(), model)) return fail(kModel, "cannot read the model " + path);
  return kDone;
}

// shown names the file in messages (a temporary file stands for standard output).
int write_fis(mxArray* fis, const std::string& path, const std::string& shown) {
  mexhost::Array name(mxCreateString(path.c_str()));
  mxArray* args[] = {fis, name.get()};
  if (mexCallMATLAB(0, nullptr, 2, args, "writefis") != 0)
    return fail(kDataFile, "cannot write " + shown);
  return kDone;
}

int write_model(System& model, const std::string& path) {
  if (cli::format_of(path) == Format::Txt) {
    // The TXT writer refuses an output without rules (no reader takes a count of 0); say why.
    for (int o = 0; o < model.outputs(); ++o)
      if (model.rules(o) < 1)
        return fail(kModel, "output " + std::to_string(o + 1) +
                                " of the model has no rules, which a TXT model file cannot hold; "
                                "nothing written to " +
                                path);
    if (System2TXT(model, path.c_str())) return kDone;
    if (!model.test()) return fail(kModel, "the model is incomplete; nothing written to " + path);
    return fail(kDataFile, "cannot write " + path);
  }
  const char* names[] = {"name",      "type",      "andMethod", "orMethod", "defuzzMethod",
                         "impMethod", "aggMethod", "input",     "output",   "rule"};
  const mwSize dims[] = {1, 1};
  mexhost::Array fis(mxCreateStructArray(2, dims, 10, names));
  if (!System2FIS(model, fis.get()))
    return fail(kModel, "cannot make a FIS structure of the model");
  return write_fis(fis.get(), path, path);
}

// Runs write(path) on a temporary file and copies the file to standard output.
template <class Write>
int write_to_stdout(const char* name, Write write) {
  cli::TempDir folder;
  if (!folder.made()) return fail(kDataFile, "cannot make a temporary folder");
  const std::string path = folder.file(name);
  if (const int status = write(path)) return status;
  if (!cli::copy_to_stdout(path)) return fail(kDataFile, "cannot write standard output");
  return kDone;
}

mxArray* to_mx(const Matrix& matrix) {
  mxArray* array = mxCreateDoubleMatrix(matrix.rows, matrix.cols, mxREAL);
  if (!matrix.values.empty())
    std::memcpy(mxGetPr(array), matrix.values.data(), matrix.values.size() * sizeof(double));
  return array;
}

// A list of numbers given as an option: a row, a column or empty.
bool parse_vector(const std::string& text, std::vector<double>& values) {
  Matrix matrix;
  if (!cli::parse_matrix(text, matrix) || (matrix.rows > 1 && matrix.cols > 1)) return false;
  values = matrix.values;
  return true;
}

std::string count_of(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// --- Verbs ---

int run_subsystem(const Args& args) {
  if (args.positional.size() != 3) return usage("expected MODEL OUTPUTS RULES");
  const std::string* out = option(args, "-o");
  if (out && cli::format_of(*out) == Format::None)
    return usage("-o " + *out + ": the file name must end in .fis or .txt");
  Matrix outputs, rules;
  if (!cli::parse_matrix(args.positional[1], outputs))
    return usage("OUTPUTS: not a list of numbers: " + args.positional[1]);
  if (!cli::parse_matrix(args.positional[2], rules))
    return usage("RULES: not a list of numbers: " + args.positional[2]);

  mexhost::Array model(mxCreateString(args.positional[0].c_str()));
  mexhost::Array outputs_mx(to_mx(outputs));
  mexhost::Array rules_mx(to_mx(rules));
  const mxArray* prhs[] = {model.get(), outputs_mx.get(), rules_mx.get()};
  mxArray* plhs[1] = {nullptr};
  // The MEX function's own reports are the whole error text.
  const int ended = mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem");
  mexhost::Array fis(plhs[0]);
  if (ended || !fis) return kModel;

  if (!out) {
    return write_to_stdout("subsystem.fis", [&](const std::string& path) {
      return write_fis(fis.get(), path, "standard output");
    });
  }
  if (cli::format_of(*out) == Format::Fis) return write_fis(fis.get(), *out, *out);
  System reduced;
  if (!FIS2System(fis.get(), reduced)) return fail(kModel, "cannot read back the reduced model");
  return write_model(reduced, *out);
}

// The points of eval, one row at a time.
class Points {
 public:
  explicit Points(const std::string* path)
      : name_(path && *path != "-" ? *path : "standard input"),
        file_(path && *path != "-" ? std::fopen(path->c_str(), "r") : stdin) {}
  ~Points() {
    if (file_ && file_ != stdin) std::fclose(file_);
  }
  Points(const Points&) = delete;
  Points& operator=(const Points&) = delete;

  std::FILE* file() const { return file_; }
  const std::string& name() const { return name_; }
  std::string where() const { return name_ + ":" + std::to_string(line_); }
  // The next row that is not blank; false at the end.
  bool next(std::vector<double>& row, bool& malformed) {
    std::string text;
    while (cli::read_line(file_, text)) {
      ++line_;
      malformed = !cli::parse_row(text, row);
      if (malformed || !row.empty()) return true;
    }
    return false;
  }

 private:
  std::string name_;
  std::FILE* file_;
  long line_ = 0;
};

std::string eval_refusal(const std::string& name, System& model, const std::string* feed_name,
                         System* feed) {
  const int m = model.outputs();
  if (!feed) {
    if (model.inputs() < m)
      return name + " cannot be evaluated: it has " + count_of(model.inputs(), "input") +
             ", fewer than its " + count_of(m, "output");
    return name + " cannot be evaluated: a rule lacks a membership function for an input";
  }
  if (feed->inputs() != m)
    return *feed_name + " cannot feed " + name + ": it must have as many inputs (" +
           std::to_string(feed->inputs()) + ") as " + name + " has outputs (" + std::to_string(m) +
           ")";
  if (model.inputs() != m + feed->outputs())
    return *feed_name + " cannot feed " + name + ": " + name + " must have as many inputs (" +
           std::to_string(model.inputs()) + ") as its own outputs (" + std::to_string(m) +
           ") and those of " + *feed_name + " (" + std::to_string(feed->outputs()) + ") together";
  return *feed_name + " cannot feed " + name + ": it has " + count_of(feed->inputs(), "input") +
         ", and " + name + " has " + count_of(m, "output");
  if (model.inputs() != m + feed->outputs())
    return *feed_name + " cannot feed " + name + ": " + name + " has " +
           count_of(model.inputs(), "input") + ", not its " + std::to_string(m) + " plus the " +
           count_of(feed->outputs(), "output") + " of " + *feed_name;
  return *feed_name + " cannot feed " + name + ": a rule lacks a membership function for an input";
}

int run_eval(const Args& args) {
  if (args.positional.empty() || args.positional.size() > 2)
    return usage("expected MODEL [POINTS]");
  const std::string& name = args.positional[0];
  const std::string* feed_name = option(args, "--feed");
  System model, feed;
  if (const int status = load_model(name, model)) return status;
  if (feed_name)
    if (const int status = load_model(*feed_name, feed)) return status;

  const int m = model.outputs();
  const std::size_t width = static_cast<std::size_t>(feed_name ? m : model.inputs());
  std::vector<double> x(width + 1, 0.0), y(static_cast<std::size_t>(m) + 1, 0.0);
  auto evaluate = [&]() {
    return feed_name ? Evaluate(x.data(), y.data(), model, feed)
                     : Evaluate(x.data(), y.data(), model);
  };
  // A model the evaluation refuses is refused at any point: say so before
  // reading any.
  if (evaluate() == 0)
    return fail(kModel, eval_refusal(name, model, feed_name, feed_name ? &feed : nullptr));

  Points points(args.positional.size() == 2 ? &args.positional[1] : nullptr);
  if (!points.file())
    return fail(kDataFile, "cannot open " + points.name() + ": " + std::strerror(errno));
  std::vector<double> row;
  bool malformed = false;
  while (points.next(row, malformed)) {
    if (malformed) return fail(kDataFile, points.where() + ": not a row of numbers");
    if (row.size() != width)
      return fail(kDataFile, points.where() + ": expected " + count_of(width, "value") +
                                 ", found " + std::to_string(row.size()));
    std::copy(row.begin(), row.end(), x.begin());
    const int flag = evaluate();
    if (flag == 0) return fail(kModel, eval_refusal(name, model, feed_name, &feed));
    if (flag == -1) warn(points.where() + ": an output is infinite or at least 2^53 in magnitude");
    print_row(y.data(), static_cast<std::size_t>(m));
  }
  if (std::ferror(points.file())) return fail(kDataFile, "cannot read " + points.name());
  return kDone;
}

// A matrix without columns is its title alone.
void print_matrix(const char* title, const std::vector<std::vector<double>>& rows) {
  std::printf("%s\n", title);
  for (const std::vector<double>& row : rows)
    if (!row.empty()) print_row(row.data(), row.size());
}

int run_linearize(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const std::string* x_text = option(args, "--x");
  const std::string* u_text = option(args, "--u");
  const std::string* step_text = option(args, "--step");
  if (!x_text) return usage("--x is required");
  double step = 0.0;
  if (step_text && (!cli::parse_real(*step_text, step) || !std::isfinite(step) || step == 0.0))
    return usage("--step " + *step_text + ": not a finite number other than 0");

  const std::string& name = args.positional[0];
  System model;
  if (const int status = load_model(name, model)) return status;
  const int m = model.outputs();
  const int n = model.inputs();
  if (n < m)
    return fail(kModel, name + " cannot be linearized: it has " + count_of(n, "input") +
                            ", fewer than its " + count_of(m, "output"));
  const std::size_t states = static_cast<std::size_t>(m);
  const std::size_t externals = static_cast<std::size_t>(n - m);

  std::vector<double> x, u;
  if (!parse_vector(*x_text, x)) return usage("--x " + *x_text + ": not a list of numbers");
  if (x.size() != states)
    return usage("--x: " + name + " has " + count_of(states, "state input") +
                 " (one per output), " + "not " + std::to_string(x.size()));
  if (!u_text && externals > 0)
    return usage("--u is required: " + name + " has " + count_of(externals, "external input"));
  if (u_text && !parse_vector(*u_text, u))
    return usage("--u " + *u_text + ": not a list of numbers");
  if (u.size() != externals)
    return usage("--u: " + name + " has " + count_of(externals, "external input") + ", not " +
                 std::to_string(u.size()));

  // x and u as the two halves of one point.
  std::vector<double> point(x);
  point.insert(point.end(), u.begin(), u.end());
  std::vector<double> y0(states + 1, 0.0);
  if (Evaluate(point.data(), y0.data(), model) == 0)
    return fail(kModel,
                name + " cannot be linearized: a rule lacks a membership function for an input");

  std::vector<std::vector<double>> a(states, std::vector<double>(states)),
      b(states, std::vector<double>(externals));
  std::vector<double*> a_rows, b_rows;
  for (std::size_t i = 0; i < states; ++i) {
    a_rows.push_back(a[i].data());
    b_rows.push_back(b[i].data());
  }
  const double* xs = point.data();
  const double* us = point.data() + states;
  if (step_text) {
    if (!linearaprox(model, xs, us, a_rows.data(), b_rows.data(), step, y0.data()))
      return fail(kModel, "an output of " + name +
                              " is infinite or at least 2^53 in magnitude at the point or a step "
                              "away from it; no differences taken");
  } else if (!linearization(model, xs, us, a_rows.data(), b_rows.data(), y0.data())) {
    warn("an entry of A, B or y0 is infinite or at least 2^53 in magnitude");
  }
  print_matrix("A", a);
  print_matrix("B", b);
  std::printf("y0\n");
  print_row(y0.data(), states);
  return kDone;
}

// Names separated by commas, one for each of count things; false when empty
// names or a different number are given.
bool parse_names(const std::string& text, int count, std::vector<std::string>& names) {
  names.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    names.push_back(text.substr(start, comma - start));
    if (names.back().empty()) return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return static_cast<int>(names.size()) == count;
}

// The fewest significant digits with which every number the listing shows
// reads back exactly.
int exact_precision(System& model) {
  std::vector<double> values;
  for (int o = 0; o < model.outputs(); ++o) {
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      if (!rule) continue;
      for (int i = 0; i < model.inputs(); ++i) {
        const Membership* mf = rule->read_function(i);
        for (int k = 0; mf && k < mf->n_param(); ++k) values.push_back(mf->read(k));
      }
      for (int j = 0; j <= model.inputs(); ++j) values.push_back(rule->read_TSK(j));
    }
  }
  int precision = 1;
  for (const double value : values) {
    while (precision < 17 && std::isfinite(value)) {
      char text[40];
      std::snprintf(text, sizeof text, "%.*g", precision, value);
      if (std::strtod(text, nullptr) == value) break;
      ++precision;
    }
  }
  return precision;
}

int run_list(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const std::string* precision_text = option(args, "--precision");
  int precision = 0;
  if (precision_text && !cli::parse_int(*precision_text, 1, 17, precision))
    return usage("--precision " + *precision_text + ": not a whole number from 1 to 17");

  const std::string& name = args.positional[0];
  System model;
  if (const int status = load_model(name, model)) return status;
  if (!precision_text) precision = exact_precision(model);
  std::vector<std::string> labels[2];
  std::vector<const char*> pointers[2];
  const char* which[2] = {"--inputs", "--outputs"};
  const int counts[2] = {model.inputs(), model.outputs()};
  for (int k = 0; k < 2; ++k) {
    const std::string* text = option(args, which[k]);
    if (!text) continue;
    if (!parse_names(*text, counts[k], labels[k]))
      return usage(std::string(which[k]) + ": " + name + " needs " + count_of(counts[k], "name") +
                   " separated by commas, none of them empty");
    for (const std::string& label : labels[k]) pointers[k].push_back(label.c_str());
  }
  const std::string* out = option(args, "-o");
  auto list = [&](const std::string& path) {
    if (printSystem(path.c_str(), model, labels[0].empty() ? nullptr : pointers[0].data(),
                    labels[1].empty() ? nullptr : pointers[1].data(), precision))
      return kDone;
    return fail(kDataFile, "cannot write " + (out ? *out : std::string("standard output")));
  };
  if (out) return list(*out);
  return write_to_stdout("listing.txt", list);
}

int run_convert(const Args& args) {
  if (args.positional.size() != 2) return usage("expected IN OUT");
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  if (cli::format_of(out) == Format::None)
    return usage(out + ": the file name must end in .fis or .txt");
  System model;
  if (const int status = load_model(in, model)) return status;
  return write_model(model, out);
}

const char kHelp[] =
    "Usage: tsk VERB [ARGUMENTS]\n"
    "\n"
    "First-order Takagi-Sugeno-Kang (TSK) fuzzy models from the command line.\n"
    "\n"
    "Verbs:\n"
    "  subsystem MODEL OUTPUTS RULES [-o OUT]\n"
    "        keep the selected rules of a model, as the MEX function subsystem does\n"
    "  eval MODEL [POINTS] [--feed MODEL2]\n"
    "        the outputs of a model at each row of POINTS (or of standard input)\n"
    "  linearize MODEL --x X [--u U] [--step H]\n"
    "        A, B and y0 of a model at an operating point\n"
    "  list MODEL [--precision P] [--inputs NAMES] [--outputs NAMES] [-o FILE]\n"
    "        the rules of a model as IF-THEN statements\n"
    "  convert IN OUT\n"
    "        a model from a .fis file to a .txt file or back\n"
    "\n"
    "Models are read and written by the end of their file name: .fis for FIS\n"
    "files, .txt for TXT model files. Numbers are printed with 17 significant\n"
    "digits, so that they read back exactly. Results go to standard output,\n"
    "errors and warnings to standard error.\n"
    "\n"
    "'tsk VERB --help' (or 'tsk help VERB') describes a verb.\n"
    "\n"
    "Exit status:\n"
    "  0  done (warnings, if any, on standard error)\n"
    "  2  bad usage: unknown verb or option, missing or malformed argument\n"
    "  3  a model cannot be read or used\n"
    "  4  another file (points, output) cannot be read or written\n";

const Verb kVerbs[] = {
    {"subsystem",
     "Usage: tsk subsystem MODEL OUTPUTS RULES [-o OUT]\n"
     "\n"
     "Keeps the rules of MODEL that OUTPUTS and RULES select: pair k selects rule\n"
     "RULES(k) of output OUTPUTS(k), both counted from 1, and every output must\n"
     "keep at least one rule. This runs the MEX function subsystem: its checks and\n"
     "error reports are those of fis = subsystem(MODEL, OUTPUTS, RULES).\n"
     "\n"
     "  MODEL    a .fis or .txt model file\n"
     "  OUTPUTS  output numbers as MATLAB users write them: \"[1 1 2]\", 1,1,2,\n"
     "           \"1 1 2\", or \"[1;1;2]\" for a column\n"
     "  RULES    rule numbers, in a list of the same shape\n"
     "  -o OUT   write the reduced model to OUT, a .fis or .txt file; without\n"
     "           it the reduced model is printed as a FIS file\n"
     "\n"
     "Example: tsk subsystem plant.fis \"[1 1]\" \"[3 1]\" -o reduced.fis\n",
     {"-o"},
     run_subsystem},
    {"eval",
     "Usage: tsk eval MODEL [POINTS] [--feed MODEL2]\n"
     "\n"
     "Prints the outputs of MODEL at each row of POINTS, a file of rows of numbers\n"
     "separated by commas or blanks; without POINTS, or when it is -, the rows are\n"
     "read from standard input. Blank lines are skipped. A row holds one value per\n"
     "input, the state inputs (one per output) first; each result row holds one\n"
     "value per output.\n"
     "\n"
     "  --feed MODEL2  evaluate MODEL fed by MODEL2: a row holds the state values\n"
     "                 only; MODEL2 reads them, and its outputs take the place of\n"
     "                 the other inputs of MODEL\n"
     "\n"
     "Example: printf '0.5,1\\n2,3\\n' | tsk eval plant.txt\n",
     {"--feed"},
     run_eval},
    {"linearize",
     "Usage: tsk linearize MODEL --x X [--u U] [--step H]\n"
     "\n"
     "Linearizes MODEL at the state X (one value per output, the first inputs) and\n"
     "the external input U (one value for each further input; needed when the\n"
     "model has such inputs). Prints A (a row per output, a column per state),\n"
     "B (a row per output, a column per external input) and y0, the outputs at\n"
     "the point, each under its name.\n"
     "\n"
     "  --x X     state values, as 1,2 or \"[1 2]\"\n"
     "  --u U     external input values, in the same form\n"
     "  --step H  forward differences of step H instead of the closed form\n"
     "\n"
     "Example: tsk linearize plant.txt --x 0.5 --u 1\n",
     {"--x", "--u", "--step"},
     run_linearize},
    {"list",
     "Usage: tsk list MODEL [--precision P] [--inputs NAMES] [--outputs NAMES] [-o FILE]\n"
     "\n"
     "Lists the rules of MODEL as IF-THEN statements, output by output.\n"
     "\n"
     "  --precision P    significant digits of every number, 1 to 17 (default: the\n"
     "                   fewest with which every number reads back exactly)\n"
     "  --inputs NAMES   the names of the inputs, separated by commas\n"
     "                   (default Input1, Input2, ...)\n"
     "  --outputs NAMES  the names of the outputs, likewise (default Output1, ...)\n"
     "  -o FILE          write the listing into FILE instead of standard output\n"
     "\n"
     "Example: tsk list plant.fis --precision 4 --inputs speed,load\n",
     {"--precision", "--inputs", "--outputs", "-o"},
     run_list},
    {"convert",
     "Usage: tsk convert IN OUT\n"
     "\n"
     "Reads the model IN and writes it to OUT; each is a .fis or a .txt file.\n"
     "A .txt file keeps 10 significant digits of every number.\n"
     "\n"
     "Example: tsk convert plant.fis plant.txt\n",
     {},
     run_convert},
};

const Verb* find_verb(const std::string& name) {
  for (const Verb& verb : kVerbs)
    if (name == verb.name) return &verb;
  return nullptr;
}

// Runs the current verb inside the host's call boundary, as MATLAB would run
// a MEX function: an error that ends the call (out of memory, for one) is
// reported and ends the verb, not the program.
const Args* current_args = nullptr;
int verb_status = kDone;

void run_current(int, mxArray*[], int, const mxArray*[]) {
  verb_status = current->run(*current_args);
}

int run(int argc, char** argv) {
  if (argc < 2) return usage("no verb given");
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || (first == "help" && argc == 2)) {
    std::fputs(kHelp, stdout);
    return kDone;
  }
  if (first == "help") {
    const Verb* verb = argc == 3 ? find_verb(argv[2]) : nullptr;
    if (!verb) return usage("help takes one verb: subsystem, eval, linearize, list or convert");
    std::fputs(verb->help, stdout);
    return kDone;
  }
  current = find_verb(first);
  if (!current) return usage("unknown verb '" + first + "'");
  Args args;
  std::string error;
  if (!cli::parse_args(argc - 2, argv + 2, current->options, args, error)) return usage(error);
  if (args.help) {
    std::fputs(current->help, stdout);
    return kDone;
  }
  current_args = &args;
  if (mexhost::call(run_current, 0, nullptr, 0, nullptr, "tsk") != 0) return kModel;
  return verb_status;
}

}  // namespace

int main(int argc, char** argv) {
  mexhost::begin_capture();
  int status = run(argc, argv);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    status = fail(kDataFile, "cannot write standard output");
  const std::string reports = mexhost::end_capture();
  std::fwrite(reports.data(), 1, reports.size(), stderr);
  return status;
}
