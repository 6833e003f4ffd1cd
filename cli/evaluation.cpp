#include "cli/evaluation.h"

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

std::size_t Evaluator::width() const {
  return static_cast<std::size_t>(feed_ ? model_.outputs() : model_.inputs());
}

bool Evaluator::evaluate(const std::vector<double>& x, std::size_t rows, std::vector<double>& y) {
  const std::size_t n = width(), m = outputs();
  y.assign(rows * m, 0.0);
  for (std::size_t row = 0; row < rows; ++row) {
    const double* point = x.data() + row * n;
    double* out = y.data() + row * m;
    const int flag = feed_ ? Evaluate(point, out, model_, *feed_) : Evaluate(point, out, model_);
    if (flag == 0) {
      y.resize(row * m);
      return false;
    }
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
