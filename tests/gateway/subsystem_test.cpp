// Built once per gateway build: GATEWAY_SUITE, GATEWAY_SOURCE and
// GATEWAY_RULE_COUNT_MESSAGE name the build and its own texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "../matlab/fis_builder.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "mex_host.h"

using namespace fistest;

namespace {

// Drives the gateway's mexFunction through the substitute host and checks what it prints and what
// it leaves in the result slot. Arguments are built as owning arrays, gathered by list() and
// passed to run(), which captures the printed text and hands back the first result. Refused calls
// are rows of a table, run by one parameterised test that compares the whole output. Several
// accepted calls select the same three rules and share expect_reduced_model(). The FIS object
// tests swap functions into the host; these talk to the tests through two globals, which a test
// sets before the calls it judges.
std::string report(const std::string& message) {
  return std::string("??? Error using ==> ") + GATEWAY_SOURCE + "\b\b\b\n" + message + "\n\n";
}

// The expected texts are spelled out here rather than put together from the library's constants,
// so a changed constant shows up as a failed case.
const std::string kInputCountReport = report("Error in number of arguments. of in, see the help.");
const std::string kOutputCountReport =
    report("Error in number of arguments. of out, see the help.");
const std::string kEmptyOrNanReport =
    report("Empty and NaN matrices are not valid inputs arguments.");
const std::string kSizeMismatchReport = report(
    "Error in inputs arguments The sizes of Outputs and Rules must be the same, see the help.");
const std::string kNotVectorsReport = report("Error in inputs arguments, see the help.");
const std::string kModelReport = report("Error reading model.");
const std::string kRuleCountReport = report(GATEWAY_RULE_COUNT_MESSAGE);

const std::string kData = TSK_TEST_DATA;

// The model of two_outputs_three_rules.fis as a structure: output 1 has two
// rules, output 2 one, and the rule of output 2 comes first.
Fis two_outputs_three_rules() {
  Fis fis;
  fis.input = {
      {{0.0, 1.0},
       {{"trimf", {0.0, 0.25, 0.5}}, {"gaussmf", {0.3, 0.5}}, {"gauss2mf", {0.2, 0.1, 0.4, 0.6}}}},
      {{-1.0, 1.0},
       {{"nomf", {}}, {"trapmf", {0.25, 0.5, 0.75, 1.0}}, {"bellmf", {0.25, 2.5, 0.5}}}}};
  fis.output = {{{-10.0, 10.0}, {{"linear", {2.0, -0.5, 1.5}}, {"linear", {0.125, 3.0, 0.0}}}},
                {{0.0, 5.0}, {{"linear", {0.5, 0.25, -1.0}}}}};
  // Each rule lists its antecedent (one membership function per input, counted from 1) and its
  // consequent (one per output, 0 for none). So {{3, 3}, {0, 1}} belongs to output 2 only, and
  // rules 1 and 2 of output 1 are the second and third entries.
  fis.rule = {{{3, 3}, {0, 1}}, {{1, 1}, {1, 0}}, {{2, 2}, {2, 0}}};
  return fis;
}

MxArrayPtr row(std::vector<double> values) { return MxArrayPtr(double_row(values)); }
MxArrayPtr column(std::vector<double> values) {
  MxArrayPtr a(mxCreateDoubleMatrix(values.size(), 1, mxREAL));
  for (size_t k = 0; k < values.size(); ++k) mxGetPr(a.get())[k] = values[k];
  return a;
}
MxArrayPtr text(const std::string& s) { return MxArrayPtr(mxCreateString(s.c_str())); }
MxArrayPtr fis_struct() { return to_struct(two_outputs_three_rules()); }

// Owns the array of the first result slot; fis is null when the gateway left that slot empty.
struct Result {
  int status;
  std::string printed;
  MxArrayPtr fis;
};

// Calls the gateway the way MATLAB does, with nlhs results asked for.
Result run(std::vector<MxArrayPtr> args, int nlhs = 1) {
  // Only borrowed pointers: args keeps the arrays alive until run returns, so a test that wants to
  // look at its arguments after the call cannot use run.
  std::vector<const mxArray*> prhs;
  for (const MxArrayPtr& a : args) prhs.push_back(a.get());
  // Four slots whatever nlhs is, because the gateway may fill the first one even when no result is
  // asked for, and some cases ask for two.
  mxArray* plhs[4] = {nullptr, nullptr, nullptr, nullptr};
  mexhost::Capture capture;
  int status = mexhost::call(mexFunction, nlhs, plhs, static_cast<int>(prhs.size()), prhs.data(),
                             "subsystem");
  // The text has to be taken while capture is still in scope.
  Result result{status, capture.text(), MxArrayPtr(plhs[0])};
  for (int k = 1; k < 4; ++k) mxDestroyArray(plhs[k]);
  return result;
}

// Moves the owning pointers into a vector one by one. The comma fold works from left to right, so
// the first argument becomes prhs[0], and with no arguments at all the result is an empty vector,
// as the no_arguments case needs.
template <class... Arrays>
std::vector<MxArrayPtr> list(Arrays... arrays) {
  std::vector<MxArrayPtr> result;
  (result.push_back(std::move(arrays)), ...);
  return result;
}

// One refused call. The arguments are a function rather than arrays, so they are built when the
// case runs, and the struct stays copyable for the parameter generator although the arrays have
// single owners.
struct ReportCase {
  const char* name;
  std::function<std::vector<MxArrayPtr>()> arguments;
  int nlhs;
  std::string printed;
};

// GoogleTest finds this by its name and signature and shows the case name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

// Writes through int*, so it relies on int having 32 bits like the elements of the array.
MxArrayPtr int32_row(std::vector<int> values) {
  MxArrayPtr a(mxCreateNumericMatrix(1, values.size(), mxINT32_CLASS, mxREAL));
  for (size_t k = 0; k < values.size(); ++k) static_cast<int*>(mxGetData(a.get()))[k] = values[k];
  return a;
}

MxArrayPtr single_row(std::vector<float> values) {
  MxArrayPtr a(mxCreateNumericMatrix(1, values.size(), mxSINGLE_CLASS, mxREAL));
  for (size_t k = 0; k < values.size(); ++k) static_cast<float*>(mxGetData(a.get()))[k] = values[k];
  return a;
}

// Goes through a full row, so a 0 among the values is an element of the array like the others but
// need not be stored.
MxArrayPtr sparse_row(std::vector<double> values) {
  return MxArrayPtr(sparse_of(row(values).get()));
}
MxArrayPtr sparse_column(std::vector<double> values) {
  return MxArrayPtr(sparse_of(column(values).get()));
}

// A sparse logical row of true and false.
MxArrayPtr sparse_logical_row(std::vector<bool> values) {
  // Room for as many stored elements as there are columns, enough when every value is true.
  MxArrayPtr a(mxCreateSparseLogicalMatrix(1, values.size(), values.size()));
  size_t p = 0;
  for (size_t j = 0; j < values.size(); ++j) {
    // Entry j of Jc is the number of elements stored before column j. For {true, false, true} the
    // entries are 0, 1, 1 and, from the line after the loop, 2; equal neighbours mark the empty
    // column in the middle.
    mxGetJc(a.get())[j] = p;
    if (!values[j]) continue;
    // The only row is row 0; Ir counts from 0.
    mxGetIr(a.get())[p] = 0;
    static_cast<mxLogical*>(mxGetData(a.get()))[p++] = true;
  }
  // The closing entry gives the total of stored elements; without it the last column would have no
  // end.
  mxGetJc(a.get())[values.size()] = p;
  return a;
}

// A 1-by-n sparse row of zeros: n elements held in next to no memory.
MxArrayPtr zeros_row(size_t n) { return MxArrayPtr(mxCreateSparse(1, n, 0, mxREAL)); }

// 2097152 is 2^21; the two cases that expect this line pass 2^21 + 1 pairs.
const std::string kPairLimitLine =
    "Too many pairs of indices: at most 2097152 rules can be kept.\n";

// Refused only for its type, with a line of its own before the model report. That line tells
// whether the gateway got as far as reading the model, which the cases about the order of checks
// depend on.
MxArrayPtr mamdani() {
  Fis fis = two_outputs_three_rules();
  fis.type = "mamdani";
  return to_struct(fis);
}

// Grouped in the order the gateway checks: number of arguments, number of results, empty or NaN
// arrays, sizes, vector shape, number of pairs, the model, and last the indices. The table copies
// the report strings, so it must stay below them: globals of one file are initialised from top to
// bottom.
const ReportCase kReportCases[] = {
    {"two_arguments", [] { return list(fis_struct(), row({1})); }, 1, kInputCountReport},
    {"four_arguments",
     [] {
       return list(fis_struct(), row({1, 2}), row({1, 1}), row({1}));
     },
     1, kInputCountReport},
    {"no_arguments", [] { return list(); }, 0, kInputCountReport},
    {"argument_count_before_result_count", [] { return list(fis_struct()); }, 2, kInputCountReport},
    {"two_results",
     [] {
       return list(fis_struct(), row({1, 2}), row({1, 1}));
     },
     2, kOutputCountReport},
    {"empty_outputs", [] { return list(fis_struct(), row({}), row({1})); }, 1, kEmptyOrNanReport},
    {"nan_rules", [] { return list(fis_struct(), row({1}), row({kNaN})); }, 1, kEmptyOrNanReport},
    {"nan_first_output",
     [] {
       // A NaN counts as a NaN matrix when it is the first element; nan_later_output has it in
       // second place and gets the rule count report instead.
       return list(fis_struct(), row({kNaN, 1}), row({1, 1}));
     },
     1, kEmptyOrNanReport},
    {"nan_single_rules", [] { return list(fis_struct(), row({1}), single_row({NAN})); }, 1,
     kEmptyOrNanReport},
    {"empty_model", [] { return list(row({}), row({1}), row({1})); }, 1, kEmptyOrNanReport},
    {"nan_model", [] { return list(row({kNaN}), row({1}), row({1})); }, 1, kEmptyOrNanReport},
    {"empty_model_name", [] { return list(text(""), row({1}), row({1})); }, 1, kEmptyOrNanReport},
    {"text_outputs",
     [] {
       // Two characters match the two rules in size, so it is the class of the array that is
       // refused.
       return list(fis_struct(), text("12"), row({1, 1}));
     },
     1, kEmptyOrNanReport},
    {"complex_rules",
     [] { return list(fis_struct(), row({1}), MxArrayPtr(mxCreateDoubleMatrix(1, 1, mxCOMPLEX))); },
     1, kEmptyOrNanReport},
    {"cell_rules",
     [] { return list(fis_struct(), row({1}), MxArrayPtr(mxCreateCellMatrix(1, 1))); }, 1,
     kEmptyOrNanReport},
    {"sparse_nan_first_output",
     [] {
       return list(fis_struct(), sparse_row({kNaN, 1}), row({1, 1}));
     },
     1, kEmptyOrNanReport},
    {"sparse_rules_with_a_row_beyond_their_rows",
     [] {
       MxArrayPtr rules = sparse_row({1, 2});
       // The row has a single row, numbered 0, so a stored element in row 1 lies outside the
       // array.
       mxGetIr(rules.get())[1] = 1;
       return list(fis_struct(), row({1, 2}), std::move(rules));
     },
     1, kEmptyOrNanReport},
    // Sparse index lists hold their zeros too: shapes and lengths count them.
    {"sparse_row_and_full_column",
     [] {
       // Both hold three elements; only the orientation differs, and that is enough for the size
       // report.
       return list(fis_struct(), sparse_row({2, 0, 1}), column({1, 2, 1}));
     },
     1, kSizeMismatchReport},
    {"sparse_matrices",
     [] {
       // Equal sizes pass the size comparison, so these reach the check that each argument is a
       // row or a column.
       return list(fis_struct(), MxArrayPtr(mxCreateSparse(2, 2, 1, mxREAL)),
                   MxArrayPtr(mxCreateSparse(2, 2, 1, mxREAL)));
     },
     1, kNotVectorsReport},
    // Refused before the model is read: the mamdani model is not looked at.
    {"pairs_beyond_the_limit",
     [] {
       return list(mamdani(), zeros_row((size_t{1} << 21) + 1), zeros_row((size_t{1} << 21) + 1));
     },
     1, kPairLimitLine + kNotVectorsReport},
    {"pairs_beyond_the_limit_in_columns",
     [] {
       MxArrayPtr outputs(mxCreateSparse((size_t{1} << 21) + 1, 1, 0, mxREAL));
       MxArrayPtr rules(mxCreateSparse((size_t{1} << 21) + 1, 1, 0, mxREAL));
       return list(mamdani(), std::move(outputs), std::move(rules));
     },
     1, kPairLimitLine + kNotVectorsReport},
    {"row_and_column",
     [] {
       return list(fis_struct(), row({2, 1, 1}), column({1, 2, 1}));
     },
     1, kSizeMismatchReport},
    {"lengths_differ",
     [] {
       return list(fis_struct(), row({2, 1, 1}), row({1, 2}));
     },
     1, kSizeMismatchReport},
    {"matrices",
     [] {
       return list(fis_struct(), MxArrayPtr(mxCreateDoubleMatrix(2, 2, mxREAL)),
                   MxArrayPtr(mxCreateDoubleMatrix(2, 2, mxREAL)));
     },
     1, kNotVectorsReport},
    {"model_name_fis2",
     [] {
       // The plain model report, without the "readfis:" line that a missing .fis file produces:
       // this ending is not handed to readfis.
       return list(text("model.fis2"), row({1, 2}), row({1, 1}));
     },
     1, kModelReport},
    {"model_number",
     [] {
       // Neither empty nor NaN, so it passes the first checks and is refused only when it is read
       // as a model.
       return list(row({5}), row({1, 2}), row({1, 1}));
     },
     1, kModelReport},
    {"model_structure_of_nine_fields",
     [] {
       return list(to_struct(two_outputs_three_rules(), {"aggMethod"}), row({1, 2}), row({1, 1}));
     },
     1, kModelReport},
    {"model_mamdani_structure",
     [] {
       return list(mamdani(), row({1, 2}), row({1, 1}));
     },
     1, "Model 'type' should be 'sugeno'.\n\n" + kModelReport},
    {"model_mamdani_fis_file",
     [] { return list(text(kData + "/mamdani.fis"), row({1}), row({1})); }, 1,
     "Model 'type' should be 'sugeno'.\n\n" + kModelReport},
    {"model_min_and_fis_file",
     [] { return list(text(kData + "/min_and.fis"), row({1}), row({1})); }, 1,
     "Implication method must be 'prod'.\n\n" + kModelReport},
    {"model_missing_fis_file",
     [] { return list(text(kData + "/missing.fis"), row({1}), row({1})); }, 1,
     "readfis: " + kData + "/missing.fis: cannot open the file\n" + kModelReport},
    {"model_missing_txt_file",
     [] {
       return list(text(kData + "/missing.txt"), row({1, 2}), row({1, 1}));
     },
     1, kModelReport},
    // Index checks come after the model: a bad model hides bad indices.
    {"bad_model_before_bad_indices", [] { return list(mamdani(), row({0}), row({0})); }, 1,
     "Model 'type' should be 'sugeno'.\n\n" + kModelReport},
    {"output_without_rule",
     [] {
       // Both pairs exist in the model, but they leave output 2 without a rule, and each output
       // needs one.
       return list(fis_struct(), row({1, 1}), row({1, 2}));
     },
     1, kRuleCountReport},
    {"nan_later_output",
     [] {
       return list(fis_struct(), row({1, kNaN}), row({1, 1}));
     },
     1, kRuleCountReport},
    {"output_past_last",
     [] {
       // The model has two outputs. A bad output index gives the rule count report alone, while
       // the bad rule indices below also print "Rule limit exceeded." first.
       return list(fis_struct(), row({1, 2, 3}), row({1, 1, 1}));
     },
     1, kRuleCountReport},
    {"rule_zero",
     [] {
       return list(fis_struct(), row({1, 2}), row({0, 1}));
     },
     1, "Rule limit exceeded.\n" + kRuleCountReport},
    {"rule_half",
     [] {
       // Truncation toward zero turns 0.5 into 0, which is below the first rule.
       return list(fis_struct(), row({1, 2}), row({1, 0.5}));
     },
     1, "Rule limit exceeded.\n" + kRuleCountReport},
    {"rule_negative",
     [] {
       return list(fis_struct(), row({1, 2}), row({-2, 1}));
     },
     1, "Rule limit exceeded.\n" + kRuleCountReport},
    {"rule_past_last",
     [] {
       // Output 1 has two rules, so 3 is the first index past its last.
       return list(fis_struct(), row({1, 2}), row({3, 1}));
     },
     1, "Rule limit exceeded.\n" + kRuleCountReport},
    {"rule_beyond_int",
     [] {
       return list(fis_struct(), row({1, 2}), row({1, 1e10}));
     },
     1, "Rule limit exceeded.\n" + kRuleCountReport},
    {"rule_infinite",
     [] {
       return list(fis_struct(), row({1, 2}), row({1, -INFINITY}));
     },
     1, "Rule limit exceeded.\n" + kRuleCountReport},
    {"sparse_zero_output",
     [] {
       // The middle element is not stored, yet it still stands for output 0 and spoils the whole
       // call, although the other two pairs would give each output a rule.
       return list(fis_struct(), sparse_row({2, 0, 1}), row({1, 2, 1}));
     },
     1, kRuleCountReport},
    // One 1 and 99,999 zeros: a crash once, when the stored values were read as all of them.
    {"long_sparse_rows",
     [] {
       MxArrayPtr outputs = zeros_row(100000), rules = zeros_row(100000);
       for (MxArrayPtr* a : {&outputs, &rules}) {
         mxGetPr(a->get())[0] = 1;
         // Each column from the second on is empty: column 0 holds the one stored element, and the
         // running count stays at 1 up to the closing entry.
         for (size_t j = 1; j <= 100000; ++j) mxGetJc(a->get())[j] = 1;
       }
       return list(fis_struct(), std::move(outputs), std::move(rules));
     },
     1, kRuleCountReport},
    {"output_beyond_int",
     [] {
       return list(fis_struct(), row({1, 4294967297.0}), row({1, 1}));
     },
     1, kRuleCountReport},
};

// Fixture of the report cases only. The plain TESTs below share the suite name but do not derive
// from this class and have no parameter.
class GATEWAY_SUITE : public testing::TestWithParam<ReportCase> {};

// A refusal still returns status 0, since the gateway prints its report and raises no error. The
// comparison is exact, so lines printed before the report must be part of the expected text.
TEST_P(GATEWAY_SUITE, PrintsItsReportLastAndReturnsNoResult) {
  const ReportCase& c = GetParam();
  Result result = run(c.arguments(), c.nlhs);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.printed, c.printed);
  EXPECT_EQ(result.fis, nullptr);
}

// The case names become parts of test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Reports, GATEWAY_SUITE, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                           return std::string(info.param.name);
                         });

// The reduced model of outputs [2 1 1], rules [1 2 1] on two_outputs_three_rules,
// field by field. The Gaussian widths are those of the .fis file times scale.
void expect_reduced_model(const mxArray* fis, double scale) {
  // A failed ASSERT leaves only this helper, not the test that called it, so a caller that goes on
  // must not count on the checks here having passed.
  ASSERT_NE(fis, nullptr);
  ASSERT_TRUE(mxIsStruct(fis));
  ASSERT_EQ(mxGetM(fis), 1u);
  ASSERT_EQ(mxGetN(fis), 1u);
  expect_field_names(fis, kTopFieldNames);
  expect_fixed_texts(fis);

  // Compares one numeric row. The length is asserted first, because the loop indexes both vectors.
  // EXPECT_DOUBLE_EQ allows a few units in the last place, which widths rescaled by sqrt(2) may
  // need.
  auto expect_values = [](const mxArray* value, std::vector<double> expected, std::string where) {
    std::vector<double> actual = doubles_of(value);
    ASSERT_EQ(actual.size(), expected.size()) << where;
    EXPECT_EQ(mxGetM(value), 1u) << where;
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(actual[k], expected[k]) << where;
  };

  struct Variable {
    const char* name;
    std::vector<const char*> mf_names, mf_types;
    std::vector<std::vector<double>> params;
  };
  // The pairs are (output 2, rule 1), (output 1, rule 2) and (output 1, rule 1). Rules are
  // numbered within their output in the order they were asked for, so R1 of output 1 is the
  // source's rule 2 (gaussmf, trapmf) and R2 its rule 1 (trimf, nomf). In the Gaussian types the
  // widths come first in each pair of parameters, and only they are scaled.
  const Variable inputs[] = {
      {"Input1",
       {"R1-In1-Out1", "R2-In1-Out1", "R1-In1-Out2"},
       {"gaussmf", "trimf", "gauss2mf"},
       {{0.3 * scale, 0.5}, {0.0, 0.25, 0.5}, {0.2 * scale, 0.1, 0.4 * scale, 0.6}}},
      {"Input2",
       {"R1-In2-Out1", "R2-In2-Out1", "R1-In2-Out2"},
       {"trapmf", "nomf", "bellmf"},
       {{0.25, 0.5, 0.75, 1.0}, {}, {0.25, 2.5, 0.5}}},
  };
  const Variable outputs[] = {
      {"Output1",
       {"R1-Out1", "R2-Out1"},
       {"linear", "linear"},
       {{0.125, 3.0, 0.0}, {2.0, -0.5, 1.5}}},
      {"Output2", {"R1-Out2"}, {"linear"}, {{0.5, 0.25, -1.0}}},
  };
  for (const char* list : {"input", "output"}) {
    const mxArray* variables = get(fis, list);
    const Variable* expected = std::string(list) == "input" ? inputs : outputs;
    ASSERT_EQ(mxGetN(variables), 2u) << list;
    for (int v = 0; v < 2; ++v) {
      EXPECT_EQ(text_value_of(get(variables, "name", v)), expected[v].name);
      // The subsystem's ranges, not the source's.
      expect_values(get(variables, "range", v), {-100.0, 100.0}, expected[v].name);
      const mxArray* mfs = get(variables, "mf", v);
      // Each input holds one membership function per selected rule, three here; each output holds
      // one per rule of its own, two and one.
      ASSERT_EQ(mxGetN(mfs), expected[v].mf_names.size()) << expected[v].name;
      for (size_t k = 0; k < expected[v].mf_names.size(); ++k) {
        EXPECT_EQ(text_value_of(get(mfs, "name", k)), expected[v].mf_names[k]);
        EXPECT_EQ(text_value_of(get(mfs, "type", k)), expected[v].mf_types[k])
            << expected[v].mf_names[k];
        expect_values(get(mfs, "params", k), expected[v].params[k], expected[v].mf_names[k]);
      }
    }
  }
  const mxArray* rules = get(fis, "rule");
  ASSERT_EQ(mxGetN(rules), 3u);
  // The rules come out grouped by output, whatever the order of the pairs: the first two use
  // functions 1 and 2 of output 1, the third uses function 1 of output 2.
  const std::vector<double> consequents[] = {{1, 0}, {2, 0}, {0, 1}};
  for (int t = 0; t < 3; ++t) {
    std::string where = "rule " + std::to_string(t + 1);
    // No membership function is shared between rules, so rule t + 1 uses function t + 1 of both
    // inputs.
    expect_values(get(rules, "antecedent", t), {t + 1.0, t + 1.0}, where);
    expect_values(get(rules, "consequent", t), consequents[t], where);
    expect_values(get(rules, "weight", t), {1.0}, where);
    expect_values(get(rules, "connection", t), {1.0}, where);
  }
}

TEST(GATEWAY_SUITE, ReducesAFisStructure) {
  Result result = run(list(fis_struct(), row({2, 1, 1}), row({1, 2, 1})));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
}

// Also passes both index lists as columns, which must select the same rules as rows do.
TEST(GATEWAY_SUITE, ReducesAFisFileReadThroughReadfis) {
  Result result =
      run(list(text(kData + "/two_outputs_three_rules.fis"), column({2, 1, 1}), column({1, 2, 1})));
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
}

TEST(GATEWAY_SUITE, ReducesATxtModelFile) {
  Result result =
      run(list(text(kData + "/two_outputs_three_rules.txt"), row({2, 1, 1}), row({1, 2, 1})));
  EXPECT_EQ(result.printed, "");
  // Widths read from the TXT file come out divided by sqrt(2), so 0.3 becomes about 0.2121 in the
  // structure.
  expect_reduced_model(result.fis.get(), 1.0 / kSqrt2);
}

// In MATLAB a call with nlhs 0 may still set plhs[0], which then becomes ans.
TEST(GATEWAY_SUITE, FillsTheFirstSlotAlsoWithoutAResultAskedFor) {
  Result result = run(list(fis_struct(), row({2, 1, 1}), row({1, 2, 1})), 0);
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
}

TEST(GATEWAY_SUITE, TruncatesIndicesTowardZero) {
  // Outputs 2.9, 1.5, 1.0 become 2, 1, 1 and rules 1.99, 2.9, 1.2 become 1, 2, 1; rounding to the
  // nearest would give other pairs.
  Result result = run(list(fis_struct(), row({2.9, 1.5, 1.0}), row({1.99, 2.9, 1.2})));
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
}

TEST(GATEWAY_SUITE, ConvertsIndexArraysOfOtherRealClasses) {
  MxArrayPtr logical_rules(mxCreateLogicalMatrix(1, 3));
  for (int k = 0; k < 3; ++k) static_cast<mxLogical*>(mxGetData(logical_rules.get()))[k] = true;
  Result from_int = run(list(fis_struct(), int32_row({2, 1, 1}), single_row({1.0f, 2.0f, 1.0f})));
  EXPECT_EQ(from_int.printed, "");
  expect_reduced_model(from_int.fis.get(), 1.0);
  // true selects rule 1 of each output.
  Result from_logical = run(list(fis_struct(), int32_row({1, 2, 1}), std::move(logical_rules)));
  EXPECT_EQ(from_logical.printed, "");
  ASSERT_NE(from_logical.fis, nullptr);
  // The pairs are (1, 1), (2, 1) and (1, 1) again: a pair given twice is kept twice, so three
  // rules come out.
  EXPECT_EQ(mxGetN(get(from_logical.fis.get(), "rule")), 3u);
}

TEST(GATEWAY_SUITE, ReadsSparseIndexArraysAsTheFullOnes) {
  Result from_sparse = run(list(fis_struct(), sparse_row({2, 1, 1}), sparse_row({1, 2, 1})));
  EXPECT_EQ(from_sparse.printed, "");
  expect_reduced_model(from_sparse.fis.get(), 1.0);
  // One sparse list and one full list may be mixed as long as their shapes agree.
  Result from_columns = run(list(fis_struct(), sparse_column({2, 1, 1}), column({1, 2, 1})));
  EXPECT_EQ(from_columns.printed, "");
  expect_reduced_model(from_columns.fis.get(), 1.0);
  // true selects rule 1 of each output, as a full logical array does.
  Result from_logical = run(list(fis_struct(), row({1, 2}), sparse_logical_row({true, true})));
  Result from_full = run(list(fis_struct(), row({1, 2}), row({1, 1})));
  EXPECT_EQ(from_logical.printed, "");
  ASSERT_NE(from_logical.fis, nullptr);
  ASSERT_NE(from_full.fis, nullptr);
  // Both results are read back into models, so the comparison covers all that expect_same_model
  // looks at and not just the number of rules.
  System a, b;
  ASSERT_EQ(FIS2System(from_logical.fis.get(), a), 1);
  ASSERT_EQ(FIS2System(from_full.fis.get(), b), 1);
  expect_same_model(a, b);
}

// --- FIS objects, as MATLAB R2018b and later hands them over ---

int conversions = 0;
// The array that readfis_giving copies. It is borrowed, so the test that sets it must keep the
// array alive during the call.
const mxArray* readfis_gives = nullptr;

// Returns a copy, because the caller will own the result while the object keeps its own contents.
void convert_to_struct_counting(int, mxArray* plhs[], int, const mxArray* prhs[]) {
  ++conversions;
  plhs[0] = mxDuplicateArray(mexhost::object_contents(prhs[0]));
}
void convert_to_struct_failing(int, mxArray*[], int, const mxArray*[]) {
  ++conversions;
  mexPrintf("the model cannot be had\n");
  mexhost::fail();
}
// Succeeds as a call but returns something that is no structure, which must be refused like a
// failure.
void convert_to_struct_giving_a_number(int, mxArray* plhs[], int, const mxArray*[]) {
  ++conversions;
  plhs[0] = mxCreateDoubleScalar(1);
}
// Prints the same line as convert_to_struct_failing; the test that compares the two outputs
// depends on it.
void readfis_failing(int, mxArray*[], int, const mxArray*[]) {
  mexPrintf("the model cannot be had\n");
  mexhost::fail();
}
void readfis_giving_a_number(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleScalar(1);
}
void readfis_giving(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxDuplicateArray(readfis_gives);
}

// release() gives up the ownership of contents, so the array is not destroyed twice.
MxArrayPtr object(const char* class_name, MxArrayPtr contents) {
  return MxArrayPtr(mexhost::create_object(class_name, contents.release()));
}

// Registers fn under name for the lifetime of the object.
struct Registered {
  std::string name;
  Registered(const char* n, mexhost::MexFunction fn) : name(n) {
    mexhost::register_function(name, fn);
  }
  // A null function brings back the host's own one, if it has any. Being in the destructor, this
  // also happens when a failed ASSERT leaves the test early, so the next test does not inherit the
  // replacement.
  ~Registered() { mexhost::register_function(name, nullptr); }
};

TEST(GATEWAY_SUITE, ReadsAFisObjectAsTheStructureItConvertsTo) {
  Registered counting("convertToStruct", convert_to_struct_counting);
  conversions = 0;
  Result result = run(list(object("sugfis", fis_struct()), row({2, 1, 1}), row({1, 2, 1})));
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
  // Checked before the next call, which converts an object too and would raise the count.
  EXPECT_EQ(conversions, 1);
  // A model the reader refuses prints what the structure prints.
  Result refused = run(list(object("mamfis", mamdani()), row({1, 2}), row({1, 1})));
  EXPECT_EQ(refused.printed, run(list(mamdani(), row({1, 2}), row({1, 1}))).printed);
  EXPECT_EQ(refused.fis, nullptr);
  // The host's own convertToStruct gives the object's structure too.
  mexhost::register_function("convertToStruct", nullptr);
  Result built_in = run(list(object("sugfis", fis_struct()), row({2, 1, 1}), row({1, 2, 1})));
  EXPECT_EQ(built_in.printed, "");
  expect_reduced_model(built_in.fis.get(), 1.0);
}

TEST(GATEWAY_SUITE, ReadsTheFisObjectThatReadfisReturns) {
  // Declared before the registration, so it is destroyed after it, and the replaced readfis cannot
  // outlive the array it copies.
  MxArrayPtr given = object("sugfis", fis_struct());
  readfis_gives = given.get();
  Registered readfis("readfis", readfis_giving);
  // No file of this name is needed: the replaced readfis ignores its arguments.
  Result result = run(list(text("model.fis"), row({2, 1, 1}), row({1, 2, 1})));
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
}

// A conversion that fails is refused as a readfis that fails: its own lines,
// then the model report; an object of another class is never converted.
TEST(GATEWAY_SUITE, RefusesAFailedConversionAsAFailedReadfis) {
  // Pairs a conversion with the readfis that goes wrong in the same way. A null readfis marks the
  // class that is not converted, where there is nothing to compare with; conversions is the
  // expected count.
  struct Case {
    const char* what;
    mexhost::MexFunction convert, readfis;
    const char* class_name;
    int conversions;
  };
  const Case cases[] = {
      {"conversion fails", convert_to_struct_failing, readfis_failing, "sugfis", 1},
      {"conversion gives no structure", convert_to_struct_giving_a_number, readfis_giving_a_number,
       "mamfis", 1},
      {"another class", convert_to_struct_counting, nullptr, "plant_model", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Registered convert("convertToStruct", c.convert);
    conversions = 0;
    Result from_object = run(list(object(c.class_name, fis_struct()), row({1, 2}), row({1, 1})));
    EXPECT_EQ(from_object.fis, nullptr);
    EXPECT_EQ(conversions, c.conversions);
    if (!c.readfis) {
      EXPECT_EQ(from_object.printed, kModelReport);
      continue;
    }
    Registered readfis("readfis", c.readfis);
    Result from_readfis = run(list(text("model.fis"), row({1, 2}), row({1, 1})));
    EXPECT_EQ(from_object.printed, from_readfis.printed);
    // Guards the comparison above, which would also hold if both calls printed nothing but the
    // model report.
    EXPECT_NE(from_object.printed, kModelReport);  // the lines of the failure come first
  }
}

TEST(GATEWAY_SUITE, SelectsOnePairFromScalars) {
  Fis fis;
  fis.input = {{{0.0, 1.0}, {{"trimf", {0.0, 0.5, 1.0}}}}};
  fis.output = {{{0.0, 1.0}, {{"linear", {2.0, 3.0}}, {"constant", {4.0}}}}};
  fis.rule = {{{1}, {1}}, {{1}, {2}}};
  Result result = run(list(to_struct(fis), row({1}), row({2})));
  EXPECT_EQ(result.printed, "");
  ASSERT_NE(result.fis, nullptr);
  const mxArray* mfs = get(get(result.fis.get(), "output"), "mf");
  ASSERT_EQ(mxGetN(mfs), 1u);
  // Rule 2 has the constant consequent 4. With one input it comes out as a coefficient of 0 for
  // that input followed by the constant, so {4} becomes {0, 4}.
  EXPECT_EQ(doubles_of(get(mfs, "params")), (std::vector<double>{0.0, 4.0}));
}

TEST(GATEWAY_SUITE, StartsAfreshAfterAReport) {
  // Output 2 gets no rule here, so the call stops after the model has been read; the next call
  // must show no trace of it.
  EXPECT_EQ(run(list(fis_struct(), row({1, 1}), row({1, 2}))).printed, kRuleCountReport);
  Result result = run(list(fis_struct(), row({2, 1, 1}), row({1, 2, 1})));
  EXPECT_EQ(result.printed, "");
  expect_reduced_model(result.fis.get(), 1.0);
}

TEST(GATEWAY_SUITE, LeavesTheArgumentsUnchanged) {
  MxArrayPtr model = fis_struct();
  // A deep copy taken before the call, to compare the model argument with afterwards.
  MxArrayPtr before(mxDuplicateArray(model.get()));
  MxArrayPtr outputs = row({2, 1, 1});
  MxArrayPtr rules = row({1, 2, 1});
  // Calls the host directly instead of through run, which would destroy the arguments before they
  // could be looked at.
  const mxArray* prhs[] = {model.get(), outputs.get(), rules.get()};
  mxArray* plhs[1] = {nullptr};
  mexhost::Capture capture;
  ASSERT_EQ(mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem"), 0);
  MxArrayPtr result(plhs[0]);
  System read, again;
  ASSERT_EQ(FIS2System(model.get(), read), 1);
  ASSERT_EQ(FIS2System(before.get(), again), 1);
  expect_same_model(read, again);
  EXPECT_EQ(doubles_of(outputs.get()), (std::vector<double>{2, 1, 1}));
}

}  // namespace
