/*
 * Checks the conversion of a FIS structure into a System by FIS2System. Most of the work is a
 * table of damaged structures: each row starts from the same good description, breaks it before or
 * after it is built, and states the exact report to be printed. The parameterized test then
 * expects result 0, that report, and a target model equal to what it was before. The remaining
 * tests cover accepted input: parameter order, sparse numbers, letter case, skipped rules and
 * independent copies of shared functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "algorithms/ascii.h"
#include "fis_builder.h"
#include "matlab/aux_matlab.h"

using namespace fistest;

namespace {

// Two inputs, two outputs; output 1 has two rules, output 2 one.
Fis two_outputs() {
  Fis fis;
  // Toolbox order for gaussmf is width, then centre, so {2, 5} is a curve centred at 5.
  fis.input = {{{0.0, 1.0}, {{"gaussmf", {2.0, 5.0}}, {"trimf", {0.0, 0.5, 1.0}}}},
               {{-1.0, 1.0}, {{"trapmf", {-1.0, -0.5, 0.5, 1.0}}, {"nomf", {}}}}};
  fis.output = {{{-10.0, 10.0}, {{"linear", {1.0, 2.0, 3.0}}, {"constant", {4.0}}}},
                {{0.0, 5.0}, {{"linear", {0.5, -1.0, 2.0}}}}};
  // Each rule holds one antecedent per input and one consequent per output, as places counted from
  // 1. A consequent 0 means the rule does not serve that output, so {1, 2}, {0, 1} is a rule of
  // output 2 that uses its first function.
  fis.rule = {{{1, 1}, {1, 0}}, {{2, 2}, {2, 0}}, {{1, 2}, {0, 1}}};
  return fis;
}

System two_outputs_model() {
  // Rules per output: the first two rules of the description go to output 1, the third to output
  // 2.
  int rules[] = {2, 1};
  System model(2, 2, rules);
  set_ranges(model, {0.0, -1.0}, {1.0, 1.0}, {-10.0, 0.0}, {10.0, 5.0});
  // The arguments after the model are rule, output and input, all counted from 0. The model keeps
  // the centre first and the width times the square root of 2, so {2, 5} becomes {5, 2 * kSqrt2}.
  set_mf(model, 0, 0, 0, GAUSSMF, {5.0, 2.0 * kSqrt2});
  set_mf(model, 0, 0, 1, TRAPMF, {-1.0, -0.5, 0.5, 1.0});
  // The constant term comes last in the structure and first in the model: linear {1, 2, 3} becomes
  // {3, 1, 2}.
  set_tsk(model, 0, 0, {3.0, 1.0, 2.0});
  set_mf(model, 1, 0, 0, TRIMF, {0.0, 0.5, 1.0});
  set_mf(model, 1, 0, 1, NOMF, {});
  // A constant consequent becomes a linear one whose input coefficients are all zero.
  set_tsk(model, 1, 0, {4.0, 0.0, 0.0});
  // This is rule 3 of the structure, which becomes rule 0 of output 2. It names the same gaussmf
  // as rule 1, so the function appears twice in the model.
  set_mf(model, 0, 1, 0, GAUSSMF, {5.0, 2.0 * kSqrt2});
  set_mf(model, 0, 1, 1, NOMF, {});
  set_tsk(model, 0, 1, {2.0, 0.5, -1.0});
  return model;
}

// A small model the reader must leave alone when it refuses.
System untouched() {
  // The sizes and values differ from two_outputs_model, so even a partial overwrite shows up in
  // the comparison.
  int rules[] = {1};
  System model(1, 1, rules);
  set_mf(model, 0, 0, 0, CONSTMF, {7.0});
  set_tsk(model, 0, 0, {1.0, 2.0});
  return model;
}

// One damaged structure and its report. The test applies change, then omit, then after; a row may
// leave any of these empty.
struct ReadCase {
  const char* name = nullptr;
  std::function<void(Fis&)> change;     // made on the description, before the structure is built
  Omitted omit;                         // fields the built structure leaves out
  std::function<void(mxArray*)> after;  // changes made on the built structure
  const char* printed = nullptr;
};

// A row of kReadCases, naming what it sets: Refusal(NAME), then any of
// change, omit and edit (the fields of ReadCase), and last prints, the
// report the reader must print.
class Refusal {
 public:
  // The setters return the object itself so that a row reads as one chain; prints ends it by
  // returning the finished ReadCase by value, which outlives the temporary builder.
  explicit Refusal(const char* name) { case_.name = name; }
  Refusal& change(std::function<void(Fis&)> description) {
    case_.change = std::move(description);
    return *this;
  }
  Refusal& omit(Omitted fields) {
    case_.omit = std::move(fields);
    return *this;
  }
  Refusal& edit(std::function<void(mxArray*)> structure) {
    case_.after = std::move(structure);
    return *this;
  }
  ReadCase prints(const char* report) {
    case_.printed = report;
    return case_;
  }

 private:
  ReadCase case_;
};

// Expected when the value is no structure or its number of top-level fields is out of bounds. The
// tests accept ten and eleven fields and refuse nine and fourteen.
const char kNoFis[] =
    "Fuzzy Model must be a FIS structure.\nSee also Fuzzy Logic Toolbox Manual.\n\n";
// Expected when the field count passes but a field is absent, of the wrong class or of the wrong
// shape.
const char kMalformed[] =
    "Error reading model.\nFuzzy Model must be a FIS structure.\n"
    "See also Fuzzy Logic Toolbox Manual.\n\n";

// mxGetField gives the array held inside the structure, not a copy, so replacing a field of the
// result edits the structure under test.
mxArray* inputs_of(mxArray* fis) { return mxGetField(fis, 0, "input"); }
mxArray* rules_of(mxArray* fis) { return mxGetField(fis, 0, "rule"); }

// Indices used in the edits count from 0, while the numbers in the reports count from 1: a change
// to f.rule[1] is reported as rule 2. Several rows hold two faults at once to fix the order of the
// checks, so moving a check in the reader can change which report appears.
const ReadCase kReadCases[] = {
    Refusal("nine_fields").omit({"aggMethod"}).prints(kNoFis),
    Refusal("fourteen_fields").change([](Fis& f) { f.extra_fields = 4; }).prints(kNoFis),
    // A missing top-level field is replaced by an extra one, keeping ten fields.
    Refusal("type_missing")
        .change([](Fis& f) { f.extra_fields = 1; })
        .omit({"type"})
        .prints(kMalformed),
    Refusal("type_not_text")
        .edit([](mxArray* s) { replace(s, 0, "type", mxCreateDoubleScalar(1)); })
        .prints(kMalformed),
    Refusal("type_mamdani")
        .change([](Fis& f) { f.type = "mamdani"; })
        .prints("Model 'type' should be 'sugeno'.\n\n"),
    Refusal("type_of_256_characters")
        .change([](Fis& f) { f.type = std::string(256, 's'); })
        .prints(kMalformed),
    Refusal("andMethod_not_text")
        .edit([](mxArray* s) { replace(s, 0, "andMethod", mxCreateDoubleScalar(1)); })
        .prints("Error reading model..\nFuzzy Model must be a FIS structure.\n"
                "See also Fuzzy Logic Toolbox Manual.\n\n"),
    Refusal("andMethod_min")
        .change([](Fis& f) { f.andMethod = "min"; })
        .prints("Implication method must be 'prod'.\n\n"),
    Refusal("defuzzMethod_missing")
        .change([](Fis& f) { f.extra_fields = 1; })
        .omit({"defuzzMethod"})
        .prints(kMalformed),
    Refusal("defuzzMethod_wtsum")
        .change([](Fis& f) { f.defuzzMethod = "wtsum"; })
        .prints("Error, 'defuzzMethod' should be 'wtaver'.\n\n"),
    Refusal("no_outputs_before_no_inputs")
        .change([](Fis& f) {
          // With both lists empty only the missing outputs are reported, which fixes that check as
          // the earlier one.
          f.output.clear();
          f.input.clear();
        })
        .prints("Error, the model has not any Output.\n\n"),
    Refusal("no_inputs")
        .change([](Fis& f) { f.input.clear(); })
        .prints("Error, the model has not any Input.\n\n"),
    Refusal("two_outputs_one_rule")
        .change([](Fis& f) { f.rule.resize(1); })
        .prints("Error, some Outputs of the model have not any Rule.\n\n"),
    Refusal("input_missing")
        .change([](Fis& f) { f.extra_fields = 1; })
        .omit({"input"})
        .prints(kMalformed),
    Refusal("input_not_a_structure")
        .edit([](mxArray* s) { replace(s, 0, "input", mxCreateDoubleScalar(2)); })
        .prints(kMalformed),
    Refusal("rule_empty_double")
        .edit([](mxArray* s) { replace(s, 0, "rule", mxCreateDoubleMatrix(0, 0, mxREAL)); })
        .prints("Error, some Outputs of the model have not any Rule.\n\n"),
    // The first pass sees rule 3's weight before rule 1's unknown MF.
    Refusal("rule3_weight_half_before_bad_mf")
        .change([](Fis& f) {
          f.rule[2].weight = 0.5;
          f.input[0].mf[0].type = "foomf";
        })
        .prints("The rule's weigh: 3 is different of 1.\n\n"),
    Refusal("weight_nan")
        .change([](Fis& f) { f.rule[0].weight = kNaN; })
        .prints("The rule's weigh: 1 is different of 1.\n\n"),
    // A sparse weight is read at its first element, not at its first nonzero.
    Refusal("sparse_weight_0_then_1")
        .edit([](mxArray* s) {
          MxArrayPtr full(double_row({0.0, 1.0}));
          replace(rules_of(s), 1, "weight", sparse_of(full.get()));
        })
        .prints("The rule's weigh: 2 is different of 1.\n\n"),
    // Sparse arrays whose indices do not describe their nonzeros are no numbers.
    Refusal("sparse_range_with_a_row_beyond_its_rows")
        .edit([](mxArray* s) {
          // Both values are nonzero, so the sparse form of this 1 by 2 row stores two elements,
          // each with row index 0.
          MxArrayPtr full(double_row({2.0, 3.0}));
          mxArray* range = sparse_of(full.get());
          // Row index 1 does not exist in an array of one row. The dimensions and the values still
          // look right, so only a check of the indices can find it.
          mxGetIr(range)[1] = 1;
          replace(inputs_of(s), 0, "range", range);
        })
        .prints(kMalformed),
    Refusal("weight_missing").omit({"rule.weight"}).prints(kMalformed),
    Refusal("weight_not_double")
        .edit([](mxArray* s) { replace(rules_of(s), 1, "weight", mxCreateString("1")); })
        .prints(kMalformed),
    Refusal("connection_or")
        .change([](Fis& f) { f.rule[1].connection = 2.0; })
        .prints("The rule's connection: 2 is different of 1, AND.\n\n"),
    Refusal("consequent_of_three_columns")
        .change([](Fis& f) {
          // Two outputs need two columns. This report, unlike most others, ends without a line
          // break.
          f.rule[0].consequent = {1, 0, 0};
        })
        .prints("The size of rule's consequent 1 is not correct."),
    Refusal("consequent_without_rows")
        .edit([](mxArray* s) {
          // The two columns are right, so the number of rows has to be checked as well.
          replace(rules_of(s), 0, "consequent", mxCreateDoubleMatrix(0, 2, mxREAL));
        })
        .prints("The size of rule's consequent 1 is not correct."),
    Refusal("consequent_int32")
        .edit([](mxArray* s) {
          // The size 1 by 2 is correct here, so the refusal rests on the class alone and gives the
          // general report.
          replace(rules_of(s), 0, "consequent", mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
        })
        .prints(kMalformed),
    Refusal("two_consequents")
        .change([](Fis& f) {
          // Both entries are nonzero, so the rule would serve two outputs; in the model a rule
          // belongs to exactly one.
          f.rule[1].consequent = {1, 1};
        })
        .prints("Only one consequent for rule is allowed.\n"),
    Refusal("nan_consequent_counts_as_one")
        .change([](Fis& f) {
          // NaN differs from 0, so it counts as a second consequent and the rule is refused for
          // that, before anyone asks which function NaN names.
          f.rule[1].consequent = {1, kNaN};
        })
        .prints("Only one consequent for rule is allowed.\n"),
    Refusal("antecedent_of_one_column")
        .change([](Fis& f) { f.rule[1].antecedent = {1}; })
        .prints("The size of rule's antecedent 2 is not correct."),
    Refusal("antecedent_int32")
        .edit([](mxArray* s) {
          replace(rules_of(s), 0, "antecedent", mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
        })
        .prints(kMalformed),
    Refusal("consequent_names_missing_mf")
        .change([](Fis& f) {
          // Output 1 has two functions, so place 3 is the first one past the end.
          f.rule[1].consequent = {3, 0};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"),
    Refusal("consequent_inf")
        .change([](Fis& f) {
          f.rule[2].consequent = {0, INFINITY};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 3.\n\n"),
    Refusal("consequent_below_int_range_names_nothing")
        .change([](Fis& f) {
          // -3e9 lies below -2147483648, the smallest 32-bit int, and converting such a double to
          // int is undefined in C++.
          f.rule[2].consequent = {0, -3e9};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 3.\n\n"),
    // Indices are whole numbers: a fraction (a toolbox hedge) or a negative
    // consequent names no MF and is refused, never truncated or skipped.
    Refusal("consequent_fraction_above_one")
        .change([](Fis& f) {
          // Truncated to 1 it would name the linear function of output 1, and the model would load
          // with a meaning the structure does not have.
          f.rule[0].consequent = {1.5, 0};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"),
    Refusal("consequent_fraction_below_one")
        .change([](Fis& f) {
          // Truncated to 0 it would read as no consequent, and the rule would vanish silently.
          f.rule[1].consequent = {0.5, 0};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"),
    Refusal("consequent_negative")
        .change([](Fis& f) {
          f.rule[1].consequent = {-2, 0};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"),
    Refusal("consequent_negative_after_a_named_output")
        .change([](Fis& f) {
          // Unlike NaN in the same place, -1 is reported as a function that cannot be read and not
          // as a second consequent.
          f.rule[0].consequent = {1, -1};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"),
    Refusal("antecedent_hedge")
        .change([](Fis& f) {
          // In this report the first number is the rule and the second the input. Truncated to 1,
          // the value 1.2 would name the trapmf of input 2.
          f.rule[0].antecedent = {1, 1.2};
        })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"),
    Refusal("antecedent_fraction_of_the_last_mf")
        .change([](Fis& f) {
          // Both neighbours of 1.9 are existing functions of input 1, so neither truncating nor
          // rounding would run out of the list; only the test for a whole number refuses it.
          f.rule[2].antecedent = {1.9, 2};
        })
        .prints("Error reading model.\nError reading membership function type: 3, Input: 1.\n\n"),
    Refusal("output_mf_type_not_text")
        .edit([](mxArray* s) {
          // A function whose type is not text gives the same report as a function that does not
          // exist.
          replace(mxGetField(mxGetField(s, 0, "output"), 0, "mf"), 0, "type",
                  mxCreateDoubleScalar(1));
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"),
    Refusal("output_mf_missing")
        .omit({"output.mf"})
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"),
    Refusal("antecedent_zero")
        .change([](Fis& f) {
          // Zero means no function only among consequents. An antecedent must name one; a rule
          // that ignores an input names a nomf function instead.
          f.rule[0].antecedent = {1, 0};
        })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"),
    Refusal("antecedent_negative")
        .change([](Fis& f) {
          f.rule[0].antecedent = {-1, 1};
        })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"),
    Refusal("antecedent_past_last_mf")
        .change([](Fis& f) {
          f.rule[2].antecedent = {3, 1};
        })
        .prints("Error reading model.\nError reading membership function type: 3, Input: 1.\n\n"),
    Refusal("antecedent_nan")
        .change([](Fis& f) {
          f.rule[0].antecedent = {kNaN, 1};
        })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"),
    Refusal("antecedent_beyond_int")
        .change([](Fis& f) {
          // Far beyond the range of int, like the infinite consequent above, but here in an
          // antecedent, where the report names the input.
          f.rule[0].antecedent = {1, 1e300};
        })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"),
    Refusal("input_mf_missing")
        .omit({"input.mf"})
        .prints("Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"),
    Refusal("mf_type_of_16_characters")
        .change([](Fis& f) { f.input[1].mf[0].type = "trapmfxxxxxxxxxx"; })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 2.\n\n"),
    Refusal("mf_type_unknown")
        .change([](Fis& f) { f.input[0].mf[1].type = "dsigmf"; })
        .prints("Membership function was not identified. Rule: 2, Input: 1.\n\n"),
    Refusal("trimf_with_four_params")
        .change([](Fis& f) {
          // The number after "Membership Function" is the input, not the place in its list: this
          // trimf is the second function of input 1, and the report says 1. The rule is 2 because
          // that is the rule that names it.
          f.input[0].mf[1].params = {0, 1, 2, 3};
        })
        .prints("Number of parameters incorrect. Membership Function: 1. Rule: 2.\n\n"),
    Refusal("nomf_with_a_param")
        .change([](Fis& f) { f.input[1].mf[1].params = {0}; })
        .prints("Number of parameters incorrect. Membership Function: 2. Rule: 2.\n\n"),
    Refusal("params_as_column")
        .edit([](mxArray* s) {
          // A gaussmf takes two parameters and this column holds two, so the count is right and
          // only the shape is wrong.
          replace(mxGetField(inputs_of(s), 0, "mf"), 0, "params",
                  mxCreateDoubleMatrix(2, 1, mxREAL));
        })
        .prints("Number of parameters incorrect. Membership Function: 1. Rule: 1.\n\n"),
    Refusal("params_single")
        .edit([](mxArray* s) {
          // The shape 1 by 2 fits a gaussmf, so the class is what gets refused, with the general
          // report and not the one on the number of parameters.
          replace(mxGetField(inputs_of(s), 0, "mf"), 0, "params",
                  mxCreateNumericMatrix(1, 2, mxSINGLE_CLASS, mxREAL));
        })
        .prints(kMalformed),
    Refusal("input_params_missing").omit({"input.mf.params"}).prints(kMalformed),
    Refusal("linear_consequent_too_short")
        .change([](Fis& f) {
          // With two inputs a linear consequent needs three values; this one has only two.
          f.output[1].mf[0].params = {0.5, -1.0};
        })
        .prints("Error reading TSK's consequent parameters.\n\n"),
    Refusal("constant_consequent_empty")
        .change([](Fis& f) { f.output[0].mf[1].params = {}; })
        .prints("Error reading TSK's consequent parameters.\n\n"),
    // The consequent is written after the first input's MF, before the second
    // input is looked at.
    Refusal("consequent_fault_before_second_input")
        .change([](Fis& f) {
          f.output[0].mf[0].params = {1.0};
          // Rule 1 uses this function for input 2, so both faults lie in the same rule and their
          // order decides the report.
          f.input[1].mf[0].type = "foomf";
        })
        .prints("Error reading TSK's consequent parameters.\n\n"),
    Refusal("first_input_fault_before_consequent")
        .change([](Fis& f) {
          // Again both faults are in rule 1, but now the function belongs to input 1, which is
          // read before the consequent.
          f.output[0].mf[0].params = {1.0};
          f.input[0].mf[0].type = "foomf";
        })
        .prints("Membership function was not identified. Rule: 1, Input: 1.\n\n"),
    // A constant has one value, a linear consequent one per input and one
    // more; values beyond them would be dropped without a word.
    Refusal("constant_of_three_values")
        .change([](Fis& f) {
          f.output[0].mf[1].params = {1.0, 2.0, 3.0};
        })
        .prints("Error reading TSK's consequent parameters.\n\n"),
    Refusal("linear_consequent_too_long")
        .change([](Fis& f) {
          f.output[1].mf[0].params = {0.5, -1.0, 2.0, 7.0};
        })
        .prints("Error reading TSK's consequent parameters.\n\n"),
    // A TSK consequent is linear or constant: another function has no value
    // that stands for it.
    Refusal("consequent_trimf")
        .change([](Fis& f) {
          f.output[0].mf[1] = {"trimf", {1.0, 2.0, 3.0}};
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"),
    Refusal("consequent_constmf")
        .change([](Fis& f) { f.output[0].mf[1].type = "constmf"; })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 2.\n\n"),
    // Variables, functions and rules are addressed by their place in a row:
    // a matrix of them has no such order.
    Refusal("inputs_as_a_matrix")
        .edit([](mxArray* s) { replace(s, 0, "input", reshaped(inputs_of(s), 2, 2)); })
        .prints(kMalformed),
    Refusal("outputs_as_a_column")
        .edit(
            [](mxArray* s) { replace(s, 0, "output", reshaped(mxGetField(s, 0, "output"), 2, 1)); })
        .prints(kMalformed),
    Refusal("rules_as_a_matrix")
        .change([](Fis& f) { f.rule.push_back(f.rule[0]); })
        .edit([](mxArray* s) { replace(s, 0, "rule", reshaped(rules_of(s), 2, 2)); })
        .prints(kMalformed),
    Refusal("input_mfs_as_a_matrix")
        .edit([](mxArray* s) {
          mxArray* mfs = mxGetField(inputs_of(s), 0, "mf");
          // Arguments are evaluated before the call, so reshaped still finds the old list in place
          // when it runs.
          replace(inputs_of(s), 0, "mf", reshaped(mfs, 2, 2));
        })
        .prints("Error reading model.\nError reading membership function type: 1, Input: 1.\n\n"),
    Refusal("output_mfs_as_a_column")
        .edit([](mxArray* s) {
          mxArray* outputs = mxGetField(s, 0, "output");
          // As with the inputs, the reshaped list is built before the old one is replaced. The
          // fault surfaces when rule 1 looks up its consequent, which is why the report names a
          // rule.
          replace(outputs, 0, "mf", reshaped(mxGetField(outputs, 0, "mf"), 2, 1));
        })
        .prints("Error reading model.\nIt is not posible read consequent type in rule: 1.\n\n"),
    Refusal("output_params_missing").omit({"output.mf.params"}).prints(kMalformed),
    Refusal("range_of_one_number")
        .change([](Fis& f) { f.input[1].range = {0.0}; })
        .prints(kMalformed),
    Refusal("range_missing").omit({"output.range"}).prints(kMalformed),
};

// googletest finds this overload by the argument's namespace and uses it in failure messages;
// without it a case would be shown as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FisReaderRefuses : public testing::TestWithParam<ReadCase> {};

TEST_P(FisReaderRefuses, WithItsReportAndLeavesTheModelUntouched) {
  const ReadCase& c = GetParam();
  Fis fis = two_outputs();
  // Calling an empty std::function throws std::bad_function_call, so rows that leave a step out
  // must be skipped here and below.
  if (c.change) c.change(fis);
  MxArrayPtr s = to_struct(fis, c.omit);
  if (c.after) c.after(s.get());
  System model = untouched();
  // The capture has to exist before the reader runs, or the report would not be recorded.
  mexhost::Capture capture;
  EXPECT_EQ(FIS2System(s.get(), model), 0);
  EXPECT_EQ(capture.text(), c.printed);
  System expected = untouched();
  expect_same_model(model, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FisReaderRefuses, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                           // The case name becomes part of the test name, so it must be unique in
                           // the table and use only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(FisReader, ReadsRangesMfsAndConsequents) {
  MxArrayPtr s = to_struct(two_outputs());
  // Starting from a filled model of another size shows that a successful read replaces all of it.
  System model = untouched();
  mexhost::Capture capture;
  EXPECT_EQ(FIS2System(s.get(), model), 1);
  EXPECT_EQ(capture.text(), "");
  System expected = two_outputs_model();
  expect_same_model(model, expected);
}

// Replaces every double field of the structure, at any depth, by its sparse equal.
void sparsify(mxArray* s) {
  // A structure array holds its fields once per element, so both elements and fields must be
  // walked to reach every variable, function and rule.
  for (size_t e = 0; e < mxGetNumberOfElements(s); ++e) {
    for (int f = 0; f < mxGetNumberOfFields(s); ++f) {
      mxArray* value = mxGetFieldByNumber(s, e, f);
      if (mxIsStruct(value)) {
        sparsify(value);
      } else if (mxIsDouble(value) && !mxIsSparse(value)) {
        mxSetFieldByNumber(s, e, f, sparse_of(value));
        // mxSetFieldByNumber does not free the value it displaces. The old array is destroyed last
        // because sparse_of reads it first.
        mxDestroyArray(value);
      }
    }
  }
}

TEST(FisReader, ReadsSparseNumbersAsTheFullOnes) {
  // Zeros among the params, ranges, antecedents and consequents: a sparse
  // array stores only the other elements.
  Fis fis = two_outputs();
  // Only rule 1 names this function, so one entry of the expected model changes with it.
  fis.input[1].mf[0].params = {-10.0, 0.0, 8.0, 16.0};
  fis.output[0].mf[0].params = {0.0, 2.0, 0.0};
  System expected = two_outputs_model();
  set_mf(expected, 0, 0, 1, TRAPMF, {-10.0, 0.0, 8.0, 16.0});
  // The structure's {0, 2, 0} has constant 0 and coefficients 0 and 2, which gives {0, 0, 2} with
  // the constant in front.
  set_tsk(expected, 0, 0, {0.0, 0.0, 2.0});
  MxArrayPtr s = to_struct(fis);
  sparsify(s.get());
  // Makes sure a nested array really became sparse; otherwise the test could pass on full arrays.
  // It looks at the first function of input 2.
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
  // These three methods are set to values other than the usual ones and must have no effect on the
  // result.
  fis.impMethod = "min";
  fis.orMethod = "anything";
  fis.aggMethod = "sum";
  fis.input[0].mf[0].type = "GaussMF";
  fis.input[1].mf[1].type = "NOMF";
  fis.output[0].mf[0].type = "LINEAR";
  // An eleventh top-level field is within the accepted number.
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
  // The temporary vector lives until the constructor returns, so its pointer is good for this call
  // only.
  System expected(1, 1, std::vector<int>{MF_TYPE_COUNT}.data());
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    std::vector<double> params, library;
    // The values differ within a type, so swapped parameters are noticed: for t = 3 they run -3,
    // -2.5, -2 and so on.
    for (int p = 0; p < MF_PARAM_NUMBER[t]; ++p) params.push_back(0.5 * p - t);
    library = params;
    // Only the gaussian types are stored differently from the structure. Each pair of width and
    // centre is turned round and the width scaled, so {s1, c1, s2, c2} becomes {c1, s1 * kSqrt2,
    // c2, s2 * kSqrt2}.
    if (t == GAUSSMF || t == GAUSS2MF) {
      for (size_t p = 0; p + 1 < params.size(); p += 2) {
        library[p] = params[p + 1];
        library[p + 1] = params[p] * kSqrt2;
      }
    }
    std::string type = MF_NAMES[t];
    for (char& ch : type) ch = ascii_lower(ch);
    // Creates the single input on the first turn and does nothing afterwards, so the functions
    // pile up in one list.
    fis.input.resize(1);
    fis.input[0].mf.push_back({type, params});
    // Function t was just added at place t + 1, so rule t names it and lands at rule t of the
    // model.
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
  // Negative zero compares equal to 0, so it has to mean no consequent and not a negative index.
  fis.rule[0].consequent = {1.0, -0.0};
  MxArrayPtr s = to_struct(fis);
  System model;
  EXPECT_EQ(FIS2System(s.get(), model), 1);
  System expected = two_outputs_model();
  expect_same_model(model, expected);
}

TEST(FisReader, SkipsRulesWithoutConsequentAndOutputsMayEndWithoutRules) {
  Fis fis = two_outputs();
  // Rule 2 has no consequent at all. Three rules for two outputs pass the check that refuses a
  // structure with fewer rules than outputs, even though none of them serves output 2.
  fis.rule = {{{1, 1}, {1, 0}}, {{1, 1}, {0, 0}}, {{2, 2}, {1, 0}}};
  MxArrayPtr s = to_struct(fis);
  System model;
  ASSERT_EQ(FIS2System(s.get(), model), 1);
  EXPECT_EQ(model.rules(0), 2);
  EXPECT_EQ(model.rules(1), 0);
  // The third rule moves up to place 1 of output 1. A trimf there proves it, since the skipped
  // rule would have brought a gaussmf.
  EXPECT_EQ(model.read_Rule(1, 0)->read_function(0)->type(), TRIMF);
}

TEST(FisReader, GivesRulesThatNameOneMfIndependentCopies) {
  MxArrayPtr s = to_struct(two_outputs());
  System model;
  ASSERT_EQ(FIS2System(s.get(), model), 1);
  // Rules 1 and 3 of the structure name the same gaussmf. Changing the centre in one must leave
  // the value 5 in the other, so the two cannot share one object.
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
