/*
 * Checks System, which holds range limits for inputs and outputs and a set of Rule objects for
 * each output. Tests build a model from an array of rule counts, often complete it with fill, and
 * then compare its counts, ranges, rules and test result after bad indices, initialize, copies and
 * moves. Captured host output separates the calls that refuse silently from the readers that print
 * and fall back. The address of a Rule shows whether it was handed over or copied.
 */
#include "model/system.h"

#include <gtest/gtest.h>

#include <utility>

#include "mex_host.h"

namespace {

// Loops over the model's own counts, so read_Rule gets only valid indices and its pointer can be
// used at once. With a known type, it leaves every rule complete.
void fill(System& model, TYPE_MF type) {
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      for (int i = 0; i < model.inputs(); ++i) model.read_Rule(r, o)->change_function(type, i);
}

TEST(System, DefaultIsEmptyAndIncomplete) {
  System model;
  EXPECT_EQ(model.inputs(), 0);
  EXPECT_EQ(model.outputs(), 0);
  EXPECT_EQ(model.test(), 0);
}

TEST(System, SizedModelHasDefaultRangesAndEmptyRules) {
  // The array has one entry per output: a single output with three rules.
  int rules[] = {3};
  System model(2, 1, rules);
  EXPECT_EQ(model.rules(0), 3);
  System const& view = model;  // a literal 0 would also match the range setters
  EXPECT_EQ(view.in_min(1), -100.0);
  EXPECT_EQ(view.in_max(1), 100.0);
  EXPECT_EQ(view.out_min(0), -100.0);
  EXPECT_EQ(view.out_max(0), 100.0);
  EXPECT_EQ(model.read_Rule(2, 0)->n_inputs(), 2);
  EXPECT_EQ(model.test(), 0);

  fill(model, TRIMF);
  EXPECT_EQ(model.test(), 1);
  // The unknown type is refused and the triangle already in the slot stays, so the model is still
  // complete.
  model.read_Rule(2, 0)->change_function(static_cast<TYPE_MF>(99), 1);
  EXPECT_EQ(model.test(), 1);

  System partial(2, 1, rules);
  fill(partial, TRIMF);
  // One emptied rule out of three is enough to make the whole model incomplete.
  partial.read_Rule(2, 0)->initialize(2);
  EXPECT_EQ(partial.test(), 0);
}

TEST(System, OutOfRangeReadersPrintAndFallBack) {
  int rules[] = {3};
  System model(2, 1, rules);
  mexhost::begin_capture();
  double in_min = model.in_min(2);
  std::string printed = mexhost::end_capture();
  EXPECT_EQ(in_min, -100.0);
  EXPECT_EQ(printed, "Input limit exceeded.\n");

  // The seven calls share one capture, so the expected text fixes their order as well. For
  // read_Rule the message names the index at fault: rule 3 or -1 gives the rule message, output 1
  // the output message.
  mexhost::begin_capture();
  EXPECT_EQ(model.in_max(-1), 100.0);
  EXPECT_EQ(model.out_min(1), -100.0);
  EXPECT_EQ(model.out_max(1), 100.0);
  EXPECT_EQ(model.rules(1), 0);
  EXPECT_EQ(model.read_Rule(3, 0), nullptr);
  EXPECT_EQ(model.read_Rule(-1, 0), nullptr);
  EXPECT_EQ(model.read_Rule(0, 1), nullptr);
  EXPECT_EQ(mexhost::end_capture(),
            "Input limit exceeded.\n"
            "Output limit exceeded.\n"
            "Output limit exceeded.\n"
            "Output limit exceeded.\n"
            "Rule limit exceeded.\n"
            "Rule limit exceeded.\n"
            "Output limit exceeded.\n");
}

TEST(System, CopyingRuleFormsRefuseBadIndicesSilently) {
  int rules[] = {3};
  System model(2, 1, rules);
  fill(model, GAUSSMF);
  Rule rule(2);
  rule.change_function(TRIMF, 0);
  mexhost::begin_capture();
  EXPECT_EQ(model.read_Rule(rule, 3, 0), 0);
  EXPECT_EQ(model.write_Rule(rule, 3, 0), 0);
  EXPECT_EQ(model.read_Rule(rule, 0, 1), 0);
  EXPECT_EQ(model.write_Rule(rule, 0, -1), 0);
  EXPECT_EQ(mexhost::end_capture(), "");
  // The triangle survives the refused reads: a call that returns 0 leaves the caller's rule as it
  // was.
  EXPECT_EQ(rule.read_function(0)->type(), TRIMF);

  // An incomplete rule may be written. Its empty slot 1 replaces a Gaussian in the model and comes
  // back empty in out, which takes on two inputs.
  EXPECT_EQ(model.write_Rule(rule, 1, 0), 1);
  EXPECT_EQ(model.read_Rule(1, 0)->read_function(0)->type(), TRIMF);
  Rule out;
  EXPECT_EQ(model.read_Rule(out, 1, 0), 1);
  EXPECT_EQ(out.read_function(0)->type(), TRIMF);
  EXPECT_EQ(out.read_function(1), nullptr);
}

TEST(System, InitializeWithAZeroCountChangesNothing) {
  int rules[] = {2, 1};
  System model(3, 2, rules);
  fill(model, SIGMF);
  double lows[] = {0, 1, 2};
  model.in_min(lows);
  int other[] = {5, 5};
  // Had either call gone through in part, the count of 5 rules or the default range would show in
  // the checks below.
  model.initialize(0, 2, other);
  model.initialize(2, 0, other);
  EXPECT_EQ(model.inputs(), 3);
  EXPECT_EQ(model.outputs(), 2);
  EXPECT_EQ(model.rules(0), 2);
  EXPECT_EQ(model.in_min(2), 2.0);
  EXPECT_EQ(model.test(), 1);

  model.initialize(1, 2, other);
  EXPECT_EQ(model.inputs(), 1);
  EXPECT_EQ(model.rules(1), 5);
  // The lower limit was set to 0 above, so -100 shows that a real initialize puts the ranges back
  // to their defaults.
  EXPECT_EQ(std::as_const(model).in_min(0), -100.0);
  EXPECT_EQ(model.test(), 0);
}

TEST(System, AssignmentIsDeepAndCarriesRanges) {
  int source_rules[] = {1, 2, 3};
  System source(2, 3, source_rules);
  fill(source, GAUSSMF);
  double lo[] = {-1, -2}, hi[] = {1, 2}, olo[] = {0, 10, 20}, ohi[] = {5, 15, 25};
  source.in_min(lo);
  source.in_max(hi);
  source.out_min(olo);
  source.out_max(ohi);

  // The target has more inputs and fewer outputs than the source, so the assignment must shrink
  // one and grow the other.
  int target_rules[] = {4};
  System target(5, 1, target_rules);
  target = source;
  EXPECT_EQ(target.inputs(), 2);
  EXPECT_EQ(target.outputs(), 3);
  for (int o = 0; o < 3; ++o) {
    EXPECT_EQ(target.rules(o), o + 1);
    EXPECT_EQ(target.out_min(o), olo[o]);
    EXPECT_EQ(target.out_max(o), ohi[o]);
  }
  EXPECT_EQ(target.in_min(1), -2.0);
  EXPECT_EQ(target.in_max(1), 2.0);
  EXPECT_EQ(target.test(), 1);

  // Reaches through model, rule and function to a single parameter. The source keeps the Gaussian
  // default of 0.5, so none of these levels is shared.
  target.read_Rule(2, 2)->read_function(1)->edit(0, 42.0);
  EXPECT_EQ(source.read_Rule(2, 2)->read_function(1)->read(0), 0.5);

  System copy(source);
  EXPECT_EQ(copy.out_max(2), 25.0);
  copy.read_Rule(0, 0)->write_TSK(9.0, 0);
  EXPECT_EQ(source.read_Rule(0, 0)->read_TSK(0), 0.0);

  System& self = source;
  source = self;
  EXPECT_EQ(source.rules(2), 3);
  EXPECT_EQ(std::as_const(source).in_min(0), -1.0);
}

// Moving hands the very rules over (no copy is made) and leaves an empty
// model that can be used again.
TEST(System, MovingHandsOverTheRulesAndLeavesAnEmptyModel) {
  int source_rules[] = {1, 2};
  System source(2, 2, source_rules);
  fill(source, TRIMF);
  double lo[] = {-1, -2};
  source.in_min(lo);
  // Keeps the address of the last rule of the last output, to be found again after each move.
  Rule* rule = source.read_Rule(1, 1);

  System moved(std::move(source));
  EXPECT_EQ(moved.read_Rule(1, 1), rule);
  EXPECT_EQ(moved.inputs(), 2);
  EXPECT_EQ(moved.rules(1), 2);
  EXPECT_EQ(moved.in_min(1), -2.0);
  EXPECT_EQ(moved.test(), 1);
  EXPECT_EQ(source.inputs(), 0);
  EXPECT_EQ(source.outputs(), 0);
  EXPECT_EQ(source.test(), 0);

  int target_rules[] = {3};
  System target(4, 1, target_rules);
  target = std::move(moved);
  EXPECT_EQ(target.read_Rule(1, 1), rule);
  EXPECT_EQ(target.outputs(), 2);
  EXPECT_EQ(moved.outputs(), 0);
  System& self = target;
  // Moving a model onto itself must keep its rules; clearing the target first would leave nothing
  // to take over.
  target = std::move(self);
  EXPECT_EQ(target.read_Rule(1, 1), rule);

  source = target;  // a moved-from model takes a copy like any other
  EXPECT_EQ(source.rules(0), 1);
  EXPECT_NE(source.read_Rule(1, 1), rule);
}

TEST(System, OutputWithoutRulesIsAllowed) {
  int rules[] = {0};
  System model(2, 1, rules);
  EXPECT_EQ(model.rules(0), 0);
  // No rule is incomplete here, so the model passes, unlike a default model, which has no outputs
  // and fails.
  EXPECT_EQ(model.test(), 1);
  mexhost::begin_capture();
  EXPECT_EQ(model.read_Rule(0, 0), nullptr);
  EXPECT_EQ(mexhost::end_capture(), "Rule limit exceeded.\n");
}

}  // namespace
