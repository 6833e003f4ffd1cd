// One first-order TSK rule: a membership function per input and a linear consequent.
#ifndef TSK_MODEL_RULE_H
#define TSK_MODEL_RULE_H

#include <cstddef>
#include <memory>

#include "function_place.h"
#include "membership.h"

class Rule {
 public:
  Rule();
  explicit Rule(int n);
  Rule(Rule const& other);
  Rule& operator=(Rule const& other);
  // Take other's functions and coefficients; other is left as made by Rule().
  Rule(Rule&& other) noexcept;
  Rule& operator=(Rule&& other) noexcept;
  ~Rule();

  // n inputs, n+1 coefficients (all 0.0) and n empty function slots.
  void initialize(int n);

  int n_inputs() const { return num_inputs; }
  int change_function(TYPE_MF t, int i);
  int write_function(Membership const& mf, int i);
  int read_function(Membership& mf, int i) const;
  // The function in slot i itself, still owned by the rule; null for an
  // empty slot or (with a printed line) an index out of range. A function
  // given away may change through the pointer at any time later, so from
  // then on the walks read the rule's functions themselves (see copy()).
  Membership* read_function(int i);
  Membership const* read_function(int i) const {
    if (i < 0 || i >= num_inputs) return function_out_of_range();
    return function(i);
  }
  // As read_function(i)->edit(index, value) for a function in slot i, and
  // the walks' copy follows: 1 when stored; 0 for an index out of range or
  // an empty slot, nothing stored and nothing printed.
  int edit_function(int i, int index, double value);
  // tsk[0] is the constant term, tsk[i+1] the coefficient of input i.
  int write_TSK(double value, int index);
  double read_TSK(int index) const {
    if (index < 0 || index >= coefficient_count()) return coefficient_out_of_range();
    return tsk[index];
  }
  // 1 when the rule has at least one input and every slot holds a function.
  int test() const;

  // For loops that have checked their indices; these print nothing. The
  // function in slot i (0 <= i < n_inputs()), null for an empty slot:
  Membership const* function(int i) const { return antecedent ? antecedent[i] : nullptr; }
  // The n_inputs() + 1 coefficients, tsk[0] first:
  double const* coefficients() const { return tsk; }
  // The block that holds the coefficients and the copy below, for a walk
  // that fetches the rules ahead of their use (null for a rule without a
  // block).
  void const* data() const { return block.get(); }

  // What an evaluation walk reads of the functions, laid out in the block
  // right after the coefficients so that a walk over many rules touches a
  // few cache lines of each instead of its whole function objects: the type
  // of each slot (kEmptySlot for an empty one; with kOwnParameters added for
  // a shape of more than kCopiedParams parameters, which the walk reads from
  // the function) and the first kCopiedParams parameters.
  // Every change made through the rule keeps the copy in step; once
  // read_function(i) has given a function away, the copy is no longer
  // current, until the rule is laid out or assigned again.
  static constexpr int kCopiedParams = 3;
  static constexpr unsigned char kEmptySlot = 0xFF;
  static constexpr unsigned char kOwnParameters = 0x80;
  // The n_inputs() slots' types, and their kCopiedParams parameters each;
  // nulls when the copy is not current.
  struct Copy {
    unsigned char const* types = nullptr;
    double const* parameters = nullptr;
  };
  Copy copy() const { return copy_of_inputs(num_inputs); }
  // As copy(), for a walk that knows the rule to have n inputs (n equal to
  // n_inputs()), and so finds the copy at offsets it can fold into constants.
  Copy copy_of_inputs(int n) const {
    if (!block) return {};
    unsigned char const* types = reinterpret_cast<unsigned char const*>(tsk + types_at(n));
    if (types[n] != kCopyCurrent) return {};
    return {types, tsk + parameters_at(n)};
  }
  // The bytes from data() to the end of the copy, for a rule of n inputs.
  static std::size_t copy_bytes(int n) {
    return (parameters_at(n) + static_cast<std::size_t>(n) * kCopiedParams) * sizeof(double);
  }

 private:
  void copy_from(Rule const& other);
  void take_from(Rule& other) noexcept;
  void end_functions() noexcept;
  static Membership* function_out_of_range();
  static double coefficient_out_of_range();

  // The number of coefficients: n_inputs() + 1, or 0 for a rule without
  // a block (made by Rule() or moved from).
  int coefficient_count() const { return block ? num_inputs + 1 : 0; }
  // Where the copied types and the copied parameters start in the block of a
  // rule of n inputs, in doubles: after the n + 1 coefficients, and after the
  // n + 1 bytes of the types.
  static std::size_t types_at(int n) { return static_cast<std::size_t>(n) + 1; }
  static std::size_t parameters_at(int n) {
    return types_at(n) + (static_cast<std::size_t>(n) + 1 + sizeof(double) - 1) / sizeof(double);
  }
  unsigned char* types_copied() {
    return reinterpret_cast<unsigned char*>(tsk + types_at(num_inputs));
  }
  // Gives the rule a block for n inputs, or keeps the one it has when it is
  // already of that size, so that a model's rules stay where they were laid
  // out; the slots are empty and the coefficients 0.0.
  void lay_out(int n);
  // The place of the function in slot i, with the places and the slots of
  // all inputs made on the first call after the rule is laid out for a new
  // size.
  FunctionPlace* place_of(int i);
  // Brings the copy of slot i in step with its function.
  void copy_slot(int i);
  static constexpr unsigned char kCopyCurrent = 1;

  // The declared fields, in their order: tsk[0] is the constant term;
  // antecedent[i] is the function in place i, null for an empty slot, and
  // antecedent itself is null while no function has been set (every slot
  // empty). Both are null for a rule without a block.
  int num_inputs;
  double* tsk = nullptr;
  Membership** antecedent = nullptr;
  // The block holds what a walk reads, side by side: the n + 1 coefficients
  // (tsk), the n + 1 bytes of the copied types (the last one kCopyCurrent
  // while the copy is current) and the n times kCopiedParams copied
  // parameters. The functions sit in a second allocation, with the slots,
  // made when the first function is set: a model sized before its functions
  // are set (as every reader does) has its rules' blocks side by side, and a
  // walk over them reads memory in order, about as many bytes per rule as
  // the rule's numbers take.
  std::unique_ptr<double[]> block;
  std::unique_ptr<double[]> functions;
};

#endif
