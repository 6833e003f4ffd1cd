#include "cli/evaluation.h"

#include <algorithm>

#include "algorithms/utilities.h"

namespace cli {

namespace {

// Whether every rule of output o of model has firing degree 0 at x.
bool none_fires(System& model, int o, const double* x) {
  std::vector<double> point(x, x + model.inputs());
  for (int r = 0; r < model.rules(o); ++r) {
    double degree = 0.0;
    if (activation(model, o, r, point.data(), &degree) != 0 || degree != 0.0) return false;
  }
  return true;
}

}  // namespace

Evaluator::Evaluator(System& model, System* feed)
    : model_(model),
      feed_(feed),
      plan_(model),
      feed_plan_(feed ? EvaluationPlan(*feed) : EvaluationPlan()) {}

std::size_t Evaluator::width() const {
  return static_cast<std::size_t>(feed_ ? model_.outputs() : model_.inputs());
}

bool Evaluator::evaluate(const std::vector<double>& x, std::size_t rows, std::vector<double>& y) {
  const std::size_t m = outputs();
  y.assign(rows * m, 0.0);
  if (rows == 0) return true;
  // Threads pay off from about a million rule evaluations; the results are
  // the same on any number of them.
  EvaluationPlan::BatchOptions options;
  const double work =
      static_cast<double>(rows) * static_cast<double>(plan_.rules() + feed_plan_.rules());
  options.threads = static_cast<unsigned>(std::min(64.0, std::max(1.0, work / 1e6)));
  options.threads = std::min(options.threads, EvaluationPlan::available_threads());
  const int flag = feed_ ? plan_.evaluate_fed(feed_plan_, x.data(), y.data(), rows, options)
                         : plan_.evaluate(x.data(), y.data(), rows, options);
  // A refusal is the same at every row: no row is evaluated.
  if (flag == 0) {
    y.clear();
    return false;
  }
  return true;
}

bool Evaluator::no_rule_fires(const double* x, int o) {
  if (!feed_) return none_fires(model_, o, x);
  // Fed: the model reads the state values and the feeding model's outputs.
  const int m = model_.outputs(), q = feed_->outputs();
  std::vector<double> v(x, x + m);
  v.resize(static_cast<std::size_t>(m + q));
  if (feed_->inputs() < q || Evaluate(x, v.data() + m, *feed_) == 0) return false;
  return none_fires(model_, o, v.data());
}

}  // namespace cli
