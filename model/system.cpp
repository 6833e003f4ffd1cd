// A TSK model: counts, ranges and the rules of every output.
#include "system.h"

#include <cstddef>
#include <utility>

#include "constants.h"
#include "mex.h"

// Keeps a TSK model as one range per input and output plus one vector of rules per output. size
// builds a fresh model for the sizing constructor and initialize, while copy_from and take_from
// carry the copy and move pairs. The index checks test num_inputs, num_outputs and num_rules
// rather than the vectors, so the counts and the vector lengths have to change together. A bad
// index yields a default, 0 or a null pointer.
System::System() : num_inputs(0), num_outputs(0) {}

// Unlike initialize, this accepts zero counts: (0, 2, rules) gives two outputs whose rules have no
// inputs. rules must hold at least outputs entries.
System::System(int inputs, int outputs, int* rules) : num_inputs(0), num_outputs(0) {
  size(inputs, outputs, rules);
}

System::System(System const& other) : num_inputs(0), num_outputs(0) { copy_from(other); }

System& System::operator=(System const& other) {
  if (this != &other) copy_from(other);
  return *this;
}

System::System(System&& other) noexcept : num_inputs(0), num_outputs(0) { take_from(other); }

System& System::operator=(System&& other) noexcept {
  // Without this test a self-move would empty the model, as take_from ends by clearing its source.
  if (this != &other) take_from(other);
  return *this;
}

System::~System() = default;

void System::take_from(System& other) noexcept {
  num_inputs = other.num_inputs;
  num_outputs = other.num_outputs;
  num_rules = std::move(other.num_rules);
  in_mins = std::move(other.in_mins);
  in_maxs = std::move(other.in_maxs);
  out_mins = std::move(other.out_mins);
  out_maxs = std::move(other.out_maxs);
  rule_sets = std::move(other.rule_sets);
  other.num_inputs = 0;
  other.num_outputs = 0;
  // The standard leaves a moved-from vector valid but with unspecified contents; clearing makes
  // the lengths agree with the zero counts.
  other.num_rules.clear();
  other.in_mins.clear();
  other.in_maxs.clear();
  other.out_mins.clear();
  other.out_maxs.clear();
  other.rule_sets.clear();
}

// Negative counts are taken as 0.
void System::size(int inputs, int outputs, int const* rules) {
  num_inputs = inputs < 0 ? 0 : inputs;
  num_outputs = outputs < 0 ? 0 : outputs;
  // The clamped member is used, not the argument: a negative int would turn into a huge length.
  in_mins.assign(num_inputs, kDefaultRangeMin);
  in_maxs.assign(num_inputs, kDefaultRangeMax);
  out_mins.assign(num_outputs, kDefaultRangeMin);
  out_maxs.assign(num_outputs, kDefaultRangeMax);
  num_rules.assign(num_outputs, 0);
  // Destroys the old rules before the new ones are made, so pointers got earlier from read_Rule
  // end here.
  rule_sets.clear();
  rule_sets.resize(num_outputs);
  for (int o = 0; o < num_outputs; ++o) {
    // With two outputs, rules {3, -1} give num_rules {3, 0}, and the second output gets an empty
    // set.
    num_rules[o] = rules[o] < 0 ? 0 : rules[o];
    rule_sets[o].assign(num_rules[o], Rule(num_inputs));
  }
}

namespace {

// A copy of the rules whose blocks are all made before any of their
// functions, so that they lie side by side as a sized model's do.
std::vector<std::vector<Rule>> laid_out_copy(std::vector<std::vector<Rule>> const& sets) {
  std::vector<std::vector<Rule>> copy(sets.size());
  for (std::size_t o = 0; o < sets.size(); ++o) {
    copy[o].resize(sets[o].size());
    // Each rule is sized by its own n_inputs, since write_Rule stores a rule without comparing its
    // input count with the model's.
    for (std::size_t r = 0; r < sets[o].size(); ++r) copy[o][r].initialize(sets[o][r].n_inputs());
  }
  for (std::size_t o = 0; o < sets.size(); ++o)
    for (std::size_t r = 0; r < sets[o].size(); ++r) copy[o][r] = sets[o][r];
  return copy;
}

}  // namespace

// Everything is copied before anything is replaced, so a failed allocation
// leaves this model as it was.
void System::copy_from(System const& other) {
  std::vector<int> rules_copy = other.num_rules;
  std::vector<double> in_mins_copy = other.in_mins, in_maxs_copy = other.in_maxs;
  std::vector<double> out_mins_copy = other.out_mins, out_maxs_copy = other.out_maxs;
  std::vector<std::vector<Rule>> rule_sets_copy = laid_out_copy(other.rule_sets);
  // From here on only ints are assigned and vectors swapped; the old contents end up in the locals
  // and are freed on return.
  num_inputs = other.num_inputs;
  num_outputs = other.num_outputs;
  num_rules.swap(rules_copy);
  in_mins.swap(in_mins_copy);
  in_maxs.swap(in_maxs_copy);
  out_mins.swap(out_mins_copy);
  out_maxs.swap(out_maxs_copy);
  rule_sets.swap(rule_sets_copy);
}

void System::initialize(int inputs, int outputs, int* rules) {
  // Negative counts are turned away here too, before size could clamp them, and the current model
  // stays as it is.
  if (inputs <= 0 || outputs <= 0) return;
  size(inputs, outputs, rules);
}

int System::output_out_of_range(int fallback) {
  mexPrintf("%s\n", E_OutputExceded);
  return fallback;
}

// The fallback is also a legal range value, so only the printed message tells a bad index from a
// default range.
double System::in_min(int i) const {
  if (i < 0 || i >= num_inputs) {
    mexPrintf("%s\n", E_InputExceded);
    return kDefaultRangeMin;
  }
  return in_mins[i];
}

double System::in_max(int i) const {
  if (i < 0 || i >= num_inputs) {
    mexPrintf("%s\n", E_InputExceded);
    return kDefaultRangeMax;
  }
  return in_maxs[i];
}

double System::out_min(int o) const {
  if (o < 0 || o >= num_outputs) {
    mexPrintf("%s\n", E_OutputExceded);
    return kDefaultRangeMin;
  }
  return out_mins[o];
}

double System::out_max(int o) const {
  if (o < 0 || o >= num_outputs) {
    mexPrintf("%s\n", E_OutputExceded);
    return kDefaultRangeMax;
  }
  return out_maxs[o];
}

// v must point to at least num_inputs values outside in_mins; minimum and maximum are not
// compared.
void System::in_min(double* v) { in_mins.assign(v, v + num_inputs); }
void System::in_max(double* v) { in_maxs.assign(v, v + num_inputs); }
void System::out_min(double* v) { out_mins.assign(v, v + num_outputs); }
void System::out_max(double* v) { out_maxs.assign(v, v + num_outputs); }

int System::read_Rule(Rule& rule, int r, int o) const {
  // o is tested before num_rules[o] is read. On 0 the caller's rule is untouched and, unlike the
  // pointer overload, nothing is printed.
  if (o < 0 || o >= num_outputs || r < 0 || r >= num_rules[o]) return 0;
  rule = rule_sets[o][r];
  return 1;
}

int System::write_Rule(Rule const& rule, int r, int o) {
  if (o < 0 || o >= num_outputs || r < 0 || r >= num_rules[o]) return 0;
  rule_sets[o][r] = rule;
  return 1;
}

Rule* System::rule_out_of_range(int o) const {
  // Called once o or r has failed its check, so a valid o means the rule index was at fault.
  mexPrintf("%s\n", o < 0 || o >= num_outputs ? E_OutputExceded : E_RulesExceded);
  return nullptr;
}

int System::test() const {
  // Without this, a model with no outputs would skip the loop and pass. An output with no rules
  // does pass.
  if (num_outputs == 0 || num_inputs == 0) return 0;
  for (int o = 0; o < num_outputs; ++o)
    for (Rule const& rule : rule_sets[o])
      if (!rule.test()) return 0;
  return 1;
}
