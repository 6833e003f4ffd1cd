/*
 * Checks how Rule keeps one slot per input for a membership function and a row of coefficients
 * that is one longer. The tests fill slots with change_function and then look at the result
 * through read_function, read_TSK and test. Host output caught between begin_capture and
 * end_capture tells a silent refusal from a reported one. The later tests set copying against
 * moving: a copy must hold equal values in objects of its own, while a move must pass on the same
 * objects.
 */
#include "model/rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "mex_host.h"

namespace {

// Gives coefficient j the value 0.5 + j, so n = 2 yields 0.5, 1.5 and 2.5, which the copy and move
// tests look for. The second loop includes n because the constant term takes one more place. The
// checks are EXPECT, as an ASSERT cannot be used in a function that returns a value.
Rule complete_rule(int n, TYPE_MF type) {
  Rule rule(n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(rule.change_function(type, i), 1);
  for (int j = 0; j <= n; ++j) rule.write_TSK(0.5 + j, j);
  return rule;
}

TEST(Rule, StartsWithEmptySlotsAndZeroCoefficients) {
  Rule rule(3);
  EXPECT_EQ(rule.n_inputs(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rule.read_function(i), nullptr);
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(rule.read_TSK(j), 0.0);
  EXPECT_EQ(rule.test(), 0);
}

TEST(Rule, IsCompleteOnceEverySlotHoldsAFunction) {
  Rule rule(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rule.change_function(GAUSSMF, i), 1);
  EXPECT_EQ(rule.test(), 1);
  EXPECT_EQ(rule.read_function(0)->read(0), 0.5);
  // NOMF still counts as a function: the slot holds an object of that type, not null, so the rule
  // stays complete.
  EXPECT_EQ(rule.change_function(NOMF, 1), 1);
  EXPECT_EQ(rule.test(), 1);
  EXPECT_EQ(rule.read_function(1)->type(), NOMF);
}

TEST(Rule, EditFunctionStoresAParameterOrRefusesWithoutAWord) {
  Rule rule(3);
  // ASSERT stops the test here, because the slots are dereferenced below and an empty one would
  // crash the run.
  ASSERT_EQ(rule.change_function(TRIMF, 0), 1);
  ASSERT_EQ(rule.change_function(GAUSSMF, 2), 1);
  mexhost::begin_capture();
  EXPECT_EQ(rule.edit_function(0, 2, 4.5), 1);
  EXPECT_EQ(rule.edit_function(1, 0, 1.0), 0);   // empty slot
  EXPECT_EQ(rule.edit_function(3, 0, 1.0), 0);   // no such input
  EXPECT_EQ(rule.edit_function(-1, 0, 1.0), 0);  // no such input
  // The bound comes from the function in the slot: index 2 was accepted for the triangle in slot 0
  // but is past the end for a Gaussian.
  EXPECT_EQ(rule.edit_function(2, 2, 1.0), 0);   // a Gaussian has 2 parameters
  EXPECT_EQ(rule.edit_function(2, -1, 1.0), 0);
  EXPECT_EQ(mexhost::end_capture(), "");
  EXPECT_EQ(rule.read_function(0)->read(2), 4.5);
  EXPECT_EQ(rule.read_function(2)->read(0), 0.5);  // the defaults stay
  EXPECT_EQ(rule.read_function(2)->read(1), 0.3);
  EXPECT_EQ(rule.read_function(1), nullptr);
}

TEST(Rule, ChangeFunctionRefusesBadIndicesAndUnknownTypes) {
  Rule rule = complete_rule(3, TRIMF);
  Membership* before = rule.read_function(0);
  mexhost::begin_capture();
  EXPECT_EQ(rule.change_function(GAUSSMF, 3), 0);
  EXPECT_EQ(rule.change_function(GAUSSMF, -1), 0);
  EXPECT_EQ(rule.change_function(static_cast<TYPE_MF>(14), 0), 0);
  EXPECT_EQ(rule.change_function(static_cast<TYPE_MF>(-1), 0), 0);
  EXPECT_EQ(mexhost::end_capture(), "");
  // The address alone would not prove that nothing changed, since a new function could be built in
  // the same place, so the type is compared too.
  EXPECT_EQ(rule.read_function(0), before);
  EXPECT_EQ(rule.read_function(0)->type(), TRIMF);
  EXPECT_EQ(rule.test(), 1);
}

TEST(Rule, CoefficientBoundsIncludeTheLastInput) {
  Rule rule(3);
  // With 3 inputs, index 3 is a valid coefficient but not a valid slot: coefficients run from 0 to
  // 3, functions from 0 to 2.
  EXPECT_EQ(rule.write_TSK(2.5, 3), 1);
  EXPECT_EQ(rule.read_TSK(3), 2.5);
  mexhost::begin_capture();
  EXPECT_EQ(rule.write_TSK(1.0, 4), 0);
  EXPECT_EQ(rule.write_TSK(1.0, -1), 0);
  EXPECT_EQ(mexhost::end_capture(), "");
  // Unlike the refused writes above, a read out of range prints one line per call and returns a
  // fallback, 0.0 or null.
  mexhost::begin_capture();
  EXPECT_EQ(rule.read_TSK(4), 0.0);
  EXPECT_EQ(rule.read_function(3), nullptr);
  EXPECT_EQ(mexhost::end_capture(), "Array limit exceded.\nArray limit exceded.\n");
}

TEST(Rule, WithoutInputsKeepsAConstantTerm) {
  Rule rule(0);
  // There is no slot left to fill, yet a rule without inputs counts as incomplete.
  EXPECT_EQ(rule.test(), 0);
  EXPECT_EQ(rule.write_TSK(4.0, 0), 1);
  EXPECT_EQ(rule.read_TSK(0), 4.0);
}

TEST(Rule, DefaultConstructedHasNoCoefficientToTouch) {
  Rule rule;
  EXPECT_EQ(rule.n_inputs(), 0);
  EXPECT_EQ(rule.test(), 0);
  // n_inputs is 0 here as it is for Rule(0), but that rule accepts a coefficient at index 0 and
  // this one refuses it.
  EXPECT_EQ(rule.write_TSK(1.0, 0), 0);
  mexhost::begin_capture();
  EXPECT_EQ(rule.read_TSK(0), 0.0);
  EXPECT_EQ(mexhost::end_capture(), "Array limit exceded.\n");
}

TEST(Rule, WriteAndReadFunctionCopyParametersIntoTheSlotObject) {
  Rule rule(2);
  Trimf source(1, 2, 3);
  // write_function does not create a function; change_function must have put one into the slot
  // first.
  EXPECT_EQ(rule.write_function(source, 0), 0);  // empty slot
  rule.change_function(TRIMF, 0);
  EXPECT_EQ(rule.write_function(source, 0), 1);
  EXPECT_EQ(rule.write_function(source, 2), 0);
  Membership* slot = rule.read_function(0);
  EXPECT_EQ(slot->read(2), 3.0);
  // The slot keeps 3 after the source changes to 9, so it holds values of its own.
  source.edit(2, 9);
  EXPECT_EQ(slot->read(2), 3.0);

  Trimf out(0, 0, 0);
  EXPECT_EQ(rule.read_function(out, 0), 1);
  EXPECT_EQ(out.read(1), 2.0);
  EXPECT_EQ(rule.read_function(out, 1), 0);  // empty slot
  EXPECT_EQ(rule.read_function(out, 5), 0);
}

TEST(Rule, CopiesAreDeepAndTakeTheSourceShape) {
  Rule source = complete_rule(2, TRIMF);
  // One parameter leaves its default, so that a true copy can be told from a freshly made
  // triangle. The target starts with more inputs and another type, so the assignment has to shrink
  // it and replace its functions.
  source.read_function(1)->edit(0, -1.0);
  Rule target = complete_rule(4, GAUSSMF);
  target = source;
  EXPECT_EQ(target.n_inputs(), 2);
  EXPECT_EQ(target.test(), 1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(target.read_function(i)->type(), TRIMF);
  EXPECT_EQ(target.read_function(1)->read(0), -1.0);
  for (int j = 0; j <= 2; ++j) EXPECT_EQ(target.read_TSK(j), 0.5 + j);
  EXPECT_EQ(target.read_function(1)->eval(0.5), source.read_function(1)->eval(0.5));

  target.read_function(0)->edit(1, 0.75);
  target.write_TSK(-7, 0);
  EXPECT_EQ(source.read_function(0)->read(1), 0.5);
  EXPECT_EQ(source.read_TSK(0), 0.5);

  Rule copy(source);
  copy.read_function(0)->edit(0, 0.1);
  EXPECT_EQ(source.read_function(0)->read(0), 0.0);

  // An assignment that cleared its target before reading the source would lose the edited -1.0
  // here.
  Rule& self = source;
  source = self;
  EXPECT_EQ(source.test(), 1);
  EXPECT_EQ(source.read_function(1)->read(0), -1.0);
}

// A copy into a rule of as many inputs reuses its room: every slot and
// coefficient is the source's after it, empty slots included both ways.
TEST(Rule, CopyingOverARuleOfAsManyInputsReplacesEverySlot) {
  Rule target(3);
  target.change_function(TRAP2MF, 0);
  // The values 1 to 8 make leftovers visible: index 2 holds 3.0 before the assignment and must
  // hold 4.0 after it, with only 3 parameters left.
  for (int k = 0; k < 8; ++k) target.read_function(0)->edit(k, k + 1.0);
  target.change_function(GAUSSMF, 2);
  for (int j = 0; j <= 3; ++j) target.write_TSK(9.0, j);
  Rule source(3);
  source.change_function(TRIMF, 0);
  source.read_function(0)->edit(2, 4.0);
  source.change_function(BELLMF, 1);
  for (int j = 0; j <= 3; ++j) source.write_TSK(j + 1.0, j);

  target = source;
  ASSERT_EQ(target.n_inputs(), 3);
  EXPECT_EQ(target.read_function(0)->type(), TRIMF);
  EXPECT_EQ(target.read_function(0)->n_param(), 3);
  EXPECT_EQ(target.read_function(0)->read(2), 4.0);
  EXPECT_EQ(target.read_function(1)->type(), BELLMF);
  EXPECT_EQ(target.read_function(1)->read(0), source.read_function(1)->read(0));
  EXPECT_EQ(target.read_function(2), nullptr);
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(target.read_TSK(j), j + 1.0);
  EXPECT_NE(target.read_function(0), source.read_function(0));

  // The count is the same as before, yet initialize must still empty the slots and zero the
  // coefficients.
  target.initialize(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target.read_function(i), nullptr);
  for (int j = 0; j <= 3; ++j) EXPECT_EQ(target.read_TSK(j), 0.0);
  Rule const none;
  target = none;  // as a rule without inputs: one constant term
  EXPECT_EQ(target.n_inputs(), 0);
  // The source itself would refuse this write, having no coefficient, so the assigned rule is not
  // an exact image of a default one.
  EXPECT_EQ(target.write_TSK(1.0, 0), 1);
  EXPECT_EQ(target.write_TSK(1.0, 1), 0);
}

// The gap lies between two filled slots, so a copy that closed it up would show the triangle at
// index 1.
TEST(Rule, CopyingKeepsAnEmptySlotEmpty) {
  Rule source(3);
  source.change_function(GAUSSMF, 0);
  source.change_function(TRIMF, 2);
  Rule copy(source);
  EXPECT_EQ(copy.read_function(0)->type(), GAUSSMF);
  EXPECT_EQ(copy.read_function(1), nullptr);
  EXPECT_EQ(copy.read_function(2)->type(), TRIMF);
  EXPECT_EQ(copy.test(), 0);
}

// A rule's functions lie side by side: a function of any type put into the
// middle slot, over one of another class, is the factory's function of that
// type, and the functions of the most parameters on either side keep theirs,
// in the rule, its copy and the rule it moves into.
TEST(Rule, AFunctionPutIntoASlotLeavesItsNeighboursAsTheyWere) {
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    TYPE_MF const type = static_cast<TYPE_MF>(t);
    SCOPED_TRACE(MF_NAMES[t]);
    Rule rule(3);
    for (int i : {0, 2}) {
      ASSERT_EQ(rule.change_function(TRAP2MF, i), 1);
      // Slot 0 gets 0 to 7 and slot 2 gets 20 to 27, so a stray write from the middle slot changes
      // a known value.
      for (int k = 0; k < 8; ++k) rule.read_function(i)->edit(k, 10.0 * i + k);
    }
    // The middle slot first takes a different class, so the next call has to replace an object.
    // GAUSSMF goes over a triangle, since a Gaussian would be its own type.
    ASSERT_EQ(rule.change_function(t == GAUSSMF ? TRIMF : GAUSSMF, 1), 1);
    ASSERT_EQ(rule.change_function(type, 1), 1);
    Rule copy(rule);
    Rule moved;
    moved = std::move(copy);
    // The caller owns what createMF returns, and the unique_ptr frees it at the end of each pass.
    std::unique_ptr<Membership> expected(createMF(type));
    // The copy is not looked at directly because it has been moved from; its functions are checked
    // through moved, which covers copying and moving together.
    for (Rule* r : {&rule, &moved}) {
      Membership* mf = r->read_function(1);
      ASSERT_NE(mf, nullptr);
      EXPECT_EQ(mf->type(), type);
      ASSERT_EQ(mf->n_param(), expected->n_param());
      for (int k = 0; k < mf->n_param(); ++k) EXPECT_EQ(mf->read(k), expected->read(k));
      if (type != NOMF) {
        EXPECT_EQ(mf->eval(0.3), expected->eval(0.3));
      }
      for (int i : {0, 2}) {
        EXPECT_EQ(r->read_function(i)->type(), TRAP2MF);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(r->read_function(i)->read(k), 10.0 * i + k);
      }
    }
  }
}

TEST(Rule, MovingHandsOverTheFunctionsAndLeavesAnEmptyRule) {
  Rule source = complete_rule(2, TRIMF);
  Membership* function = source.read_function(1);
  Rule moved(std::move(source));
  EXPECT_EQ(moved.read_function(1), function);
  EXPECT_EQ(moved.read_TSK(2), 2.5);
  // Reading source after the move is intended: a moved-from rule has a defined state, with no
  // inputs and incomplete.
  EXPECT_EQ(source.n_inputs(), 0);
  EXPECT_EQ(source.test(), 0);

  Rule target = complete_rule(4, GAUSSMF);
  target = std::move(moved);
  EXPECT_EQ(target.n_inputs(), 2);
  // The same address has now come through two moves, from source to moved to target, and replaced
  // the four Gaussians target had.
  EXPECT_EQ(target.read_function(1), function);
  EXPECT_EQ(moved.n_inputs(), 0);
  source.initialize(1);  // a moved-from rule is used again like a new one
  EXPECT_EQ(source.change_function(SMF, 0), 1);
  EXPECT_EQ(source.test(), 1);
}

}  // namespace
