// A model's outputs one by one, for a controller with more outputs than
// inputs: such a model has no state-space layout, so neither the single-model
// evaluation nor the linearization takes it whole, but each of its outputs
// alone is a model of one output that both take, with the same arithmetic.
#ifndef TSK_ALGORITHMS_OUTPUT_MODELS_H
#define TSK_ALGORITHMS_OUTPUT_MODELS_H

#include <string>
#include <utility>
#include <vector>

#include "api/model.h"

namespace tskfuzzy {

// Model k: every input of the model and output k with its rules.
inline std::vector<Model> output_models(const Model& model) {
  std::vector<Model> pieces;
  const Description& whole = model.description();
  for (int o = 0; o < model.outputs(); ++o) {
    int count = model.rules(o);
    System piece(model.inputs(), 1, &count);
    Rule rule;
    for (int r = 0; r < count; ++r)
      if (model.system().read_Rule(rule, r, o) != 1 || piece.write_Rule(rule, r, 0) != 1)
        throw Error(ErrorKind::Evaluation, "the controller's rule " + std::to_string(r) +
                                               " of output " + std::to_string(o) +
                                               " cannot be evaluated");
    Description d;
    d.inputs = whole.inputs;
    d.outputs = {whole.outputs[static_cast<std::size_t>(o)]};
    pieces.emplace_back(std::move(piece), std::move(d), model.conjunction());
  }
  return pieces;
}

}  // namespace tskfuzzy

#endif
