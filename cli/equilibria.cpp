// tsk equilibria: where a plant settles, alone under fixed inputs or with its
// controller, and whether it stays there (api/simulation.h).
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "api/model.h"
#include "api/simulation.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

#ifdef TSK_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace cli {

namespace {

// The sign of the imaginary part becomes the operator and its magnitude is formatted alone, so
// -1-2i reads "-1 - 2i" and not "-1 + -2i". An imaginary part of exactly 0 is left out.
std::string complex_text(const NumberFormat& format, std::complex<double> z) {
  if (z.imag() == 0.0) return format(z.real());
  const std::string imag = format(std::fabs(z.imag()));
  return format(z.real()) + (z.imag() < 0 ? " - " : " + ") + imag + "i";
}

// Pairs values[k] with names[from + k], so names must hold at least from + values.size() entries.
// The states are printed with from 0, the fixed inputs with from m.
std::string named_values(const NumberFormat& format, const std::vector<tskfuzzy::Variable>& names,
                         std::size_t from, const std::vector<double>& values) {
  std::string text;
  for (std::size_t k = 0; k < values.size(); ++k)
    text += (k ? ", " : "") + names[from + k].name + " = " + format(values[k]);
  return text;
}

}  // namespace

int run_equilibria(const Args& args) {
  if (args.positional.size() != 1) return usage("expected PLANT");
  NumberFormat format;
  std::string error;
  if (!format.configure(args, error)) return usage(error);
  tskfuzzy::EquilibriumOptions options;
  if (const std::string* reading = option(args, "--reading")) {
    // Only "discrete" changes the option; "continuous" is accepted and leaves the default in
    // place.
    if (*reading == "discrete")
      options.reading = tskfuzzy::Reading::Discrete;
    else if (*reading != "continuous")
      return usage("--reading " + *reading + ": not discrete or continuous");
  }
  if (const std::string* u = option(args, "--u")) {
    Matrix matrix;
    // A row and a column are equally good, since either way values holds the numbers in the order
    // written; "[1 2; 3 4]" has no such single order and is refused.
    if (!parse_matrix(*u, matrix) || (matrix.rows > 1 && matrix.cols > 1))
      return usage("--u " + *u + ": not a list of numbers");
    options.u = matrix.values;
  }
  if (const std::string* starts = option(args, "--starts")) {
    if (!parse_int(*starts, 1, 1000, options.starts_per_state))
      return usage("--starts " + *starts + ": not a count from 1 to 1000");
  }
  const std::string& plant_path = args.positional[0];
  // controller is declared out here because options keeps a pointer to it, which must stay valid
  // until equilibria() has returned.
  tskfuzzy::Model plant, controller;
  if (const int status = load_model(plant_path, plant)) return status;
  if (const std::string* path = option(args, "--controller")) {
    if (const int status = load_model(*path, controller)) return status;
    options.controller = &controller;
  }
  std::vector<tskfuzzy::Equilibrium> found;
  try {
    found = tskfuzzy::equilibria(plant, options);
  } catch (const tskfuzzy::Error& e) {
    if (e.kind() == tskfuzzy::ErrorKind::Usage) return usage(e.what());
    return fail(kModel, plant_path + ": " + e.what());
  }
  const tskfuzzy::Description& d = plant.description();
  // The plant has one output per state, and its inputs list the m states first, then the inputs u.
  // With 3 inputs and 2 outputs, inputs[0] and inputs[1] are states and inputs[2] is u[0].
  const std::size_t m = static_cast<std::size_t>(plant.outputs());
  if (format.json()) {
#ifdef TSK_HAVE_JSON
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const tskfuzzy::Equilibrium& e : found) {
      nlohmann::ordered_json one;
      nlohmann::ordered_json x = nlohmann::ordered_json::object(), u = x;
      for (std::size_t k = 0; k < m; ++k) x[d.inputs[k].name] = e.x[k];
      for (std::size_t k = 0; k < e.u.size(); ++k) u[d.inputs[m + k].name] = e.u[k];
      one["x"] = x;
      one["u"] = u;
      nlohmann::ordered_json rows = nlohmann::ordered_json::array();
      // jacobian is one flat list, row after row: for m = 2, row 1 is made of entries 2 and 3.
      for (std::size_t r = 0; r < m; ++r)
        rows.push_back(
            std::vector<double>(e.jacobian.begin() + r * m, e.jacobian.begin() + (r + 1) * m));
      one["jacobian"] = rows;
      nlohmann::ordered_json eigen = nlohmann::ordered_json::array();
      // Each eigenvalue is a pair [real, imaginary], also when the imaginary part is 0, so readers
      // meet one shape.
      for (const std::complex<double>& z : e.eigenvalues) eigen.push_back({z.real(), z.imag()});
      one["eigenvalues"] = eigen;
      one["stability"] = tskfuzzy::stability_name(e.stability);
      one["residual"] = e.residual;
      one["in_range"] = e.in_range;
      all.push_back(one);
    }
    std::printf("%s\n", all.dump().c_str());
#endif
    return kDone;
  }
  // Finding nothing is a result, not a failure: the status is still kDone, and JSON output shows
  // an empty array.
  if (found.empty()) std::printf("no equilibrium found\n");
  for (std::size_t k = 0; k < found.size(); ++k) {
    const tskfuzzy::Equilibrium& e = found[k];
    std::printf("equilibrium %zu: %s", k + 1, named_values(format, d.inputs, 0, e.x).c_str());
    if (!e.u.empty()) std::printf("; %s", named_values(format, d.inputs, m, e.u).c_str());
    std::printf("\n  %s", tskfuzzy::stability_name(e.stability));
    if (!e.in_range) std::printf(", outside the plant's ranges");
    std::printf("; eigenvalues");
    for (std::size_t j = 0; j < e.eigenvalues.size(); ++j)
      std::printf("%s %s", j ? "," : "", complex_text(format, e.eigenvalues[j]).c_str());
    std::printf("\n");
  }
  return kDone;
}

}  // namespace cli
