// Walks over a model's rules, shared by the operations of utilities.h.
#ifndef TSK_ALGORITHMS_MODEL_WALK_H
#define TSK_ALGORITHMS_MODEL_WALK_H

#include "../model/system.h"

// Calls visit(rule) on every rule of the model, output by output and, within
// an output, rule by rule; stops at the first visit that returns false, and
// then returns false.
template <typename Visit>
bool every_rule(System& model, Visit&& visit) {
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      if (!visit(*model.read_Rule(r, o))) return false;
  return true;
}

// Every rule can be evaluated over the model's inputs: no empty slot.
inline bool evaluable(System const& model) {
  int const n = model.inputs();
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rule_count(o); ++r) {
      Rule const& rule = model.rules_of(o)[r];
      if (rule.n_inputs() < n) return false;
      for (int k = 0; k < n; ++k)
        if (rule.function(k) == nullptr) return false;
    }
  return true;
}

// Rule r of output o, or null (without a printed line) for an invalid index.
inline Rule* find_rule(System& model, int o, int r) {
  if (o < 0 || o >= model.outputs() || r < 0 || r >= model.rules(o)) return nullptr;
  return model.read_Rule(r, o);
}

#endif
