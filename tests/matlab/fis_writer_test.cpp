/*
 * Checks how a System is written into a FIS structure, by System2FIS, which keeps the model, and
 * by move_system_to_fis, which empties it. Results are compared field by field, through FIS2System
 * as a round trip, or as the text of a FIS file. The failure tests check what is printed and that
 * the structure receives no lists. In each test the target structure is made first, since the
 * writers only fill fields that it already has.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fis_builder.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_files.h"

using namespace fistest;

namespace {

MxArrayPtr result_struct() { return create_fis_structure(); }

// Two inputs, two outputs: two rules on output 1, one on output 2; rule 2 of
// output 1 ignores input 2.
System two_by_two() {
  int rules[] = {2, 1};
  System model(2, 2, rules);
  set_ranges(model, {0.0, -1.0}, {1.0, 1.0}, {-10.0, 0.0}, {10.0, 5.0});
  set_mf(model, 0, 0, 0, GAUSSMF, {5.0, 2.0 * kSqrt2});
  // Two pairs of centre and scaled width; the structure shows them as {0.2, 0.1, 0.4, 0.6}, width
  // first and unscaled.
  set_mf(model, 0, 0, 1, GAUSS2MF, {0.1, 0.2 * kSqrt2, 0.6, 0.4 * kSqrt2});
  set_tsk(model, 0, 0, {3.0, 1.0, 2.0});
  set_mf(model, 1, 0, 0, TRIMF, {0.0, 0.5, 1.0});
  set_mf(model, 1, 0, 1, NOMF, {});
  set_tsk(model, 1, 0, {4.0, 0.0, 0.0});
  set_mf(model, 0, 1, 0, BELLMF, {0.25, 2.5, 0.5});
  set_mf(model, 0, 1, 1, TRAPMF, {-1.0, -0.5, 0.5, 1.0});
  set_tsk(model, 0, 1, {2.0, 0.5, -1.0});
  return model;
}

// An empty list expects a 1 by 0 array, as for nomf. A failed ASSERT leaves only this helper, not
// the calling test, and the size is asserted before the values are indexed.
void expect_row(const mxArray* value, std::vector<double> expected, const std::string& where) {
  ASSERT_NE(value, nullptr) << where;
  EXPECT_EQ(mxGetM(value), 1u) << where;
  ASSERT_EQ(mxGetN(value), expected.size()) << where;
  std::vector<double> actual = doubles_of(value);
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(actual[k], expected[k]) << where;
}

TEST(FisWriter, WritesFixedTextsNamesRangesAndGlobalRuleNumbers) {
  System model = two_by_two();
  MxArrayPtr fis = result_struct();
  mexhost::Capture capture;
  ASSERT_EQ(System2FIS(model, fis.get()), 1);
  EXPECT_EQ(capture.text(), "");

  expect_field_names(fis.get(), kTopFieldNames);
  expect_fixed_texts(fis.get());

  const mxArray* input = get(fis.get(), "input");
  ASSERT_TRUE(mxIsStruct(input));
  ASSERT_EQ(mxGetN(input), 2u);
  expect_field_names(input, kVariableFieldNames);
  EXPECT_EQ(text_value_of(get(input, "name", 0)), "Input1");
  EXPECT_EQ(text_value_of(get(input, "name", 1)), "Input2");
  expect_row(get(input, "range", 0), {0.0, 1.0}, "input 1 range");
  expect_row(get(input, "range", 1), {-1.0, 1.0}, "input 2 range");

  struct MFRow {
    int input, element;
    const char* name;
    const char* type;
    std::vector<double> params;
  };
  // Functions are stored per input in the order of all rules, but named by the rule's number
  // within its output. Rule 1 of output 2 follows the two rules of output 1, so it sits at element
  // 2 and is still called R1.
  const MFRow mfs[] = {
      {0, 0, "R1-In1-Out1", "gaussmf", {2.0, 5.0}},
      {0, 1, "R2-In1-Out1", "trimf", {0.0, 0.5, 1.0}},
      {0, 2, "R1-In1-Out2", "bellmf", {0.25, 2.5, 0.5}},
      {1, 0, "R1-In2-Out1", "gauss2mf", {0.2, 0.1, 0.4, 0.6}},
      {1, 1, "R2-In2-Out1", "nomf", {}},
      {1, 2, "R1-In2-Out2", "trapmf", {-1.0, -0.5, 0.5, 1.0}},
  };
  for (const MFRow& row : mfs) {
    const mxArray* mf = get(input, "mf", row.input);
    ASSERT_TRUE(mxIsStruct(mf));
    ASSERT_EQ(mxGetN(mf), 3u);
    expect_field_names(mf, kMfFieldNames);
    EXPECT_EQ(text_value_of(get(mf, "name", row.element)), row.name);
    EXPECT_EQ(text_value_of(get(mf, "type", row.element)), row.type) << row.name;
    expect_row(get(mf, "params", row.element), row.params, row.name);
  }

  const mxArray* output = get(fis.get(), "output");
  ASSERT_EQ(mxGetN(output), 2u);
  EXPECT_EQ(text_value_of(get(output, "name", 1)), "Output2");
  expect_row(get(output, "range", 0), {-10.0, 10.0}, "output 1 range");
  expect_row(get(output, "range", 1), {0.0, 5.0}, "output 2 range");
  const mxArray* out1 = get(output, "mf", 0);
  const mxArray* out2 = get(output, "mf", 1);
  ASSERT_EQ(mxGetN(out1), 2u);
  ASSERT_EQ(mxGetN(out2), 1u);
  EXPECT_EQ(text_value_of(get(out1, "name", 1)), "R2-Out1");
  EXPECT_EQ(text_value_of(get(out2, "name", 0)), "R1-Out2");
  EXPECT_EQ(text_value_of(get(out2, "type", 0)), "linear");
  expect_row(get(out1, "params", 0), {1.0, 2.0, 3.0}, "R1-Out1");
  // The model's {4, 0, 0} has its constant first; the structure puts it last, and writes a full
  // row even when the coefficients are zero.
  expect_row(get(out1, "params", 1), {0.0, 0.0, 4.0}, "R2-Out1");
  expect_row(get(out2, "params", 0), {0.5, -1.0, 2.0}, "R1-Out2");

  const mxArray* rule = get(fis.get(), "rule");
  ASSERT_EQ(mxGetN(rule), 3u);
  expect_field_names(rule, kRuleFieldNames);
  expect_row(get(rule, "antecedent", 0), {1, 1}, "rule 1");
  expect_row(get(rule, "consequent", 0), {1, 0}, "rule 1");
  expect_row(get(rule, "consequent", 1), {2, 0}, "rule 2");
  // Each rule has its own function in every input, so the antecedent repeats the rule's overall
  // number.
  expect_row(get(rule, "antecedent", 2), {3, 3}, "rule 3");
  // Consequents count within their output, so the third rule names function 1 of output 2.
  expect_row(get(rule, "consequent", 2), {0, 1}, "rule 3");
  // Weight and connection are written as 1, the only values the reader accepts.
  expect_row(get(rule, "weight", 2), {1}, "rule 3");
  expect_row(get(rule, "connection", 2), {1}, "rule 3");
}

TEST(FisWriter, ThenReaderGivesTheSameModelBack) {
  // Every type once, on three outputs with uneven rule counts.
  int rules[] = {5, 1, 8};
  System model(2, 3, rules);
  set_ranges(model, {-3.0, 0.25}, {3.0, 0.75}, {-1.0, -2.0, -3.0}, {1.0, 2.0, 3.0});
  int t = 0;
  for (int o = 0; o < 3; ++o) {
    // t runs on across the outputs and numbers the rules of the whole model, while r starts again
    // at 0.
    for (int r = 0; r < rules[o]; ++r, ++t) {
      for (int i = 0; i < 2; ++i) {
        // The shift by 5 gives the two inputs of a rule different types: rule 0 takes types 0 and
        // 5.
        int type = (t + 5 * i) % MF_TYPE_COUNT;
        std::vector<double> params;
        for (int p = 0; p < MF_PARAM_NUMBER[type]; ++p) params.push_back(0.1 * (t + 1) + 0.7 * p);
        set_mf(model, r, o, i, static_cast<TYPE_MF>(type), params);
      }
      set_tsk(model, r, o, {t - 4.5, 0.3 * t, -1.0 / (t + 1)});
    }
  }
  MxArrayPtr fis = result_struct();
  ASSERT_EQ(System2FIS(model, fis.get()), 1);
  System back;
  mexhost::Capture capture;
  ASSERT_EQ(FIS2System(fis.get(), back), 1);
  EXPECT_EQ(capture.text(), "");
  expect_same_model(back, model);
}

struct RefusedModel {
  const char* name;
  System model;
  const char* printed;
};

TEST(FisWriter, RefusesModelsWithoutOutputsRulesOrInputs) {
  int one_rule[] = {1};
  int no_rule_on_second[] = {1, 0};
  System no_inputs(0, 1, one_rule);
  System second_without_rules(1, 2, no_rule_on_second);
  set_mf(second_without_rules, 0, 0, 0, CONSTMF, {1.0});
  const RefusedModel cases[] = {
      {"empty", System(), "Error, the model has not any Output.\n"},
      {"output_without_rules", second_without_rules,
       "Error, some Outputs of the model have not any Rule.\n"},
      {"no_inputs", no_inputs, "Error, the model has not any Input.\n"},
  };
  for (const RefusedModel& c : cases) {
    // The table is const, so each case works on its own copy of the model.
    System model = c.model;
    MxArrayPtr fis = result_struct();
    mexhost::Capture capture;
    EXPECT_EQ(System2FIS(model, fis.get()), 0) << c.name;
    EXPECT_EQ(capture.text(), c.printed) << c.name;
    // The type field is still empty, so the model is checked before the first field is stored.
    EXPECT_EQ(get(fis.get(), "type"), nullptr) << c.name << ": nothing is written";
  }
}

TEST(FisWriter, FailsSilentlyOnARuleWithoutItsFunction) {
  int rules[] = {2};
  System model(1, 1, rules);
  // The first rule is complete, so the failure comes only after some work has been done.
  set_mf(model, 0, 0, 0, TRIMF, {0.0, 0.5, 1.0});  // rule 2 keeps an empty slot
  MxArrayPtr fis = result_struct();
  mexhost::Capture capture;
  EXPECT_EQ(System2FIS(model, fis.get()), 0);
  EXPECT_EQ(capture.text(), "");
  // No half-filled input list may remain in the structure.
  EXPECT_EQ(get(fis.get(), "input"), nullptr);
}

// A model of 2 inputs and 3 outputs with the given rule counts, each rule's
// functions and coefficients from its place.
System numbered_model(std::vector<int> counts) {
  System model(2, 3, counts.data());
  set_ranges(model, {0.0, -1.0}, {1.0, 1.0}, {-10.0, 0.0, 1.0}, {10.0, 5.0, 2.0});
  for (int o = 0; o < 3; ++o)
    for (int r = 0; r < counts[o]; ++r) {
      // Values depend on the place, so a rule written to the wrong one shows: r = 8, o = 1 gives
      // {1.5, 0.25} here and {8, -0.5, 0.125} as consequent.
      set_mf(model, r, o, 0, GAUSSMF, {0.5 + r % 7, 0.25 * o});
      set_mf(model, r, o, 1, TRIMF, {-1.0, 0.001 * r, 1.0 + o});
      set_tsk(model, r, o, {1.0 * r, -0.5 * o, 0.125});
    }
  return model;
}

std::string file_text(const mxArray* fis) {
  std::string text, error;
  // EXPECT is needed because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(fisfile::fis_file_text(fis, &text, &error)) << error;
  return text;
}

// The model is emptied rule by rule while the structure is made: the result
// must be System2FIS's all the same, for models within one batch of rules
// between two calls of freed and across several.
TEST(FisWriter, MovingTheModelGivesSystem2FISsStructureAndLeavesTheModelEmpty) {
  // Static, so that the lambda can count without capturing anything; it is reset before each move.
  static int freed_calls;
  struct Case {
    const char* name;
    std::vector<int> counts;
    bool calls_freed;
  };
  const Case cases[] = {
      {"a few rules", {2, 1, 3}, false},
      {"rules of three outputs over many batches", {20000, 1, 30000}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System model = numbered_model(c.counts);
    // The copy has to be taken first, because the move consumes the model.
    System copy = model;
    MxArrayPtr expected = result_struct();
    ASSERT_EQ(System2FIS(copy, expected.get()), 1);
    MxArrayPtr moved = result_struct();
    freed_calls = 0;
    mexhost::Capture capture;
    ASSERT_EQ(move_system_to_fis(model, moved.get(), [] { ++freed_calls; }), 1);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(freed_calls > 0, c.calls_freed);
    EXPECT_EQ(model.inputs(), 0);
    EXPECT_EQ(model.outputs(), 0);
    EXPECT_EQ(file_text(moved.get()), file_text(expected.get()));
    System fresh = numbered_model(c.counts);
    expect_same_model(copy, fresh);  // System2FIS keeps its model
  }
}

TEST(FisWriter, MovingAModelThatFailsLeavesItEmptyAndTheStructureWithoutLists) {
  System model = numbered_model({3, 1, 1});
  // Rule 2 of output 1 is broken while rule 1 is good, so the move fails with part of the model
  // already handled.
  model.read_Rule(1, 0)->initialize(2);  // empty slots: no function to write
  MxArrayPtr fis = result_struct();
  mexhost::Capture capture;
  EXPECT_EQ(move_system_to_fis(model, fis.get()), 0);
  EXPECT_EQ(capture.text(), "");
  // The model is lost even on failure; a caller who needs it must keep a copy.
  EXPECT_EQ(model.outputs(), 0);
  for (const char* list : {"input", "output", "rule"}) EXPECT_EQ(get(fis.get(), list), nullptr);
}

}  // namespace

namespace {

// The fields are found by name: a structure made elsewhere may hold them in
// another order and hold more; one that lacks a field gets nothing.
TEST(FisWriter, StoresEachFieldByItsName) {
  System model = two_by_two();
  MxArrayPtr expected = result_struct();
  ASSERT_EQ(System2FIS(model, expected.get()), 1);

  const char* shuffled[] = {"rule",   "extra", "input",    "aggMethod",    "name",     "impMethod",
                            "output", "type",  "orMethod", "defuzzMethod", "andMethod"};
  MxArrayPtr fis(mxCreateStructMatrix(1, 1, 11, shuffled));
  mexhost::Capture capture;
  ASSERT_EQ(System2FIS(model, fis.get()), 1);
  EXPECT_EQ(capture.text(), "");
  expect_fixed_texts(fis.get());
  EXPECT_EQ(get(fis.get(), "extra"), nullptr);
  System from_shuffled, from_expected;
  // Both structures go back through the reader, since the different field order rules out a
  // comparison by position.
  ASSERT_EQ(FIS2System(fis.get(), from_shuffled), 1);
  ASSERT_EQ(FIS2System(expected.get(), from_expected), 1);
  expect_same_model(from_shuffled, from_expected);

  // "extra" stands in for "rule", so the count is still ten and only a search by name can notice
  // the gap.
  const char* without_rule[] = {"name",         "type",      "andMethod", "orMethod", "extra",
                                "defuzzMethod", "impMethod", "aggMethod", "input",    "output"};
  MxArrayPtr lacking(mxCreateStructMatrix(1, 1, 10, without_rule));
  EXPECT_EQ(System2FIS(model, lacking.get()), 0);
  // Even the fields that do exist stay empty, so all names must be found before anything is
  // stored.
  for (int f = 0; f < 10; ++f) EXPECT_EQ(mxGetFieldByNumber(lacking.get(), 0, f), nullptr) << f;
}

}  // namespace
