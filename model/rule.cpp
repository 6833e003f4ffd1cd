// One TSK rule: an owned membership function per input and its coefficients.
#include "rule.h"

#include <cstddef>
#include <new>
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
  for (int i = 0; i < (antecedent ? num_inputs : 0); ++i) {
    if (antecedent[i] != nullptr) antecedent[i]->~Membership();
    antecedent[i] = nullptr;
  }
}

// The functions stay in other's places, which this rule now owns.
void Rule::take_from(Rule& other) noexcept {
  end_functions();
  num_inputs = other.num_inputs;
  block = std::move(other.block);
  functions = std::move(other.functions);
  tsk = other.tsk;
  antecedent = other.antecedent;
  other.num_inputs = 0;
  other.tsk = nullptr;
  other.antecedent = nullptr;
}

// An empty slot of other stays empty in the copy. The walks' copy is made
// from the functions, which other's own copy may be behind.
void Rule::copy_from(Rule const& other) {
  initialize(other.n_inputs());
  for (int i = 0; i < num_inputs; ++i) {
    Membership const* source = other.function(i);
    if (!source) continue;
    FunctionPlace* place = place_of(i);
    antecedent[i] = construct_function(source->type(), place);
    if (antecedent[i]) *antecedent[i] = *source;
    copy_slot(i);
  }
  for (int index = 0; index < other.coefficient_count(); ++index) tsk[index] = other.tsk[index];
}

namespace {

// The second allocation is an array of doubles: the places of the functions,
// then the slots, which start at a multiple of a double and so are aligned.
static_assert(alignof(FunctionPlace) <= alignof(double), "a place's alignment");
static_assert(alignof(Membership*) <= alignof(double), "a pointer's alignment");

// The doubles that hold count objects of the given size, rounded up.
std::size_t doubles_for(std::size_t count, std::size_t size) {
  return (count * size + sizeof(double) - 1) / sizeof(double);
}

}  // namespace

FunctionPlace* Rule::place_of(int i) {
  std::size_t const n = static_cast<std::size_t>(num_inputs);
  std::size_t const slots_at = doubles_for(n, sizeof(FunctionPlace));
  if (!antecedent) {
    functions.reset(new double[slots_at + doubles_for(n, sizeof(Membership*))]);
    antecedent = reinterpret_cast<Membership**>(functions.get() + slots_at);
    for (std::size_t k = 0; k < n; ++k) new (&antecedent[k]) Membership*(nullptr);
  }
  return reinterpret_cast<FunctionPlace*>(functions.get()) + i;
}

void Rule::copy_slot(int i) {
  Membership const* mf = function(i);
  double* const copied =
      tsk + parameters_at(num_inputs) + static_cast<std::size_t>(i) * kCopiedParams;
  unsigned char* const types = types_copied();
  for (int k = 0; k < kCopiedParams; ++k) copied[k] = 0.0;
  if (mf == nullptr) {
    types[i] = kEmptySlot;
    return;
  }
  types[i] = static_cast<unsigned char>(mf->type());
  if (mf->n_param() > kCopiedParams) types[i] |= kOwnParameters;
  int const count = mf->n_param() < kCopiedParams ? mf->n_param() : kCopiedParams;
  for (int k = 0; k < count; ++k) copied[k] = mf->parameters()[k];
}

void Rule::lay_out(int n) {
  end_functions();
  if (!block || n != num_inputs) {
    block.reset(new double[parameters_at(n) + static_cast<std::size_t>(n) * kCopiedParams]);
    functions.reset();
    num_inputs = n;
    tsk = block.get();
    antecedent = nullptr;
  }
  for (int index = 0; index <= n; ++index) tsk[index] = 0.0;
  for (int i = 0; i < n; ++i) copy_slot(i);
  types_copied()[n] = kCopyCurrent;
}

// A negative count is taken as 0 inputs.
void Rule::initialize(int n) { lay_out(n < 0 ? 0 : n); }

int Rule::change_function(TYPE_MF t, int i) {
  if (i < 0 || i >= num_inputs) return 0;
  if (static_cast<int>(t) < 0 || t >= MF_TYPE_COUNT)
    return 0;  // an unknown type leaves the slot as it was
  FunctionPlace* place = place_of(i);
  if (antecedent[i] != nullptr) antecedent[i]->~Membership();
  antecedent[i] = construct_function(t, place);
  copy_slot(i);
  return 1;
}

int Rule::write_function(Membership const& mf, int i) {
  if (i < 0 || i >= num_inputs || !function(i)) return 0;
  *antecedent[i] = mf;
  copy_slot(i);
  return 1;
}

Membership* Rule::read_function(int i) {
  if (i < 0 || i >= num_inputs) return function_out_of_range();
  if (!function(i)) return nullptr;
  types_copied()[num_inputs] = 0;
  return antecedent[i];
}

int Rule::edit_function(int i, int index, double value) {
  if (i < 0 || i >= num_inputs || !function(i)) return 0;
  if (!antecedent[i]->edit(index, value)) return 0;
  copy_slot(i);
  return 1;
}

int Rule::read_function(Membership& mf, int i) const {
  if (i < 0 || i >= num_inputs || !function(i)) return 0;
  mf = *antecedent[i];
  return 1;
}

Membership* Rule::function_out_of_range() {
  mexPrintf("%s\n", E_ArrayExceded);
  return nullptr;
}

// A rule made by Rule() has no coefficient array yet: every index is out of range.
int Rule::write_TSK(double value, int index) {
  if (index < 0 || index >= coefficient_count()) return 0;
  tsk[index] = value;
  return 1;
}

double Rule::coefficient_out_of_range() {
  mexPrintf("%s\n", E_ArrayExceded);
  return 0.0;
}

int Rule::test() const {
  if (!block || num_inputs == 0) return 0;
  for (int i = 0; i < num_inputs; ++i) {
    Membership const* mf = function(i);
    if (!mf || !mf->test()) return 0;
  }
  return 1;
}
