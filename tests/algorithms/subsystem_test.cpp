// Extraction of a reduced model from (output, rule) pairs.
#include <gtest/gtest.h>

#include <vector>

#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace {

// Two inputs, two outputs; output 0 has 3 rules, output 1 has 2. Every rule
// is told apart by its parameters and coefficients; input 0 ranges over [0, 1].
System two_output_source() {
  System source = sized_model(2, {3, 2});
  for (int o = 0; o < 2; ++o)
    for (int r = 0; r < source.rules(o); ++r) {
      Rule& rule = *source.read_Rule(r, o);
      // Numbers the rules as 10 * output + rule, so rule 1 of output 1 gets 11. Parameters and
      // coefficients derive from it, so a rule copied from the wrong place is noticed.
      double const tag = 10.0 * o + r;
      set_function(rule, 0, GAUSSMF, {tag, 0.5});
      // Odd rules use NOMF without parameters and even ones TRIMF with three, so a copy has to
      // carry the function's type and parameter count along with the values.
      set_function(rule, 1, r % 2 ? NOMF : TRIMF,
                   r % 2 ? std::vector<double>{} : std::vector<double>{tag, tag + 1, tag + 2});
      set_consequent(rule, {tag, -tag, 0.25 * tag});
    }
  // These bounds differ from the defaults of -100 and 100, so ranges copied from the source would
  // be told apart from default ones.
  double lo[] = {0.0, -3.0}, hi[] = {1.0, 3.0}, out_lo[] = {-1.0, -2.0}, out_hi[] = {1.0, 2.0};
  source.in_min(lo);
  source.in_max(hi);
  source.out_min(out_lo);
  source.out_max(out_hi);
  return source;
}

// A result model that must survive failed calls unchanged.
System previous_result() {
  // One input and one output, unlike the source's two and two, so even a partly replaced result
  // differs from it.
  System result = sized_model(1, {1});
  set_function(*result.read_Rule(0, 0), 0, CONSTMF, {0.5});
  set_consequent(*result.read_Rule(0, 0), {7.0, 8.0});
  return result;
}

TEST(SubSystem, KeepsTheSelectedRulesInPairOrderPerOutput) {
  System source = two_output_source();
  System const before = source;
  System result;
  // Read column by column with the next array, the pairs are (0,2), (1,0), (0,0), (1,0). Output 0
  // therefore gets source rules 2 and 0 in that order, and output 1 gets rule 0 twice.
  std::vector<int> outputs = {0, 1, 0, 1};
  std::vector<int> rules = {2, 0, 0, 0};

  // Here 0 means success and 1 failure, the reverse of the calls that write or read model files.
  ASSERT_EQ(subSystem(source, result, 4, outputs.data(), rules.data()), 0);

  ASSERT_EQ(result.inputs(), 2);
  ASSERT_EQ(result.outputs(), 2);
  ASSERT_EQ(result.rules(0), 2);
  ASSERT_EQ(result.rules(1), 2);
  expect_same_rule(*result.read_Rule(0, 0), *source.read_Rule(2, 0));
  expect_same_rule(*result.read_Rule(1, 0), *source.read_Rule(0, 0));
  // The repeated pair gives two identical copies.
  expect_same_rule(*result.read_Rule(0, 1), *source.read_Rule(0, 1));
  expect_same_rule(*result.read_Rule(1, 1), *source.read_Rule(0, 1));
  // Compares the source with its state before the call, to show that extraction leaves it
  // unchanged.
  System copy = before;
  expect_same_model(source, copy);
}

TEST(SubSystem, GivesEveryRangeTheDefaults) {
  System source = two_output_source();
  System result;
  std::vector<int> outputs = {0, 1};
  std::vector<int> rules = {0, 1};
  ASSERT_EQ(subSystem(source, result, 2, outputs.data(), rules.data()), 0);
  // One loop serves inputs and outputs because the model has two of each.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(result.in_min(i), -100.0);
    EXPECT_EQ(result.in_max(i), 100.0);
    EXPECT_EQ(result.out_min(i), -100.0);
    EXPECT_EQ(result.out_max(i), 100.0);
  }
}

TEST(SubSystem, ResultSharesNothingWithTheSource) {
  System source = two_output_source();
  System result;
  std::vector<int> outputs = {0, 1};
  std::vector<int> rules = {1, 1};
  ASSERT_EQ(subSystem(source, result, 2, outputs.data(), rules.data()), 0);
  // The argument orders differ: edit takes the index and then the value, write_TSK the value and
  // then the index.
  result.read_Rule(0, 0)->read_function(0)->edit(0, 99.0);
  result.read_Rule(0, 0)->write_TSK(99.0, 1);
  // Rule 1 of output 0 has tag 1, so its first parameter is 1 and its coefficient 1 is -1. Both
  // must survive the edits made to the copy.
  EXPECT_EQ(source.read_Rule(1, 0)->read_function(0)->read(0), 1.0);
  EXPECT_EQ(source.read_Rule(1, 0)->read_TSK(1), -1.0);
}

TEST(SubSystem, RefusesBadPairsAndLeavesTheResultAlone) {
  struct Case {
    char const* what;
    std::vector<int> outputs, rules;
    char const* text;
  };
  // Each output of the source must be named by at least one pair. A bad rule index prints a
  // message, while a missing output or a bad output index fails silently. Output 0 has 3 rules, so
  // index 3 is the first one out of range.
  std::vector<Case> const cases = {
      {"no pairs", {}, {}, ""},
      {"output 1 left without rules", {0, 0}, {0, 1}, ""},
      {"output index equal to outputs()", {0, 1, 2}, {0, 0, 0}, ""},
      {"negative output index", {0, 1, -1}, {0, 0, 0}, ""},
      {"rule index equal to rules(o)", {0, 1}, {3, 0}, "Rule limit exceeded.\n"},
      {"negative rule index", {0, 1}, {0, -1}, "Rule limit exceeded.\n"},
      // The missing output is found before any rule index is looked at.
      {"missing output and bad rule index", {0}, {5}, ""},
      // Only the first failing pair has an effect.
      {"two bad rule indices", {0, 1, 1}, {0, 9, 9}, "Rule limit exceeded.\n"},
  };
  System source = two_output_source();
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    System result = previous_result();
    // Copies, because data() on the const case would give pointers to const.
    std::vector<int> outputs = c.outputs, rules = c.rules;
    // Starts at a value that is neither success nor failure, so the check below shows that the
    // call really set it.
    int status = -1;
    std::string text = printed([&] {
      status =
          subSystem(source, result, static_cast<int>(outputs.size()), outputs.data(), rules.data());
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(text, c.text);
    System expected = previous_result();
    expect_same_model(result, expected);
  }
}

TEST(SubSystem, NegativeCountMeansNoPairs) {
  System source = two_output_source();
  System result = previous_result();
  int outputs[] = {0, 1};
  int rules[] = {0, 0};
  // The arrays hold pairs that would be accepted with a count of 2, so the refusal comes from the
  // count alone.
  EXPECT_EQ(subSystem(source, result, -2, outputs, rules), 1);
  EXPECT_EQ(result.inputs(), 1);
}

TEST(SubSystem, SourceWithoutOutputsAndNoPairsGivesAModelWithoutOutputs) {
  // With no outputs there is none left without a rule, so an empty selection succeeds here
  // although it fails for a source that has outputs. The old result is replaced: its input count
  // goes from 1 to 3.
  System source(3, 0, nullptr);
  System result = previous_result();
  EXPECT_EQ(subSystem(source, result, 0, nullptr, nullptr), 0);
  EXPECT_EQ(result.inputs(), 3);
  EXPECT_EQ(result.outputs(), 0);
}

}  // namespace
