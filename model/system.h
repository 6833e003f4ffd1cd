// A multi-input, multi-output TSK model: ranges and, per output, its rules.
#ifndef TSK_MODEL_SYSTEM_H
#define TSK_MODEL_SYSTEM_H

#include <vector>

#include "rule.h"

class System {
 public:
  System();
  // rules holds one rule count per output.
  System(int inputs, int outputs, int* rules);
  System(System const& other);
  System& operator=(System const& other);
  // Take other's contents without copying them; other is left an empty
  // model, as made by System(). Rule pointers into other now point into this.
  System(System&& other) noexcept;
  System& operator=(System&& other) noexcept;
  ~System();

  // Does nothing when inputs or outputs is 0.
  void initialize(int inputs, int outputs, int* rules);

  int inputs() const { return num_inputs; }
  int outputs() const { return num_outputs; }
  int rules(int o) const {
    if (o < 0 || o >= num_outputs) return output_out_of_range(0);
    return num_rules[o];
  }
  double in_min(int i) const;
  double in_max(int i) const;
  double out_min(int o) const;
  double out_max(int o) const;
  // Each copies one value per input (or output) from v.
  void in_min(double* v);
  void in_max(double* v);
  void out_min(double* v);
  void out_max(double* v);

  // The rule index comes before the output index.
  int read_Rule(Rule& rule, int r, int o) const;
  int write_Rule(Rule const& rule, int r, int o);
  Rule* read_Rule(int r, int o) {
    if (o < 0 || o >= num_outputs || r < 0 || r >= num_rules[o]) return rule_out_of_range(o);
    return &rule_sets[o][r];
  }

  // 1 when the model has inputs and outputs and every rule passes Rule::test.
  int test() const;

  // For loops that have checked o (0 <= o < outputs()); these print nothing.
  // The number of rules of output o, and the rules themselves in order:
  int rule_count(int o) const { return num_rules[o]; }
  Rule const* rules_of(int o) const { return rule_sets[o].data(); }

 private:
  static int output_out_of_range(int fallback);
  Rule* rule_out_of_range(int o) const;
  void size(int inputs, int outputs, int const* rules);
  void copy_from(System const& other);
  void take_from(System& other) noexcept;

  int num_inputs;
  int num_outputs;
  std::vector<int> num_rules;
  std::vector<double> in_mins;
  std::vector<double> out_mins;
  std::vector<double> in_maxs;
  std::vector<double> out_maxs;
  std::vector<std::vector<Rule>> rule_sets;
};

#endif
