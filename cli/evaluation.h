// Evaluation of a model, or of a model fed by another, at a block of points.
#ifndef TSK_CLI_EVALUATION_H
#define TSK_CLI_EVALUATION_H

#include <cstddef>
#include <vector>

#include "algorithms/evaluation_plan.h"
#include "model/system.h"

namespace cli {

class Evaluator {
 public:
  // feed null: model alone. Both are borrowed for the evaluator's life, and
  // evaluated through plans built here.
  Evaluator(System& model, System* feed);

  // Values in a point: the model's inputs, or its state inputs when fed.
  std::size_t width() const;
  std::size_t outputs() const { return static_cast<std::size_t>(model_.outputs()); }

  // The outputs at rows points of x (width() values each, row after row) into
  // y (outputs() values each). false when the models cannot be evaluated (the
  // same at every point); y then holds the rows before the first refused one.
  bool evaluate(const std::vector<double>& x, std::size_t rows, std::vector<double>& y);

  // Whether no rule of output o fires at the point x of width() values,
  // which makes that output 0.
  bool no_rule_fires(const double* x, int o);

 private:
  System& model_;
  System* feed_;
  EvaluationPlan plan_, feed_plan_;
};

}  // namespace cli

#endif
