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
  // empty slot or (with a printed line) an index out of range.
  Membership* read_function(int i) {
    if (i < 0 || i >= num_inputs) return function_out_of_range();
    return antecedent[i];
  }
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
  Membership const* function(int i) const { return antecedent[i]; }
  // The n_inputs() + 1 coefficients, tsk[0] first:
  double const* coefficients() const { return tsk; }
  // The one block that holds all of the above, for a walk that fetches the
  // rules ahead of their use (null for a rule without a block), and the size
  // in bytes of the block of a rule of n inputs.
  void const* data() const { return block.get(); }
  static std::size_t data_bytes(int n);

 private:
  void copy_from(Rule const& other);
  void take_from(Rule& other) noexcept;
  void end_functions() noexcept;
  static Membership* function_out_of_range();
  static double coefficient_out_of_range();

  // The number of coefficients: n_inputs() + 1, or 0 for a rule without
  // a block (made by Rule() or moved from).
  int coefficient_count() const { return block ? num_inputs + 1 : 0; }
  // Gives the rule a block for n inputs, or keeps the one it has when it is
  // already of that size, so that a model's rules stay where they were laid
  // out; the slots are empty and the coefficients 0.0.
  void lay_out(int n);

  // The declared fields, in their order: tsk[0] is the constant term;
  // antecedent[i] is the function in place i, null for an empty slot. Both
  // are null for a rule without a block.
  int num_inputs;
  double* tsk = nullptr;
  Membership** antecedent = nullptr;
  // One allocation, the block, holds all of the rule's data side by side, so
  // that a walk over a model's rules reads one block per rule: the n + 1
  // coefficients, then the places of the n functions, then the n function
  // pointers.
  FunctionPlace* places = nullptr;
  std::unique_ptr<double[]> block;
};

#endif
