#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "algorithms/ascii.h"
#include "fis_builder.h"
#include "matlab/aux_matlab.h"

using namespace fistest;

namespace {

// Two inputs, two outputs; output 1 has two rules, output 2 one.
Fis two_outputs() {
  Fis fis;
  fis.input = {{{0.0, 1.0}, {{"gaussmf", {2.0, 5.0}}, {"trimf", {0.0, 0.5, 1.0}}}},
               {{-1.0, 1.0}, {{"trapmf", {-1.0, -0.5, 0.5, 1.0}}, {"nomf", {}}}}};
  fis.output = {{{-10.0, 10.0}, {{"linear", {1.0, 2.0, 3.0}}, {"constant", {4.0}}}},
                {{0.0, 5.0}, {{"linear", {0.5, -1.0, 2.0}}}}};
  fis.rule = {{{1, 1}, {1, 0}}, {{2, 2}, {2, 0}}, {{1, 2}, {0, 1}}};
  return fis;
}

System two_outputs_model() {
  int rules[] = {2, 1};
  System model(2, 2, rules);
  set_ranges(model, {0.0, -1.0}, {1.0, 1.0}, {-10.0, 0.0}, {10.0, 5.0});
  set_mf(model, 0, 0, 0, GAUSSMF, {5.0, 2.0 * kSqrt2});
  set_mf(model, 0, 0, 1, TRAPMF, {-1.0, -0.5, 0.5, 1.0});
  set_tsk(model, 0, 0, {3.0, 1.0, 2.0});
  set_mf(model, 1, 0, 0, TRIMF, {0.0, 0.5, 1.0});
  set_mf(model, 1, 0, 1, NOMF, {});
  set_tsk(model, 1, 0, {4.0, 0.0, 0.0});
  set_mf(model, 0, 1, 0, GAUSSMF, {5.0, 2.0 * kSqrt2});
  set_mf(model, 0, 1, 1, NOMF, {});
  set_tsk(model, 0, 1, {2.0, 0.5, -1.0});
  return model;
}

// A small model the reader must leave alone when it refuses.
System untouched() {
  int rules[] = {1};
  System model(1, 1, rules);
  set_mf(model, 0, 0, 0, CONSTMF, {7.0});
  set_tsk(model, 0, 0, {1.0, 2.0});
  return model;
}

struct ReadCase {
  const char* name;
  std::function<void(Fis&)> change;
  Omitted omit;
  std::function<void(mxArray*)> after;  // changes made on the built structure
  const char* printed;
};

const char kNoFis[] =
    "Fuzzy Model must be a FIS structure.\nSee also Fuzzy Logic Toolbox Manual.\n\n";
const char kMalformed[] =
    "Error reading model.\nFuzzy Model must be a FIS structure.\n"
    "See also Fuzzy Logic Toolbox Manual.\n\n";

mxArray* inputs_of(mxArray* fis) { return mxGetField(fis, 0, "input"); }
mxArray* rules_of(mxArray* fis) { return mxGetField(fis, 0, "rule"); }

const ReadCase kReadCases[] = {
    {"nine_fields", nullptr, {"aggMethod"}, nullptr, kNoFis},
    {"fourteen_fields", [](Fis& f) { f.extra_fields = 4; }, {}, nullptr, kNoFis},
    // A missing top-level field is replaced by an extra one, keeping ten fields.
    {"type_missing", [](Fis& f) { f.extra_fields = 1; }, {"type"}, nullptr, kMalformed},
    {"type_not_text",
     nullptr,
     {},
     [](mxArray* s) { replace(s, 0, "type", mxCreateDoubleScalar(1)); },
     kMalformed},
    {"type_mamdani",
     [](Fis& f) { f.type = "mamdani"; },
     {},
     nullptr,
     "Model 'type' should be 'sugeno'.\n\n"},
    {"type_of_256_characters",
     [](Fis& f) { f.type = std::string(256, 's'); },
     {},
     nullptr,
     kMalformed},
    {"andMethod_not_text",
     nullptr,
     {},
     [](mxArray* s) { replace(s, 0, "andMethod", mxCreateDoubleScalar(1)); },
     "Error reading model..\nFuzzy Model must be a FIS structure.\n"
     "See also Fuzzy Logic Toolbox Manual.\n\n"},
    {"andMethod_min",
     [](Fis& f) { f.andMethod = "min"; },
     {},
     nullptr,
     "Implication method must be 'prod'.\n\n"},
    {"defuzzMethod_missing",
     [](Fis& f) { f.extra_fields = 1; },
     {"defuzzMethod"},
     nullptr,
     kMalformed},
    {"defuzzMethod_wtsum",
     [](Fis& f) { f.defuzzMethod = "wtsum"; },
     {},
     nullptr,
     "Error, 'defuzzMethod' should be 'wtaver'.\n\n"},
    {"no_outputs_before_no_inputs",
     [](Fis& f) {
       f.output.clear();
       f.input.clear();
     },
     {},
     nullptr,
     "Error, the model has not any Output.\n\n"},
    {"no_inputs",
     [](Fis& f) { f.input.clear(); },
     {},
     nullptr,
     "Error, the model has not any Input.\n\n"},
    {"two_outputs_one_rule",
     [](Fis& f) { f.rule.resize(1); },
     {},
     nullptr,
     "Error, some Outputs of the model have not any Rule.\n\n"},
    {"input_missing", [](Fis& f) { f.extra_fields = 1; }, {"input"}, nullptr, kMalformed},
    {"input_not_a_structure",
     nullptr,
     {},
     [](mxArray* s) { replace(s, 0, "input", mxCreateDoubleScalar(2)); },
     kMalformed},
    {"rule_empty_double",
     nullptr,
     {},
     [](mxArray* s) { replace(s, 0, "rule", mxCreateDoubleMatrix(0, 0, mxREAL)); },
     "Error, some Outputs of the model have not any Rule.\n\n"},
    // The first pass sees rule 3's weight before rule 1's unknown MF.
    {"rule3_weight_half_before_bad_mf",
     [](Fis& f) {
       f.rule[2].weight = 0.5;
       f.input[0].mf[0].type = "foomf";
     },
     {},
     nullptr,
     "The rule's weigh: 3 is different of 1.\n\n"},
    {"weight_nan",
     [](Fis& f) { f.rule[0].weight = kNaN; },
     {},
     nullptr,
     "The rule's weigh: 1 is different of 1.\n\n"},
    // A sparse weight is read at its first element, not at its first nonzero.
    {"sparse_weight_0_then_1",
     nullptr,
     {},
     [](mxArray* s) {
       MxArrayPtr full(double_row({0.0, 1.0}));
       replace(rules_of(s), 1, "weight", sparse_of(full.get()));
     },
     "The rule's weigh: 2 is different of 1.\n\n"},
    // Sparse arrays whose indices do not describe their nonzeros are no numbers.
    {"sparse_range_with_a_row_beyond_its_rows",
     nullptr,
     {},
     [](mxArray* s) {
       MxArrayPtr full(double_row({2.0, 3.0}));
       mxArray* range = sparse_of(full.get());
       mxGetIr(range)[1] = 1;
       replace(inputs_of(s), 0, "range", range);
     },
     kMalformed},
    {"weight_missing", nullptr, {"rule.weight"}, nullptr, kMalformed},
    {"weight_not_double",
     nullptr,
     {},
     [](mxArray* s) { replace(rules_of(s), 1, "weight", mxCreateString("1")); },
     kMalformed},
    {"connection_or",
     [](Fis& f) { f.rule[1].connection = 2.0; },
     {},
     nullptr,
     "The rule's connection: 2 is different of 1, AND.\n\n"},
    {"consequent_of_three_columns",
     [](Fis& f) {
       f.rule[0].consequent = {1, 0, 0};
     },
     {},
     nullptr,
     "The size of rule's consequent 1 is not correct."},
    {"consequent_without_rows",
     nullptr,
     {},
     [](mxArray* s) { replace(rules_of(s), 0, "consequent", mxCreateDoubleMatrix(0, 2, mxREAL)); },
     "The size of rule's consequent 1 is not correct."},
    {"consequent_int32",
     nullptr,
     {},
     [](mxArray* s) {
       replace(rules_of(s), 0, "consequent", mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
     },
     kMalformed},
    {"two_consequents",
     [](Fis& f) {
       f.rule[1].consequent = {1, 1};
     },
     {},
     nullptr,
     "Only one consequent for rule is allowed.\n"},
    {"nan_consequent_counts_as_one",
     [](Fis& f) {
       f.rule[1].consequent = {1, kNaN};
     },
     {},
     nullptr,
     "Only one consequent for rule is allowed.\n"},
    {"antecedent_of_one_column",
     [](Fis& f) { f.rule[1].antecedent = {1}; },
     {},
     nullptr,
     "The size of rule's antecedent 2 is not correct."},
    {"antecedent_int32",
     nullptr,
     {},
     [](mxArray* s) {
       replace(rules_of(s), 0, "antecedent", mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
     },
     kMalformed},
    {"consequent_names_missing_mf",
     [](Fis& f) {
       f.rule[1].consequent = {3, 0};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"},
    {"consequent_inf",
     [](Fis& f) {
       f.rule[2].consequent = {0, INFINITY};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 3.\n\n"},
    {"consequent_below_int_range_names_nothing",
     [](Fis& f) {
       f.rule[2].consequent = {0, -3e9};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 3.\n\n"},
    // Indices are whole numbers: a fraction (a toolbox hedge) or a negative
    // consequent names no MF and is refused, never truncated or skipped.
    {"consequent_fraction_above_one",
     [](Fis& f) {
       f.rule[0].consequent = {1.5, 0};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"},
    {"consequent_fraction_below_one",
     [](Fis& f) {
       f.rule[1].consequent = {0.5, 0};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"},
    {"consequent_negative",
     [](Fis& f) {
       f.rule[1].consequent = {-2, 0};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"},
    {"consequent_negative_after_a_named_output",
     [](Fis& f) {
       f.rule[0].consequent = {1, -1};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"},
    {"antecedent_hedge",
     [](Fis& f) {
       f.rule[0].antecedent = {1, 1.2};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"},
    {"antecedent_fraction_of_the_last_mf",
     [](Fis& f) {
       f.rule[2].antecedent = {1.9, 2};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 3, Input: 1.\n\n"},
    {"output_mf_type_not_text",
     nullptr,
     {},
     [](mxArray* s) {
       replace(mxGetField(mxGetField(s, 0, "output"), 0, "mf"), 0, "type", mxCreateDoubleScalar(1));
     },
     "Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"},
    {"output_mf_missing",
     nullptr,
     {"output.mf"},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"},
    {"antecedent_zero",
     [](Fis& f) {
       f.rule[0].antecedent = {1, 0};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"},
    {"antecedent_negative",
     [](Fis& f) {
       f.rule[0].antecedent = {-1, 1};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"},
    {"antecedent_past_last_mf",
     [](Fis& f) {
       f.rule[2].antecedent = {3, 1};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 3, Input: 1.\n\n"},
    {"antecedent_nan",
     [](Fis& f) {
       f.rule[0].antecedent = {kNaN, 1};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"},
    {"antecedent_beyond_int",
     [](Fis& f) {
       f.rule[0].antecedent = {1, 1e300};
     },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"},
    {"input_mf_missing",
     nullptr,
     {"input.mf"},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"},
    {"mf_type_of_16_characters",
     [](Fis& f) { f.input[1].mf[0].type = "trapmfxxxxxxxxxx"; },
     {},
     nullptr,
     "Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"},
    {"mf_type_unknown",
     [](Fis& f) { f.input[0].mf[1].type = "dsigmf"; },
     {},
     nullptr,
     "Membership function was not identified. Rule: 2, Input: 1.\n\n"},
    {"trimf_with_four_params",
     [](Fis& f) {
       f.input[0].mf[1].params = {0, 1, 2, 3};
     },
     {},
     nullptr,
     "Number of parameters incorrect. Membership Function: 1. Rule: 2.\n\n"},
    {"nomf_with_a_param",
     [](Fis& f) { f.input[1].mf[1].params = {0}; },
     {},
     nullptr,
     "Number of parameters incorrect. Membership Function: 2. Rule: 2.\n\n"},
    {"params_as_column",
     nullptr,
     {},
     [](mxArray* s) {
       replace(mxGetField(inputs_of(s), 0, "mf"), 0, "params", mxCreateDoubleMatrix(2, 1, mxREAL));
     },
     "Number of parameters incorrect. Membership Function: 1. Rule: 1.\n\n"},
    {"params_single",
     nullptr,
     {},
     [](mxArray* s) {
       replace(mxGetField(inputs_of(s), 0, "mf"), 0, "params",
               mxCreateNumericMatrix(1, 2, mxSINGLE_CLASS, mxREAL));
     },
     kMalformed},
    {"input_params_missing", nullptr, {"input.mf.params"}, nullptr, kMalformed},
    {"linear_consequent_too_short",
     [](Fis& f) {
       f.output[1].mf[0].params = {0.5, -1.0};
     },
     {},
     nullptr,
     "Error reading TSK's consequent parameters.\n\n"},
    {"constant_consequent_empty",
     [](Fis& f) { f.output[0].mf[1].params = {}; },
     {},
     nullptr,
     "Error reading TSK's consequent parameters.\n\n"},
    // The consequent is written after the first input's MF, before the second
    // input is looked at.
    {"consequent_fault_before_second_input",
     [](Fis& f) {
       f.output[0].mf[0].params = {1.0};
       f.input[1].mf[0].type = "foomf";
     },
     {},
     nullptr,
     "Error reading TSK's consequent parameters.\n\n"},
    {"first_input_fault_before_consequent",
     [](Fis& f) {
       f.output[0].mf[0].params = {1.0};
       f.input[0].mf[0].type = "foomf";
     },
     {},
     nullptr,
     "Membership function was not identified. Rule: 1, Input: 1.\n\n"},
    // A constant has one value, a linear consequent one per input and one
    // more; values beyond them would be dropped without a word.
    {"constant_of_three_values",
     [](Fis& f) {
       f.output[0].mf[1].params = {1.0, 2.0, 3.0};
     },
     {},
     nullptr,
     "Error reading TSK's consequent parameters.\n\n"},
    {"linear_consequent_too_long",
     [](Fis& f) {
       f.output[1].mf[0].params = {0.5, -1.0, 2.0, 7.0};
     },
     {},
     nullptr,
     "Error reading TSK's consequent parameters.\n\n"},
    // A TSK consequent is linear or constant: another function has no value
    // that stands for it.
    {"consequent_trimf",
     [](Fis& f) {
       f.output[0].mf[1] = {"trimf", {1.0, 2.0, 3.0}};
     },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"},
    {"consequent_constmf",
     [](Fis& f) { f.output[0].mf[1].type = "constmf"; },
     {},
     nullptr,
     "Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"},
    // Variables, functions and rules are addressed by their place in a row:
    // a matrix of them has no such order.
    {"inputs_as_a_matrix",
     nullptr,
     {},
     [](mxArray* s) { replace(s, 0, "input", reshaped(inputs_of(s), 2, 2)); },
     kMalformed},
    {"outputs_as_a_column",
     nullptr,
     {},
     [](mxArray* s) { replace(s, 0, "output", reshaped(mxGetField(s, 0, "output"), 2, 1)); },
     kMalformed},
    {"rules_as_a_matrix",
     [](Fis& f) { f.rule.push_back(f.rule[0]); },
     {},
     [](mxArray* s) { replace(s, 0, "rule", reshaped(rules_of(s), 2, 2)); },
     kMalformed},
    {"input_mfs_as_a_matrix",
     nullptr,
     {},
     [](mxArray* s) {
       mxArray* mfs = mxGetField(inputs_of(s), 0, "mf");
       replace(inputs_of(s), 0, "mf", reshaped(mfs, 2, 2));
     },
     "Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"},
    {"output_mfs_as_a_column",
     nullptr,
     {},
     [](mxArray* s) {
       mxArray* outputs = mxGetField(s, 0, "output");
       replace(outputs, 0, "mf", reshaped(mxGetField(outputs, 0, "mf"), 2, 1));
     },
     "Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"},
    {"output_params_missing", nullptr, {"output.mf.params"}, nullptr, kMalformed},
    {"range_of_one_number", [](Fis& f) { f.input[1].range = {0.0}; }, {}, nullptr, kMalformed},
    {"range_missing", nullptr, {"output.range"}, nullptr, kMalformed},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FisReaderRefuses : public testing::TestWithParam<ReadCase> {};

TEST_P(FisReaderRefuses, WithItsReportAndLeavesTheModelUntouched) {
  const ReadCase& c = GetParam();
  Fis fis = two_outputs();
  if (c.change) c.change(fis);
  MxArrayPtr s = to_struct(fis, c.omit);
  if (c.after) c.after(s.get());
  System model = untouched();
  mexhost::Capture capture;
  EXPECT_EQ(FIS2System(s.get(), model), 0);
  EXPECT_EQ(capture.text(), c.printed);
  System expected = untouched();
  expect_same_model(model, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FisReaderRefuses, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FisReader, ReadsRangesMfsAndConsequents) {
  MxArrayPtr s = to_struct(two_outputs());
  System model = untouched();
  mexhost::Capture capture;
  EXPECT_EQ(FIS2System(s.get(), model), 1);
  EXPECT_EQ(capture.text(), "");
  System expected = two_outputs_model();
  expect_same_model(model, expected);
}

// Replaces every double field of the structure, at any depth, by its sparse equal.
void sparsify(mxArray* s) {
  for (size_t e = 0; e < mxGetNumberOfElements(s); ++e) {
    for (int f = 0; f < mxGetNumberOfFields(s); ++f) {
      mxArray* value = mxGetFieldByNumber(s, e, f);
      if (mxIsStruct(value)) {
        sparsify(value);
      } else if (mxIsDouble(value) && !mxIsSparse(value)) {
        mxSetFieldByNumber(s, e, f, sparse_of(value));
        mxDestroyArray(value);
      }
    }
  }
}

TEST(FisReader, ReadsSparseNumbersAsTheFullOnes) {
  // Zeros among the params, ranges, antecedents and consequents: a sparse
  // array stores only the other elements.
  Fis fis = two_outputs();
  fis.input[1].mf[0].params = {-10.0, 0.0, 8.0, 16.0};
  fis.output[0].mf[0].params = {0.0, 2.0, 0.0};
  System expected = two_outputs_model();
  set_mf(expected, 0, 0, 1, TRAPMF, {-10.0, 0.0, 8.0, 16.0});
  set_tsk(expected, 0, 0, {0.0, 0.0, 2.0});
  MxArrayPtr s = to_struct(fis);
  sparsify(s.get());
  ASSERT_TRUE(mxIsSparse(get(get(get(s.get(), "input"), "mf", 1), "params")));
  System model = untouched();
  mexhost::Capture capture;
  EXPECT_EQ(FIS2System(s.get(), model), 1);
  EXPECT_EQ(capture.text(), "");
  expect_same_model(model, expected);
}

TEST(FisReader, AcceptsMethodsAndTypesInAnyLetterCaseAndIgnoresTheOthers) {
  Fis fis = two_outputs();
  fis.type = "SUGENO";
  fis.andMethod = "Prod";
  fis.defuzzMethod = "WtAver";
  fis.impMethod = "min";
  fis.orMethod = "anything";
  fis.aggMethod = "sum";
  fis.input[0].mf[0].type = "GaussMF";
  fis.input[1].mf[1].type = "NOMF";
  fis.output[0].mf[0].type = "LINEAR";
  fis.extra_fields = 1;
  MxArrayPtr s = to_struct(fis);
  System model;
  EXPECT_EQ(FIS2System(s.get(), model), 1);
  System expected = two_outputs_model();
  expect_same_model(model, expected);
}

TEST(FisReader, ReadsEveryTypeWithItsParameters) {
  Fis fis;
  fis.output = {{{-100.0, 100.0}, {{"linear", {0.0, 1.0}}}}};
  System expected(1, 1, std::vector<int>{MF_TYPE_COUNT}.data());
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    std::vector<double> params, library;
    for (int p = 0; p < MF_PARAM_NUMBER[t]; ++p) params.push_back(0.5 * p - t);
    library = params;
    if (t == GAUSSMF || t == GAUSS2MF) {
      for (size_t p = 0; p + 1 < params.size(); p += 2) {
        library[p] = params[p + 1];
        library[p + 1] = params[p] * kSqrt2;
      }
    }
    std::string type = MF_NAMES[t];
    for (char& ch : type) ch = ascii_lower(ch);
    fis.input.resize(1);
    fis.input[0].mf.push_back({type, params});
    fis.rule.push_back({{static_cast<double>(t + 1)}, {1}});
    set_mf(expected, t, 0, 0, static_cast<TYPE_MF>(t), library);
    set_tsk(expected, t, 0, {1.0, 0.0});
  }
  MxArrayPtr s = to_struct(fis);
  System model;
  ASSERT_EQ(FIS2System(s.get(), model), 1);
  expect_same_model(model, expected);
}

TEST(FisReader, ReadsWholeIndicesAndANegativeZeroConsequentAsNone) {
  Fis fis = two_outputs();
  fis.rule[0].antecedent = {1.0, 1.0};
  fis.rule[0].consequent = {1.0, -0.0};
  MxArrayPtr s = to_struct(fis);
  System model;
  EXPECT_EQ(FIS2System(s.get(), model), 1);
  System expected = two_outputs_model();
  expect_same_model(model, expected);
}

TEST(FisReader, SkipsRulesWithoutConsequentAndOutputsMayEndWithoutRules) {
  Fis fis = two_outputs();
  fis.rule = {{{1, 1}, {1, 0}}, {{1, 1}, {0, 0}}, {{2, 2}, {1, 0}}};
  MxArrayPtr s = to_struct(fis);
  System model;
  ASSERT_EQ(FIS2System(s.get(), model), 1);
  EXPECT_EQ(model.rules(0), 2);
  EXPECT_EQ(model.rules(1), 0);
  EXPECT_EQ(model.read_Rule(1, 0)->read_function(0)->type(), TRIMF);
}

TEST(FisReader, GivesRulesThatNameOneMfIndependentCopies) {
  MxArrayPtr s = to_struct(two_outputs());
  System model;
  ASSERT_EQ(FIS2System(s.get(), model), 1);
  model.read_Rule(0, 0)->read_function(0)->edit(0, 99.0);
  EXPECT_DOUBLE_EQ(model.read_Rule(0, 1)->read_function(0)->read(0), 5.0);
}

TEST(FisReader, RefusesAValueThatIsNotAStructure) {
  MxArrayPtr number(mxCreateDoubleScalar(1.0));
  System model = untouched();
  mexhost::Capture capture;
  EXPECT_EQ(FIS2System(number.get(), model), 0);
  EXPECT_EQ(capture.text(), kNoFis);
}

}  // namespace
