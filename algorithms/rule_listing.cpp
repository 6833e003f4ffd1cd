// Readable IF-THEN listing of a model's rules.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "mex.h"
#include "number_text.h"
#include "utilities.h"
#include "whole_file.h"

namespace {

// A double's exact decimal value has at most 767 significant digits and "%g"
// drops trailing zeros, so any larger precision prints the same text.
constexpr int kMaxPrecision = 800;
// The precision that asks for each number's shortest form that reads back exactly.
constexpr int kShortestForm = -1000;

// Appends value in format, one "%.*g" conversion with the given precision.
void append(std::string& text, char const* format, int precision, double value) {
  char buffer[kMaxPrecision + 32];
  if (precision == kShortestForm) precision = shortest_precision(value);
  int n = std::snprintf(buffer, sizeof buffer, format, precision, value);
  if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
}

std::vector<std::string> labels(int count, char const* const* names, char const* stem) {
  std::vector<std::string> result;
  for (int k = 0; k < count; ++k)
    result.push_back(names && names[k] ? std::string(names[k]) : stem + std::to_string(k + 1));
  return result;
}

// The two lines of one rule; false when the rule lacks a function for an input.
bool list_rule(std::string& text, Rule const& rule, int n_in,
               std::vector<std::string> const& inputs, std::string const& output, int precision) {
  text += U_If;
  for (int i = 0; i < n_in; ++i) {
    Membership const* mf = rule.read_function(i);
    if (!mf || mf->type() < 0 || mf->type() >= MF_TYPE_COUNT) return false;
    text += i == 0 ? " " : std::string(" ") + U_And + " ";
    text += inputs[i] + " " + U_Is + " " + MF_NAMES[mf->type()] + "(";
    for (int k = 0; k < mf->n_param(); ++k) {
      if (k > 0) text += ';';
      append(text, "%.*g", precision, mf->read(k));
    }
    text += ')';
  }
  text += std::string("\n   ") + U_Then + " " + output + " = ";
  // Terms that compare equal to zero (-0.0 too, NaN not) are left out.
  if (rule.read_TSK(0) != 0.0) append(text, "%.*g", precision, rule.read_TSK(0));
  for (int i = 0; i < n_in; ++i) {
    double coefficient = rule.read_TSK(i + 1);
    if (coefficient == 0.0) continue;
    append(text, "%+.*g", precision, coefficient);
    text += '*';
    text += inputs[i];
  }
  text += '\n';
  return true;
}

}  // namespace

namespace {

int list_system(std::string& text, System const& model, char const* const* input_names,
                char const* const* output_names, int precision) {
  int n_in = model.inputs();
  int n_out = model.outputs();
  std::vector<std::string> inputs = labels(n_in, input_names, U_FISInput);
  std::vector<std::string> outputs = labels(n_out, output_names, U_FISOutput);
  text.clear();
  Rule rule;
  for (int o = 0; o < n_out; ++o) {
    for (int r = 0; r < model.rules(o); ++r) {
      if (!model.read_Rule(rule, r, o)) {
        mexPrintf("%s\n", E_RulesExceded);
        return 0;
      }
      if (!list_rule(text, rule, n_in, inputs, outputs[o], precision)) return 0;
    }
  }
  return 1;
}

// A negative precision acts as if none were given: 6 digits.
int given_precision(int precision) {
  return precision < 0 ? -1 : std::min(precision, kMaxPrecision);
}

}  // namespace

int printSystem(char const* path, System const& model, char const* const* input_names,
                char const* const* output_names, int precision) {
  std::string text;
  return list_system(text, model, input_names, output_names, given_precision(precision)) &&
         write_whole_file(path, text, FileMode::Text).written;
}

int print_system_shortest(char const* path, System const& model, char const* const* input_names,
                          char const* const* output_names) {
  std::string text;
  return list_system(text, model, input_names, output_names, kShortestForm) &&
         write_whole_file(path, text, FileMode::Text).written;
}

int list_system_text(std::string& text, System const& model, char const* const* input_names,
                     char const* const* output_names, int precision) {
  return list_system(text, model, input_names, output_names,
                     precision == 0 ? kShortestForm : given_precision(precision));
}
