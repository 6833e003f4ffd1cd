// tsk linearize: A, B and y0 of a model at an operating point.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

namespace cli {

namespace {

// A list of numbers given as an option: a row, a column or empty.
bool parse_vector(const std::string& text, std::vector<double>& values) {
  Matrix matrix;
  // "1,2" and "[1;2]" give the same two values, since the shape is forgotten once it is known to
  // be a single row or column; "[1 2;3 4]" is refused.
  if (!cli::parse_matrix(text, matrix) || (matrix.rows > 1 && matrix.cols > 1)) return false;
  values = matrix.values;
  return true;
}

}  // namespace

// Options that can be judged alone are checked before the model is loaded; the lengths of --x and
// --u have to wait, as they depend on its inputs and outputs.
int run_linearize(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const std::string* x_text = option(args, "--x");
  const std::string* u_text = option(args, "--u");
  const std::string* step_text = option(args, "--step");
  if (!x_text) return usage("--x is required");
  NumberFormat format;
  std::string error;
  if (!format.configure(args, error)) return usage(error);
  const bool json = format.json();
  double step = 0.0;
  // Negative steps pass. 0 is refused because the differences are divided by the step.
  if (step_text && (!cli::parse_real(*step_text, step) || !std::isfinite(step) || step == 0.0))
    return usage("--step " + *step_text + ": not a finite number other than 0");
  const std::string* form_text = option(args, "--form");
  if (form_text && *form_text != "one-pass" && *form_text != "declared")
    return usage("--form " + *form_text + ": not one-pass or declared");
  if (form_text && step_text) return usage("--form and --step exclude each other");
  const bool declared = form_text && *form_text == "declared";

  const std::string& name = args.positional[0];
  tskfuzzy::Model model;
  if (const int status = load_model(name, model)) return status;
  const ModelNames names = names_of(model);
  const int m = model.outputs();
  const int n = model.inputs();
  // The first m inputs are the states, one per output, so a model with fewer inputs has no
  // complete state. This also keeps n - m from going negative before it is cast to an unsigned
  // size below.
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
  // Without --u, u is empty and passes just when there are no external inputs. For 3 inputs and 1
  // output, externals is 2 and "--u 5" is refused.
  if (u.size() != externals)
    return usage("--u: " + name + " has " + count_of(externals, "external input") + ", not " +
                 std::to_string(u.size()));

  // x and u as the two halves of one point.
  std::vector<double> point(x);
  // States come first and external inputs after them, the order of the model's inputs;
  // names.inputs and the pointer point.data() + states both rely on it.
  point.insert(point.end(), u.begin(), u.end());
  // A step that leaves a value as it is would give a difference of 0, not a slope.
  for (std::size_t k = 0; step_text && k < point.size(); ++k)
    if (point[k] + step == point[k])
      return usage("--step " + *step_text + ": too small to change input " + std::to_string(k + 1) +
                   ", whose value " + NumberFormat()(point[k]) + " stays as it is");

  tskfuzzy::LinearizeOptions options;
  // --step selects differences and --form declared the declared method; with neither, or with
  // --form one-pass, the one-pass method runs. The two options were refused together above, so the
  // order of the tests hides no choice.
  options.method = step_text  ? tskfuzzy::Linearizer::Differences
                   : declared ? tskfuzzy::Linearizer::Declared
                              : tskfuzzy::Linearizer::OnePass;
  options.step = step;
  tskfuzzy::Linearization l;
  try {
    // Without external inputs a null pointer is passed, rather than one to the end of point.
    l = model.linearize(point.data(), externals ? point.data() + states : nullptr, options);
  } catch (const tskfuzzy::Error& error) {
    return fail(kModel, name + ": " + error.what());
  }
  // This is a warning only: the values are still printed and the status stays kDone.
  if (!l.in_range) warn("an entry of A, B or y0 is infinite or at least 2^53 in magnitude");
  std::vector<std::vector<double>> a(states), b(states);
  for (std::size_t i = 0; i < states; ++i) {
    // A and B are stored row by row in flat vectors. With 2 states and 3 external inputs, row 1 of
    // B is elements 3 to 5; with no external inputs its rows are empty.
    a[i].assign(l.A.begin() + i * states, l.A.begin() + (i + 1) * states);
    b[i].assign(l.B.begin() + i * externals, l.B.begin() + (i + 1) * externals);
  }
  const std::vector<double>& y0 = l.y0;
  if (json) {
    const std::string text = json_linearization(names, point, a, b, y0) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kDone;
  }
  print_matrix(format, "A", a);
  print_matrix(format, "B", b);
  std::printf("y0\n");
  print_row(format, y0.data(), states);
  return kDone;
}

}  // namespace cli
