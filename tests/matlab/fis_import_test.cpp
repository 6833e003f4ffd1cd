/*
 * Checks normalize_fis, which rewrites a Sugeno model structure into a form that FIS2System can
 * read or refuses it with a message. The table cases edit the model of base(), turn it into a
 * structure with to_struct and pass it to the import, first by raw pointer, then by its owning
 * pointer. Accepted results go through FIS2System and are compared with a System built by
 * model_of. Refused ones must give the exact message and no warnings. The text made by dump()
 * serves as proof that a structure did not change. Single tests at the end cover list shapes,
 * numbering, combined changes and input the import passes on.
 */
#include "matlab/fis_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fis_builder.h"
#include "matlab/aux_matlab.h"

using namespace fistest;

namespace {

// Two inputs on [0, 10], one output; rule 1 tests MF 1 of both inputs, rule 2 MF 2.
Fis base() {
  // A rule lists its antecedent, one 1-based MF number per input, then its consequent, one per
  // output. Weight and connection are left to the builder's defaults, and the cases set them where
  // they matter.
  Fis fis;
  fis.input = {{{0.0, 10.0}, {{"trimf", {0, 5, 10}}, {"gaussmf", {2, 5}}}},
               {{0.0, 10.0}, {{"trapmf", {0, 2, 8, 10}}, {"sigmf", {1, 5}}}}};
  fis.output = {{{-10.0, 10.0}, {{"linear", {1, 2, 3}}, {"constant", {4}}}}};
  fis.rule = {{{1, 1}, {1}}, {{2, 2}, {2}}};
  return fis;
}

// The model of base(), with each rule's functions given as (type, library params).
struct MF {
  TYPE_MF type;
  std::vector<double> params;
};

// The index order is rules[output][rule][input] and tsk[output][rule]. Both tables need the same
// outer sizes, and each rule needs two functions, because the number of inputs is fixed at 2.
System model_of(const std::vector<std::vector<std::vector<MF>>>& rules,
                const std::vector<std::vector<std::vector<double>>>& tsk) {
  std::vector<int> counts;
  // Rules are counted per output, since splitting a multi-output rule can leave the outputs with
  // different numbers of them.
  for (const auto& output : rules) counts.push_back(static_cast<int>(output.size()));
  System model(2, static_cast<int>(rules.size()), counts.data());
  // These limits repeat the ranges of base() and of the second output some cases add; a case that
  // changed a range would need its own model.
  std::vector<double> out_min(rules.size(), -10.0), out_max(rules.size(), 10.0);
  set_ranges(model, {0.0, 0.0}, {10.0, 10.0}, out_min, out_max);
  for (size_t o = 0; o < rules.size(); ++o) {
    for (size_t r = 0; r < rules[o].size(); ++r) {
      for (int i = 0; i < 2; ++i) {
        set_mf(model, static_cast<int>(r), static_cast<int>(o), i, rules[o][r][i].type,
               rules[o][r][i].params);
      }
      set_tsk(model, static_cast<int>(r), static_cast<int>(o), tsk[o][r]);
    }
  }
  return model;
}

const MF kTri{TRIMF, {0, 5, 10}};
// The toolbox order is width then centre, [2 5]; here the centre comes first. The width is
// rescaled too: (2 * sqrt 2) squared is 8, the same as the 2 * sigma^2 of the toolbox formula with
// sigma 2.
const MF kGauss{GAUSSMF, {5, 2 * kSqrt2}};
const MF kTrap{TRAPMF, {0, 2, 8, 10}};
const MF kSig{SIGMF, {1, 5}};
const MF kNone{NOMF, {}};
// The toolbox puts the constant term last, so the 3 moves to the front and the two input
// coefficients follow it.
const std::vector<double> kLinear{3, 1, 2};  // [1 2 3] as coefficients a0, a1, a2
// A constant output is a linear one whose input coefficients are zero.
const std::vector<double> kConstant{4, 0, 0};

// Every class, size and value of an array, fields by name, as text.
std::string dump(const mxArray* a) {
  if (a == nullptr) return "null";
  std::string text = std::to_string(mxGetM(a)) + "x" + std::to_string(mxGetN(a));
  if (mxIsChar(a)) return text + "'" + text_value_of(a) + "'";
  if (mxIsDouble(a)) {
    // With %.17g two different finite doubles never print alike, so equal text means equal values.
    // The longest output, with space, sign, point and exponent, is 25 characters and fits.
    char buffer[32];
    for (double v : doubles_of(a)) {
      std::snprintf(buffer, sizeof buffer, " %.17g", v);
      text += buffer;
    }
    return text;
  }
  // For other classes only the size is shown, so two such arrays of one size but different
  // contents would dump alike.
  if (!mxIsStruct(a)) return text + "?";
  for (size_t e = 0; e < mxGetNumberOfElements(a); ++e) {
    for (int f = 0; f < mxGetNumberOfFields(a); ++f) {
      text += std::string(" {") + mxGetFieldNameByNumber(a, f) + ": " +
              dump(mxGetFieldByNumber(a, e, f)) + "}";
    }
  }
  return text;
}

// Every warning ends in a newline, so one string comparison checks the number, order and wording
// of the warnings together.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A null change leaves base() as it is. The warnings text is in the form joined() gives, with a
// newline after each line. The expected model is a function, so it is built only when its case
// runs.
struct ChangeCase {
  const char* name;
  std::function<void(Fis&)> change;
  const char* warnings;
  std::function<System()> expected;
};

const ChangeCase kChangeCases[] = {
    {"nothing_to_change", nullptr, "",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, kSig}}}, {{kLinear, kConstant}});
     }},
    {"antecedent_zero_becomes_a_nomf_of_that_input",
     [](Fis& f) {
       // Each input has two MFs of its own, so the added nomf is number 3 on both. The warnings go
       // by input, not by rule: input 1 comes first although its zero is in rule 2.
       f.rule[0].antecedent = {1, 0};
       f.rule[1].antecedent = {0, 2};
     },
     "input 1: antecedent 0 of rule 2 becomes its MF 3, a nomf\n"
     "input 2: antecedent 0 of rule 1 becomes its MF 3, a nomf\n",
     [] {
       return model_of({{{kTri, kNone}, {kNone, kSig}}}, {{kLinear, kConstant}});
     }},
    {"gbellmf_becomes_bellmf",
     [](Fis& f) {
       // The mixed case is deliberate: the type is matched without regard to case, and the warning
       // shows it in lower case.
       f.input[0].mf[1] = {"GBellMF", {2, 3, 5}};
     },
     "input 1, MF 2 ('mf2'): type 'gbellmf' becomes 'bellmf', the same function\n",
     [] {
       return model_of({{{kTri, kTrap}, {{BELLMF, {2, 3, 5}}, kSig}}}, {{kLinear, kConstant}});
     }},
    // Equal slopes and c1 < c2: the first sigmoid is above the second everywhere.
    {"dsigmf_positive_over_the_range_becomes_sig2mf",
     [](Fis& f) {
       // At x = 5 the sigmoids are about 0.982 and 0.018, a difference of 0.964. As the difference
       // stays positive on [0, 10], cutting it at 0 would change nothing, and the type can be
       // replaced.
       f.input[1].mf[1] = {"dsigmf", {2, 3, 2, 7}};
     },
     "input 2, MF 2 ('mf2'): type 'dsigmf' becomes 'sig2mf', the same function over the input's "
     "range\n",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, {SIG2MF, {2, 3, 2, 7}}}}}, {{kLinear, kConstant}});
     }},
    {"psigmf_is_read_as_it_is",
     [](Fis& f) {
       // The slopes have opposite signs, so the product is a bump between 3 and 7. FIS2System
       // reads this type itself, hence no warning.
       f.input[1].mf[1] = {"psigmf", {2, 3, -2, 7}};
     },
     "",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, {PSIGMF, {2, 3, -2, 7}}}}},
                       {{kLinear, kConstant}});
     }},
    {"zero_padded_params_become_the_first_k",
     [](Fis& f) {
       // A trimf takes three parameters, so only the fourth is padding; the leading 0 is a real
       // parameter and stays. The gaussmf takes two and loses three zeros.
       f.input[0].mf[0].params = {0, 5, 10, 0};
       f.input[0].mf[1].params = {2, 5, 0, 0, 0};
     },
     "input 1, MF 1 ('mf1'): trimf params [0 5 10 0], padded with zeros, become their first 3\n"
     "input 1, MF 2 ('mf2'): gaussmf params [2 5 0 0 0], padded with zeros, become their first "
     "2\n",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, kSig}}}, {{kLinear, kConstant}});
     }},
    {"multi_output_rule_becomes_one_rule_per_output",
     [](Fis& f) {
       f.output.push_back({{-10.0, 10.0}, {{"linear", {0.5, -1, 2}}}});
       // Rule 1 names both outputs and is split, while the 0 in rule 2 means it has no part in
       // output 2. Output 1 therefore ends with two rules and output 2 with one.
       f.rule[0].consequent = {1, 1};
       f.rule[1].consequent = {2, 0};
     },
     "rule 1 names outputs 1 and 2: it becomes one rule per output, rules 1 and 2 of the result\n",
     [] {
       // The second output's [0.5 -1 2] becomes {2, 0.5, -1}, constant first, as with kLinear.
       return model_of({{{kTri, kTrap}, {kGauss, kSig}}, {{kTri, kTrap}}},
                       {{kLinear, kConstant}, {{2, 0.5, -1}}});
     }},
    {"impMethod_becomes_prod", [](Fis& f) { f.impMethod = "min"; },
     "impMethod 'min' becomes 'prod': a Sugeno model's evaluation does not use it\n",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, kSig}}}, {{kLinear, kConstant}});
     }},
    {"andMethod_algebraic_product_becomes_prod", [](Fis& f) { f.andMethod = "algebraic_product"; },
     "andMethod 'algebraic_product' becomes 'prod', the same product\n",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, kSig}}}, {{kLinear, kConstant}});
     }},
    {"or_rule_with_one_tested_input_becomes_an_and_rule",
     [](Fis& f) {
       f.orMethod = "max";
       // With only input 1 tested, max has a single operand and returns it unchanged, so AND gives
       // the same degree. The untested input 2 is then filled with a nomf, which is why that
       // warning comes second.
       f.rule[0].antecedent = {1, 0};
       f.rule[0].connection = 2;
     },
     "rule 1: an OR rule with one tested input (input 1) becomes an AND rule, with the same "
     "firing degree\n"
     "input 2: antecedent 0 of rule 1 becomes its MF 3, a nomf\n",
     [] {
       return model_of({{{kTri, kNone}, {kGauss, kSig}}}, {{kLinear, kConstant}});
     }},
    {"weight_becomes_a_constmf_on_an_untested_input",
     [](Fis& f) {
       // The rule must leave an input untested to make room for the constmf. Under the product,
       // gaussmf(x1) * 0.25 is the weighted firing degree. The slot is then taken, so no nomf is
       // added for it.
       f.rule[1].antecedent = {2, 0};
       f.rule[1].weight = 0.25;
     },
     "rule 2: weight 0.25 becomes a constmf of 0.25 on input 2, which the rule does not test\n",
     [] {
       return model_of({{{kTri, kTrap}, {kGauss, {CONSTMF, {0.25}}}}}, {{kLinear, kConstant}});
     }},
};

// GoogleTest finds this overload and prints a case by its name instead of its raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class FisImportChanges : public testing::TestWithParam<ChangeCase> {};

TEST_P(FisImportChanges, WithAWarningEachAndLeavesTheCallersStructureAlone) {
  const ChangeCase& c = GetParam();
  Fis fis = base();
  // Calling an empty std::function would throw, and the case with nothing to change has one.
  if (c.change) c.change(fis);
  MxArrayPtr s = to_struct(fis);
  const std::string before = dump(s.get());
  // A raw pointer leaves ownership with s, so the import has to work on a copy; the dump below
  // would show any write to the original.
  FisImport result = normalize_fis(s.get());
  EXPECT_EQ(dump(s.get()), before);
  ASSERT_NE(result.fis, nullptr) << result.refusal;
  EXPECT_EQ(result.refusal, "");
  EXPECT_EQ(joined(result.warnings), c.warnings);
  System model;
  // Collects what FIS2System prints, so that a failed read shows its reason in the assertion
  // message.
  mexhost::Capture capture;
  ASSERT_EQ(FIS2System(result.fis.get(), model), 1) << capture.text();
  System expected = c.expected();
  expect_same_model(model, expected);

  // Normalised in place, the structure becomes the same result.
  FisImport in_place = normalize_fis(s);
  // On success the import takes the structure over and leaves s null. This call therefore comes
  // last, after everything that still needs s.
  EXPECT_EQ(s, nullptr);
  ASSERT_NE(in_place.fis, nullptr) << in_place.refusal;
  EXPECT_EQ(dump(in_place.fis.get()), dump(result.fis.get()));
  EXPECT_EQ(in_place.warnings, result.warnings);
}

// Every double array at any depth of s replaced by the sparse array of its values.
void sparsify(mxArray* s) {
  // Walks all elements of a structure array and descends into nested ones, so ranges, params and
  // rule fields are converted at their own depth. Text fields are left alone.
  for (size_t e = 0; e < mxGetNumberOfElements(s); ++e) {
    for (int f = 0; f < mxGetNumberOfFields(s); ++f) {
      mxArray* value = mxGetFieldByNumber(s, e, f);
      if (value != nullptr && mxIsStruct(value)) {
        sparsify(value);
      } else if (value != nullptr && mxIsDouble(value) && !mxIsSparse(value)) {
        // The old array is destroyed only after sparse_of has read it and the field points to the
        // new one; setting a field does not free its former value.
        mxSetFieldByNumber(s, e, f, sparse_of(value));
        mxDestroyArray(value);
      }
    }
  }
}

// Sparse arrays hold only their nonzeros: indices, weights, params and ranges
// read from them are those of the full arrays.
TEST_P(FisImportChanges, ReadsSparseArraysAsTheFullOnes) {
  const ChangeCase& c = GetParam();
  Fis fis = base();
  if (c.change) c.change(fis);
  MxArrayPtr s = to_struct(fis);
  sparsify(s.get());
  FisImport result = normalize_fis(s.get());
  ASSERT_NE(result.fis, nullptr) << result.refusal;
  // The same text is expected as for full arrays. For instance, params [0 5 10 0] store only 5 and
  // 10 when sparse, yet must still be reported as four values of which the first 3 are kept.
  EXPECT_EQ(joined(result.warnings), c.warnings);
  System model;
  mexhost::Capture capture;
  ASSERT_EQ(FIS2System(result.fis.get(), model), 1) << capture.text();
  System expected = c.expected();
  expect_same_model(model, expected);
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FisImportChanges, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& info) {
                           return std::string(info.param.name);
                         });

// Here change must be set, as the test calls it without a check. The refusal is compared directly,
// so it has no newline at the end.
struct RefusalCase {
  const char* name;
  std::function<void(Fis&)> change;
  const char* refusal;
};

const RefusalCase kRefusalCases[] = {
    {"mamdani", [](Fis& f) { f.type = "Mamdani"; },
     "type 'Mamdani': a Mamdani model cannot be represented"},
    {"and_min", [](Fis& f) { f.andMethod = "min"; },
     "andMethod 'min': AND methods other than prod cannot be represented"},
    {"not_antecedent",
     [](Fis& f) {
       // A negative number negates the MF it names, here MF 1 of input 2. Messages count rules and
       // inputs from 1, so rule[1] is rule 2.
       f.rule[1].antecedent = {2, -1};
     },
     "rule 2, input 2: a NOT antecedent (-1) cannot be represented"},
    {"hedge_antecedent",
     [](Fis& f) {
       // A fractional MF number carries a hedge; it is refused rather than rounded to MF 1.
       f.rule[0].antecedent = {1.2, 1};
     },
     "rule 1, input 1: a hedge (antecedent 1.2) cannot be represented"},
    {"not_consequent", [](Fis& f) { f.rule[1].consequent = {-2}; },
     "rule 2, output 1: a NOT consequent (-2) cannot be represented"},
    {"hedge_consequent", [](Fis& f) { f.rule[1].consequent = {2.3}; },
     "rule 2, output 1: a hedge (consequent 2.3) cannot be represented"},
    {"or_with_two_tested_inputs", [](Fis& f) { f.rule[0].connection = 2; },
     "rule 1, inputs 1 and 2: an OR rule with two or more tested inputs cannot be represented"},
    {"or_testing_no_input",
     [](Fis& f) {
       f.rule[0].antecedent = {0, 0};
       f.rule[0].connection = 2;
     },
     "rule 1: an OR rule that tests no input cannot be represented"},
    {"or_under_an_unknown_method",
     [](Fis& f) {
       // Only one input is tested, which under max would have become an AND rule. The unknown
       // method name alone is what leads to the refusal.
       f.orMethod = "my_or";
       f.rule[0].antecedent = {0, 1};
       f.rule[0].connection = 2;
     },
     "rule 1: an OR rule under orMethod 'my_or' cannot be represented"},
    {"weight_on_a_rule_testing_every_input", [](Fis& f) { f.rule[1].weight = 0.5; },
     "rule 2: weight 0.5 cannot be represented: the rule tests every input"},
    {"weight_nan",
     [](Fis& f) {
       // Input 2 is left untested so that a constmf would have a place; the refusal is then due to
       // the NaN, not to a lack of room.
       f.rule[0].antecedent = {1, 0};
       f.rule[0].weight = kNaN;
     },
     "rule 1: weight NaN cannot be represented"},
    {"fuzzylite_function_consequent",
     [](Fis& f) {
       f.output[0].mf[1] = {"function", {1}};
     },
     "rule 2, output 1: MF 2 is a fuzzylite function term, which cannot be represented"},
    {"fuzzylite_function_antecedent",
     [](Fis& f) {
       // Written with a capital to show that the type is matched in any case. Rule 1 tests this
       // MF, and the message names that rule.
       f.input[1].mf[0] = {"Function", {}};
     },
     "rule 1, input 2: MF 1 is a fuzzylite function term, which cannot be represented"},
    {"consequent_neither_linear_nor_constant", [](Fis& f) { f.output[0].mf[1].type = "my_output"; },
     "rule 2, output 1: MF 2 of type 'my_output', neither linear nor constant, cannot be "
     "represented"},
    // Refused after changes to the methods, a type, params and a rule's antecedent.
    {"not_consequent_after_changes",
     [](Fis& f) {
       // Every edit up to the connection is one the import accepts by itself, and only the last is
       // refused. The import thus has changes already made to discard, or to undo when it works in
       // place.
       f.andMethod = "algebraic_product";
       f.impMethod = "min";
       f.orMethod = "max";
       f.input[0].mf[1] = {"gbellmf", {1, 2, 5, 0}};
       f.rule[0].antecedent = {1, 0};
       f.rule[0].connection = 2;
       f.rule[1].consequent = {-2};
     },
     "rule 2, output 1: a NOT consequent (-2) cannot be represented"},
    // (x - 3) - 2 (x - 4) is 5 - x, below 0 from x = 5 on.
    {"dsigmf_below_zero_in_the_range",
     [](Fis& f) {
       // A sigmoid rises with its exponent, so comparing exponents is enough: at x = 10 they are 7
       // and 12, and the difference is negative inside [0, 10].
       f.input[1].mf[1] = {"dsigmf", {1, 3, 2, 4}};
     },
     "input 2, MF 2 ('mf2'): dsigmf [1 3 2 4] falls below 0 within the input's range, where the "
     "toolkit cuts it to 0; it cannot be represented"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class FisImportRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(FisImportRefuses, WithOneLineNamingTheConstruct) {
  const RefusalCase& c = GetParam();
  Fis fis = base();
  c.change(fis);
  MxArrayPtr s = to_struct(fis);
  const std::string before = dump(s.get());
  // The import reports through its result only; the check below that nothing was captured keeps it
  // from printing as well.
  mexhost::Capture capture;
  FisImport result = normalize_fis(s.get());
  EXPECT_EQ(result.fis, nullptr);
  EXPECT_EQ(result.refusal, c.refusal);
  // Holds also for the case refused after several changes: their warnings are dropped, as no
  // converted model is returned.
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(dump(s.get()), before);

  // Refused in place, the structure is handed back as it was, changes undone.
  FisImport in_place = normalize_fis(s);
  EXPECT_EQ(in_place.fis, nullptr);
  EXPECT_EQ(in_place.refusal, c.refusal);
  // Unlike on success, the caller gets its pointer back. The assertion stops the test here,
  // because a null s would make the dump below meaningless.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(dump(s.get()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FisImportRefuses, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                           return std::string(info.param.name);
                         });

// Two weights of one value share a constmf; the nomfs come after it.
// Variables, their functions and rules are addressed by their place in a row;
// a matrix or a column of them is refused, whatever else the model holds.
TEST(FisImport, RefusesListsThatAreNoRows) {
  struct Case {
    const char* list;
    std::function<void(mxArray*)> reshape;
    const char* refusal;
  };
  // The lists are reshaped in the finished structure, after to_struct, because a Fis holds them as
  // plain vectors without a shape.
  const Case cases[] = {
      {"inputs",
       [](mxArray* s) { replace(s, 0, "input", reshaped(mxGetField(s, 0, "input"), 2, 2)); },
       "input: a 2-by-2 structure array; the inputs must be a row of them (1-by-n)"},
      {"outputs",
       [](mxArray* s) { replace(s, 0, "output", reshaped(mxGetField(s, 0, "output"), 2, 1)); },
       "output: a 2-by-1 structure array; the outputs must be a row of them (1-by-n)"},
      {"rules", [](mxArray* s) { replace(s, 0, "rule", reshaped(mxGetField(s, 0, "rule"), 2, 2)); },
       "rule: a 2-by-2 structure array; the rules must be a row of them (1-by-n)"},
      {"an input's MFs",
       [](mxArray* s) {
         mxArray* inputs = mxGetField(s, 0, "input");
         // Element indices are 0-based here, so 1 is the variable the message calls input 2.
         replace(inputs, 1, "mf", reshaped(mxGetField(inputs, 1, "mf"), 2, 1));
       },
       "input 2: mf is a 2-by-1 structure array; the MFs must be a row of them (1-by-n)"},
  };
  for (const Case& c : cases) {
    // All cases share the assertions below; the trace tells which list a failure belongs to.
    SCOPED_TRACE(c.list);
    Fis fis = base();
    fis.andMethod = "algebraic_product";  // a change that would otherwise be made
    MxArrayPtr s = to_struct(fis);
    c.reshape(s.get());
    // Taken after the reshape, so the comparison expects the odd shape to be kept; dump() prints
    // sizes and would show a change.
    const std::string before = dump(s.get());
    FisImport result = normalize_fis(s.get());
    EXPECT_EQ(result.fis, nullptr);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_TRUE(result.warnings.empty());
    EXPECT_EQ(dump(s.get()), before);
  }
}

TEST(FisImport, NumbersTheAddedFunctionsAfterTheInputsOwn) {
  Fis fis = base();
  // Rule 1 puts its weight on input 2 as MF 3. Rule 2 tests nothing: its weight goes to the first
  // input, also as MF 3, and its other zero becomes a nomf. Rule 3 has the same weight as rule 1
  // and reuses MF 3 of input 2, so that nomf is number 4.
  fis.rule = {{{1, 0}, {1}, 0.5}, {{0, 0}, {2}, 0.5}, {{2, 0}, {1}, 0.5}};
  MxArrayPtr s = to_struct(fis);
  FisImport result = normalize_fis(s.get());
  ASSERT_NE(result.fis, nullptr) << result.refusal;
  EXPECT_EQ(joined(result.warnings),
            "rule 1: weight 0.5 becomes a constmf of 0.5 on input 2, which the rule does not test\n"
            "rule 2: weight 0.5 becomes a constmf of 0.5 on input 1, which the rule does not test\n"
            "rule 3: weight 0.5 becomes a constmf of 0.5 on input 2, which the rule does not test\n"
            "input 2: antecedent 0 of rule 2 becomes its MF 4, a nomf\n");
  const mxArray* rules = get(result.fis.get(), "rule");
  EXPECT_EQ(doubles_of(get(rules, "antecedent", 0)), (std::vector<double>{1, 3}));
  EXPECT_EQ(doubles_of(get(rules, "antecedent", 1)), (std::vector<double>{3, 4}));
  EXPECT_EQ(doubles_of(get(rules, "antecedent", 2)), (std::vector<double>{2, 3}));
  // The constmf now carries the weight; a weight left at 0.5 would count twice.
  for (size_t r = 0; r < 3; ++r)
    EXPECT_EQ(doubles_of(get(rules, "weight", r)), std::vector<double>{1});
  const mxArray* in2 = get(get(result.fis.get(), "input"), "mf", 1);
  // Two MFs of its own, one constmf and one nomf. Checked with ASSERT because elements 2 and 3 are
  // read next.
  ASSERT_EQ(mxGetN(in2), 4u);
  EXPECT_EQ(text_value_of(get(in2, "name", 2)), "weight");
  EXPECT_EQ(text_value_of(get(in2, "type", 2)), "constmf");
  EXPECT_EQ(doubles_of(get(in2, "params", 2)), std::vector<double>{0.5});
  EXPECT_EQ(text_value_of(get(in2, "name", 3)), "unused");
  EXPECT_EQ(text_value_of(get(in2, "type", 3)), "nomf");
  EXPECT_EQ(mxGetN(get(in2, "params", 3)), 0u);
}

// Several constructs in one model; the split rule keeps its weight's constmf.
TEST(FisImport, MixesChangesInOneModel) {
  Fis fis = base();
  fis.impMethod = "max";
  // Both the type and the padding need a change. The type comes first, so the second warning
  // already says bellmf.
  fis.input[0].mf[1] = {"gbellmf", {2, 3, 5, 0}};
  fis.output.push_back({{-10.0, 10.0}, {{"linear", {0.5, -1, 2}}}});
  // Rule 1 is weighted and names both outputs. Its weight becomes a constmf before the split, so
  // both copies test that function and no second one is added.
  fis.rule = {{{1, 0}, {1, 1}, 0.5}, {{2, 2}, {2, 0}}};
  MxArrayPtr s = to_struct(fis);
  FisImport result = normalize_fis(s.get());
  ASSERT_NE(result.fis, nullptr) << result.refusal;
  EXPECT_EQ(joined(result.warnings),
            "impMethod 'max' becomes 'prod': a Sugeno model's evaluation does not use it\n"
            "input 1, MF 2 ('mf2'): type 'gbellmf' becomes 'bellmf', the same function\n"
            "input 1, MF 2 ('mf2'): bellmf params [2 3 5 0], padded with zeros, become their "
            "first 3\n"
            "rule 1: weight 0.5 becomes a constmf of 0.5 on input 2, which the rule does not test\n"
            "rule 1 names outputs 1 and 2: it becomes one rule per output, rules 1 and 2 of the "
            "result\n");
  System model;
  ASSERT_EQ(FIS2System(result.fis.get(), model), 1);
  const MF half{CONSTMF, {0.5}};
  // Output 2 has a single rule, the copy of rule 1, with the same two functions as the first rule
  // of output 1.
  System expected = model_of({{{kTri, half}, {{BELLMF, {2, 3, 5}}, kSig}}, {{kTri, half}}},
                             {{kLinear, kConstant}, {{2, 0.5, -1}}});
  expect_same_model(model, expected);
}

// What the import does not recognise is copied as it is, and FIS2System
// reports it as it would on the caller's structure.
TEST(FisImport, LeavesOtherFaultsToTheReader) {
  Fis fis = base();
  // Three faults at once: an MF number beyond the two of input 1, a type the reader does not know,
  // and a rule with one antecedent for two inputs.
  fis.rule[1].antecedent = {3, 2};
  fis.input[1].mf[0].type = "linsmf";
  fis.rule.push_back({{1}, {1}});
  MxArrayPtr s = to_struct(fis);
  FisImport result = normalize_fis(s.get());
  ASSERT_NE(result.fis, nullptr);
  EXPECT_TRUE(result.warnings.empty());
  // Equal dumps mean the copy was not altered in any field, not even around the faulty ones.
  EXPECT_EQ(dump(result.fis.get()), dump(s.get()));

  std::string direct, normalized;
  System model;
  {
    // Each capture has its own block, so the first ends before the second begins and the two
    // messages stay separate.
    mexhost::Capture capture;
    EXPECT_EQ(FIS2System(s.get(), model), 0);
    direct = capture.text();
  }
  {
    mexhost::Capture capture;
    EXPECT_EQ(FIS2System(result.fis.get(), model), 0);
    normalized = capture.text();
  }
  EXPECT_EQ(normalized, direct);
  // Only one of the faults is reported: rule 1 tests MF 1 of input 2, the one with the unknown
  // type.
  EXPECT_EQ(direct, "Membership function was not identified. Rule: 1, Input: 2.\n\n");
}

TEST(FisImport, AValueThatIsNoStructureIsPassedOn) {
  // A plain number is neither refused nor warned about; it comes back as a copy, and judging it is
  // left to whoever reads the result.
  MxArrayPtr number(mxCreateDoubleScalar(3.0));
  FisImport result = normalize_fis(number.get());
  ASSERT_NE(result.fis, nullptr);
  EXPECT_EQ(dump(result.fis.get()), "1x1 3");
}

}  // namespace
