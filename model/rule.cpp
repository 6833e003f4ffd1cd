// One TSK rule: an owned membership function per input and its coefficients.
#include "rule.h"

#include <utility>

#include "mex.h"

Rule::Rule() : num_inputs(0) {}

Rule::Rule(int n) : num_inputs(0) { initialize(n); }

Rule::Rule(Rule const& other) : num_inputs(0) { copy_from(other); }

Rule& Rule::operator=(Rule const& other) {
  if (this != &other) copy_from(other);
  return *this;
}

Rule::Rule(Rule&& other) noexcept : num_inputs(0) { take_from(other); }

Rule& Rule::operator=(Rule&& other) noexcept {
  if (this != &other) take_from(other);
  return *this;
}

Rule::~Rule() { end_functions(); }

// Ends the life of every function in the slots, which stay empty.
void Rule::end_functions() noexcept {
  for (Membership*& mf : antecedent) {
    if (mf != nullptr) mf->~Membership();
    mf = nullptr;
  }
}

// The functions stay in other's places, which this rule now owns.
void Rule::take_from(Rule& other) noexcept {
  end_functions();
  num_inputs = other.num_inputs;
  tsk = std::move(other.tsk);
  antecedent = std::move(other.antecedent);
  places = std::move(other.places);
  other.num_inputs = 0;
  other.tsk.clear();
  other.antecedent.clear();
}

// An empty slot of other stays empty in the copy.
void Rule::copy_from(Rule const& other) {
  initialize(other.n_inputs());
  for (int i = 0; i < num_inputs; ++i) {
    Membership const* source = other.antecedent[i];
    if (!source) continue;
    antecedent[i] = construct_function(source->type(), &places[i]);
    if (antecedent[i]) *antecedent[i] = *source;
  }
  for (int index = 0; index <= num_inputs && index < static_cast<int>(other.tsk.size()); ++index)
    tsk[index] = other.read_TSK(index);
}

// A negative count is taken as 0 inputs.
void Rule::initialize(int n) {
  if (n < 0) n = 0;
  end_functions();
  num_inputs = n;
  tsk.assign(static_cast<size_t>(n) + 1, 0.0);
  antecedent.assign(static_cast<size_t>(n), nullptr);
  places.reset(new FunctionPlace[static_cast<size_t>(n)]);
}

int Rule::change_function(TYPE_MF t, int i) {
  if (i < 0 || i >= num_inputs) return 0;
  if (static_cast<int>(t) < 0 || t >= MF_TYPE_COUNT)
    return 0;  // an unknown type leaves the slot as it was
  if (antecedent[i] != nullptr) antecedent[i]->~Membership();
  antecedent[i] = construct_function(t, &places[i]);
  return 1;
}

int Rule::write_function(Membership const& mf, int i) {
  if (i < 0 || i >= num_inputs || !antecedent[i]) return 0;
  *antecedent[i] = mf;
  return 1;
}

int Rule::read_function(Membership& mf, int i) const {
  if (i < 0 || i >= num_inputs || !antecedent[i]) return 0;
  mf = *antecedent[i];
  return 1;
}

Membership* Rule::function_out_of_range() {
  mexPrintf("%s\n", E_ArrayExceded);
  return nullptr;
}

// A rule made by Rule() has no coefficient array yet: every index is out of range.
int Rule::write_TSK(double value, int index) {
  if (index < 0 || index >= static_cast<int>(tsk.size())) return 0;
  tsk[index] = value;
  return 1;
}

double Rule::coefficient_out_of_range() {
  mexPrintf("%s\n", E_ArrayExceded);
  return 0.0;
}

int Rule::test() const {
  if (antecedent.empty() || num_inputs == 0) return 0;
  for (int i = 0; i < num_inputs; ++i) {
    Membership const* mf = antecedent[i];
    if (!mf || !mf->test()) return 0;
  }
  return 1;
}
