// What the simulation and the equilibria share: the check of a controller,
// and a model's outputs one by one, for a controller with more outputs than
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

// "1 input", "2 inputs".
inline std::string count_of(long long n, const char* what) {
  return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Refuses a controller that cannot close the loop of a plant of states
// states and externals external inputs: it reads the states and gives the
// external inputs.
inline void check_controller(const Model& controller, int states, int externals) {
  if (controller.inputs() != states || controller.outputs() != externals)
    throw Error(ErrorKind::Evaluation,
                "the controller does not fit the plant: it must have " + count_of(states, "input") +
                    " (the plant's states) and " + count_of(externals, "output") +
                    " (the plant's external inputs), not " + std::to_string(controller.inputs()) +
                    " and " + std::to_string(controller.outputs()));
}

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
