// tsk show: a model's structure, and for a FIS file the library refuses, why.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/number_text.h"
#include "api/fis_listing.h"
#include "cli/args.h"
#include "cli/files.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/shape.h"
#include "cli/verbs.h"
#include "model/constants.h"

namespace cli {

namespace {

// How many functions of each type: "2 TRIMF, 1 NOMF", in the order met.
void count_function(std::vector<std::pair<std::string, int>>& counts, const std::string& type) {
  for (auto& count : counts)
    if (count.first == type) {
      ++count.second;
      return;
    }
  counts.emplace_back(type, 1);
}

// The variables of the model: its own, or those of a FIS structure the
// library refuses, as far as the structure gives them.
ModelShape shape_of_model(const System& model, const ModelNames& names) {
  ModelShape shape;
  shape.kind = "sugeno";
  for (int i = 0; i < model.inputs(); ++i) {
    ShownVariable variable{names.inputs[i], model.in_min(i), model.in_max(i), {}, -1};
    for (const Membership* mf : distinct_functions(model, i))
      count_function(variable.functions, MF_NAMES[mf->type()]);
    shape.inputs.push_back(variable);
  }
  for (int o = 0; o < model.outputs(); ++o)
    shape.outputs.push_back(
        {names.outputs[o], model.out_min(o), model.out_max(o), {}, model.rules(o)});
  return shape;
}

// The variables of a FIS structure the library refuses, as the structure
// lists them.
std::vector<ShownVariable> shown_variables(const std::vector<tskfuzzy::ListedVariable>& listed) {
  std::vector<ShownVariable> variables;
  for (const tskfuzzy::ListedVariable& v : listed) {
    ShownVariable variable{v.variable.name, v.variable.range.min, v.variable.range.max, {}, -1};
    for (const std::string& type : v.function_types)
      count_function(variable.functions, type.empty() ? "(no type)" : type);
    variables.push_back(variable);
  }
  return variables;
}

// A report without the line ends and blanks at either end.
std::string trimmed_report(const std::string& report) {
  const std::size_t first = report.find_first_not_of("\n ");
  if (first == std::string::npos) return {};
  return report.substr(first, report.find_last_not_of("\n ") - first + 1);
}

std::string range_text(const ShownVariable& v) {
  return "[" + shortest_text(v.min) + ", " + shortest_text(v.max) + "]";
}

std::string functions_text(const ShownVariable& v) {
  std::size_t total = 0;
  std::string parts;
  for (const auto& count : v.functions) {
    total += static_cast<std::size_t>(count.second);
    parts += (parts.empty() ? "" : ", ") + std::to_string(count.second) + " " + count.first;
  }
  return count_of(total, "function") + (parts.empty() ? "" : ": " + parts);
}

void print_shape(const std::string& name, const ModelShape& shape) {
  std::string text = name + ": " + (shape.kind.empty() ? "no type" : shape.kind) + " model, " +
                     count_of(shape.inputs.size(), "input") + ", " +
                     count_of(shape.outputs.size(), "output") + "\n";
  text += "inputs:\n";
  for (std::size_t k = 0; k < shape.inputs.size(); ++k)
    text += "  " + std::to_string(k + 1) + " " + shape.inputs[k].name + " " +
            range_text(shape.inputs[k]) + ", " + functions_text(shape.inputs[k]) + "\n";
  text += "outputs:\n";
  for (std::size_t k = 0; k < shape.outputs.size(); ++k) {
    const ShownVariable& v = shape.outputs[k];
    text +=
        "  " + std::to_string(k + 1) + " " + v.name + " " + range_text(v) + ", " +
        (v.rules >= 0 ? count_of(static_cast<std::size_t>(v.rules), "rule") : functions_text(v)) +
        "\n";
  }
  if (shape.refused) {
    text += "refused by the library:\n";
    std::size_t start = 0;
    while (start < shape.report.size()) {
      const std::size_t end = std::min(shape.report.find('\n', start), shape.report.size());
      text += "  " + shape.report.substr(start, end - start) + "\n";
      start = end + 1;
    }
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int run_show(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const bool json = has_switch(args, "--json");
  if (json && !json_available()) return usage(kNoJson);
  const std::string& name = args.positional[0];
  ModelShape shape;
  if (format_of(name) == Format::Fis) {
    if (const int status = check_model_file(name)) return status;
    // The structure as readfis reads it, and the model the library makes of
    // it; a refusal is shown with the structure as readfis made it.
    tskfuzzy::FisListing listing;
    try {
      listing = tskfuzzy::list_fis_file(name);
    } catch (const tskfuzzy::Error& error) {
      return report(error);
    }
    for (const std::string& line : listing.warnings) warn(name + ": " + line);
    if (listing.refused) {
      shape.inputs = shown_variables(listing.inputs);
      shape.outputs = shown_variables(listing.outputs);
      shape.refused = true;
      // The report's lines, without the blank line that ends it in the MATLAB window.
      shape.report = trimmed_report(listing.refusal);
    } else {
      shape = shape_of_model(listing.model.system(), names_of(listing.model));
    }
    shape.kind = listing.type;
  } else {
    tskfuzzy::Model model;
    if (const int status = load_model(name, model)) return status;
    shape = shape_of_model(model.system(), names_of(model));
  }
  if (json) {
    const std::string text = json_shape(name, shape) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    print_shape(name, shape);
  }
  return shape.refused ? kModel : kDone;
}

}  // namespace cli
