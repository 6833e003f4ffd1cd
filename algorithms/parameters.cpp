// The model's adjustable numbers as flat vectors: antecedent parameters and
// consequent coefficients, for the whole model or for one rule.
#include "model_walk.h"
#include "utilities.h"

namespace {

// An empty slot counts as no parameters here, whereas reading or writing the same rule fails at
// it.
int antecedent_count(Rule const& rule, int n_in) {
  int count = 0;
  for (int k = 0; k < n_in; ++k) {
    Membership const* mf = rule.read_function(k);
    if (mf != nullptr) count += mf->n_param();
  }
  return count;
}

// Copies the rule's parameters to values[pos...]; false at an empty slot.
bool read_antecedents(Rule const& rule, int n_in, double* values, int& pos) {
  // pos runs on from rule to rule, so the vector's layout is the walk's order: output, rule,
  // input, parameter. The writer below uses the same order, so a vector read from a model fits
  // back into it.
  for (int k = 0; k < n_in; ++k) {
    Membership const* mf = rule.read_function(k);
    if (mf == nullptr || !mf->test()) return false;
    for (int p = 0; p < mf->n_param(); ++p) values[pos++] = mf->read(p);
  }
  return true;
}

bool write_antecedents(Rule& rule, int n_in, double const* values, int& pos) {
  for (int k = 0; k < n_in; ++k) {
    Membership const* mf = static_cast<Rule const&>(rule).read_function(k);
    if (mf == nullptr) return false;
    // The function is tested only once all its parameters are in place, so the new set is judged
    // as a whole and not mixed with old values. On false, what was written so far stays.
    for (int p = 0; p < mf->n_param(); ++p) rule.edit_function(k, p, values[pos++]);
    if (!mf->test()) return false;
  }
  return true;
}

void read_consequents(Rule const& rule, int n_in, double* values, int& pos) {
  // One coefficient more than the inputs: position 0 is the constant and position k + 1 belongs to
  // input k.
  for (int p = 0; p <= n_in; ++p) values[pos++] = rule.read_TSK(p);
}

void write_consequents(Rule& rule, int n_in, double const* values, int& pos) {
  for (int p = 0; p <= n_in; ++p) rule.write_TSK(values[pos++], p);
}

}  // namespace

int NumbersOfAntecedentsData(System& model) {
  int count = 0;
  // The visitor returns true each time, so the walk reaches the last rule.
  every_rule(model, [&](Rule& rule) {
    count += antecedent_count(rule, model.inputs());
    return true;
  });
  return count;
}

int NumbersOfAntecedentsData(System& model, int o, int r) {
  Rule* rule = find_rule(model, o, r);
  return rule == nullptr ? 0 : antecedent_count(*rule, model.inputs());
}

int NumbersOfConsequentsData(System& model) {
  int count = 0;
  // With 2 inputs and outputs of 3 and 4 rules this gives 3 * 3 + 4 * 3 = 21.
  for (int o = 0; o < model.outputs(); ++o) count += model.rules(o) * (model.inputs() + 1);
  return count;
}

int NumbersOfConsequentsData(System& model, int o, int r) {
  return find_rule(model, o, r) == nullptr ? 0 : model.inputs() + 1;
}

// values needs room for NumbersOfAntecedentsData(model) numbers. On a 0 return, the parameters
// ahead of the failing slot may already have been copied.
int getAntecedents(System& model, double* values) {
  int const count = NumbersOfAntecedentsData(model);
  int pos = 0;
  bool const read = every_rule(
      model, [&](Rule& rule) { return read_antecedents(rule, model.inputs(), values, pos); });
  return read ? count : 0;
}

int getAntecedents(System& model, double* values, int o, int r) {
  Rule* rule = find_rule(model, o, r);
  if (rule == nullptr) return 0;
  int const count = antecedent_count(*rule, model.inputs());
  int pos = 0;
  if (!read_antecedents(*rule, model.inputs(), values, pos)) return 0;
  return count;
}

// The model is tested before the first write, so one that fails is left unchanged. A failure later
// in the walk stops it there, with the earlier rules already holding their new values.
int setAntecedents(System& model, double const* values) {
  if (!model.test()) return 0;
  int pos = 0;
  bool const written = every_rule(
      model, [&](Rule& rule) { return write_antecedents(rule, model.inputs(), values, pos); });
  return written ? 1 : 0;
}

// values starts at this rule's own first parameter, not at its place in the whole model's vector.
int setAntecedents(System& model, double const* values, int o, int r) {
  if (!model.test()) return 0;
  Rule* rule = find_rule(model, o, r);
  if (rule == nullptr) return 0;
  int pos = 0;
  return write_antecedents(*rule, model.inputs(), values, pos) ? 1 : 0;
}

int getConsequents(System& model, double* values) {
  int pos = 0;
  every_rule(model, [&](Rule& rule) {
    read_consequents(rule, model.inputs(), values, pos);
    return true;
  });
  // Equals pos after the walk, as each rule adds inputs + 1 numbers.
  return NumbersOfConsequentsData(model);
}

int getConsequents(System& model, double* values, int o, int r) {
  Rule* rule = find_rule(model, o, r);
  if (rule == nullptr) return 0;
  int pos = 0;
  read_consequents(*rule, model.inputs(), values, pos);
  return model.inputs() + 1;
}

// Coefficients are not tested after writing, unlike antecedent parameters, so once the model
// passes its test the result is 1.
int setConsequents(System& model, double const* values) {
  if (!model.test()) return 0;
  int pos = 0;
  every_rule(model, [&](Rule& rule) {
    write_consequents(rule, model.inputs(), values, pos);
    return true;
  });
  return 1;
}

int setConsequents(System& model, double const* values, int o, int r) {
  if (!model.test()) return 0;
  Rule* rule = find_rule(model, o, r);
  if (rule == nullptr) return 0;
  int pos = 0;
  write_consequents(*rule, model.inputs(), values, pos);
  return 1;
}
