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
  for (int i = 0; i < (block ? num_inputs : 0); ++i) {
    if (antecedent[i] != nullptr) antecedent[i]->~Membership();
    antecedent[i] = nullptr;
  }
}

// The functions stay in other's places, which this rule now owns.
void Rule::take_from(Rule& other) noexcept {
  end_functions();
  num_inputs = other.num_inputs;
  block = std::move(other.block);
  tsk = other.tsk;
  places = other.places;
  antecedent = other.antecedent;
  other.num_inputs = 0;
  other.tsk = nullptr;
  other.places = nullptr;
  other.antecedent = nullptr;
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
  for (int index = 0; index < other.coefficient_count(); ++index) tsk[index] = other.tsk[index];
}

namespace {

// The block is an array of doubles: the functions and pointers that follow
// the coefficients start at a multiple of a double, which is aligned for them.
static_assert(alignof(FunctionPlace) <= alignof(double), "a place's alignment");
static_assert(alignof(Membership*) <= alignof(double), "a pointer's alignment");

// The doubles that hold count objects of the given size, rounded up.
std::size_t doubles_for(std::size_t count, std::size_t size) {
  return (count * size + sizeof(double) - 1) / sizeof(double);
}

// Where the functions and the pointers start in a block for n inputs, and
// its whole size, in doubles.
struct BlockLayout {
  explicit BlockLayout(int n)
      : function_at(static_cast<std::size_t>(n) + 1),
        pointer_at(function_at + doubles_for(static_cast<std::size_t>(n), sizeof(FunctionPlace))),
        size(pointer_at + doubles_for(static_cast<std::size_t>(n), sizeof(Membership*))) {}
  std::size_t function_at, pointer_at, size;
};

}  // namespace

std::size_t Rule::data_bytes(int n) { return BlockLayout(n).size * sizeof(double); }

void Rule::lay_out(int n) {
  end_functions();
  if (!block || n != num_inputs) {
    BlockLayout const layout(n);
    block.reset(new double[layout.size]);
    num_inputs = n;
    tsk = block.get();
    places = reinterpret_cast<FunctionPlace*>(block.get() + layout.function_at);
    antecedent = reinterpret_cast<Membership**>(block.get() + layout.pointer_at);
    for (int i = 0; i < n; ++i) new (&antecedent[i]) Membership*(nullptr);
  }
  for (int index = 0; index <= n; ++index) tsk[index] = 0.0;
}

// A negative count is taken as 0 inputs.
void Rule::initialize(int n) { lay_out(n < 0 ? 0 : n); }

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
    Membership const* mf = antecedent[i];
    if (!mf || !mf->test()) return 0;
  }
  return 1;
}
