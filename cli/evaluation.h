// Evaluation of a model, or of a model fed by another, at a block of points,
// through the core API.
#ifndef TSK_CLI_EVALUATION_H
#define TSK_CLI_EVALUATION_H

#include <cstddef>
#include <string>
#include <vector>

#include "api/model.h"

namespace cli {

class Evaluator {
 public:
  // feed null: model alone. Both are borrowed for the evaluator's life.
  Evaluator(const tskfuzzy::Model& model, const tskfuzzy::Model* feed);

  // Values in a point: the model's inputs, or its state inputs when fed.
  std::size_t width() const;
  std::size_t outputs() const { return static_cast<std::size_t>(model_.outputs()); }

  // The outputs at rows points of x (width() values each, row after row) into
  // y (outputs() values each), and each row's result flag into flags (-1
  // when an output is infinite or at least 2^53 in magnitude). false, with
  // the reason in refusal, when the models cannot be evaluated (the same at
  // every point); y is then empty.
  bool evaluate(const std::vector<double>& x, std::size_t rows, std::vector<double>& y,
                std::vector<int>& flags, std::string& refusal) const;

  // Whether no rule of output o fires at the point x of width() values,
  // which makes that output 0.
  bool no_rule_fires(const double* x, int o) const;

 private:
  const tskfuzzy::Model& model_;
  const tskfuzzy::Model* feed_;
};

}  // namespace cli

#endif
