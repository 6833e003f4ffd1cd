#include "cli/evaluation.h"

#include <algorithm>

namespace cli {

Evaluator::Evaluator(const tskfuzzy::Model& model, const tskfuzzy::Model* feed)
    : model_(model), feed_(feed) {}

std::size_t Evaluator::width() const {
  tskfuzzy::EvaluateOptions options;
  options.feeder = feed_;
  return model_.point_width(options);
}

bool Evaluator::evaluate(const std::vector<double>& x, std::size_t rows, std::vector<double>& y,
                         std::vector<int>& flags, std::string& refusal) const {
  y.assign(rows * outputs(), 0.0);
  flags.assign(rows, 1);
  tskfuzzy::EvaluateOptions options;
  options.feeder = feed_;
  // Threads pay off from about a million rule evaluations; the results are
  // the same on any number of them.
  double rules = 0.0;
  for (const tskfuzzy::Model* m : {&model_, feed_})
    for (int o = 0; m && o < m->outputs(); ++o) rules += m->rules(o);
  options.threads =
      static_cast<unsigned>(std::min(64.0, std::max(1.0, static_cast<double>(rows) * rules / 1e6)));
  try {
    model_.evaluate(x.data(), y.data(), rows, options, flags.data());
    return true;
  } catch (const tskfuzzy::Error& error) {
    refusal = error.what();
    y.clear();
    return false;
  }
}

bool Evaluator::no_rule_fires(const double* x, int o) const {
  try {
    tskfuzzy::EvaluateOptions options;
    options.feeder = feed_;
    return model_.no_rule_fires(o, x, options);
  } catch (const tskfuzzy::Error&) {
    return false;  // models that cannot be evaluated: refused elsewhere
  }
}

}  // namespace cli
