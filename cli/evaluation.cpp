#include "cli/evaluation.h"

#include <algorithm>

namespace cli {

namespace {

// Whether every rule of output o of model has firing degree 0 at x.
bool none_fires(const tskfuzzy::Model& model, int o, const double* x) {
  const tskfuzzy::Firing firing = model.firing(o, x);
  return std::all_of(firing.degrees.begin(), firing.degrees.end(),
                     [](double degree) { return degree == 0.0; });
}

}  // namespace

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
    if (!feed_) return none_fires(model_, o, x);
    // Fed: the model reads the state values and the feeding model's outputs.
    const int m = model_.outputs(), q = feed_->outputs();
    std::vector<double> v(x, x + m);
    v.resize(static_cast<std::size_t>(m + q));
    feed_->evaluate(x, v.data() + m);
    return none_fires(model_, o, v.data());
  } catch (const tskfuzzy::Error&) {
    return false;  // a feeder without a layout of its own: no warning
  }
}

}  // namespace cli
