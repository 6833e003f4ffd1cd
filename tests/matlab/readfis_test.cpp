/*
 * Runs readfis through the MEX host on data files and on text written to temporary files, and
 * checks either the returned structure or the one line reported. The helper read_fis returns a
 * status, the printed text and the result, which is null after a failure, so tests check the
 * status before they look into fields. Most faulty inputs come from one small valid model in which
 * a range of lines is replaced or removed, which makes the expected line numbers easy to follow.
 * The last test feeds in many damaged versions of a good file and accepts either outcome as long
 * as its form is right.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fis_builder.h"
#include "fis_file_helpers.h"
#include "matlab/fis_files.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

namespace {

using V = std::vector<double>;

// The pointer belongs to s and is valid only while the result that holds it lives. i counts from 0
// and picks the element of a structure array, so field(in, "name", 1) is the name of the second
// input.
const mxArray* field(const mxArray* s, const char* name, mwIndex i = 0) {
  return mxGetField(s, i, name);
}

// The ASSERT leaves only this helper, not the test that called it. Values are compared exactly,
// without tolerance, and the check of one row tells a row from a column.
void expect_row(const mxArray* a, const V& values) {
  ASSERT_TRUE(mxIsDouble(a));
  EXPECT_EQ(mxGetM(a), 1u);
  EXPECT_EQ(values_of(a), values);
}

TEST(ReadFis, ReadsATwoOutputSugenoModelFieldByField) {
  const Called r = read_fis(data_file("two_output_sugeno.fis"));
  // The printed text is added to the failure message, since it holds the reader's reason.
  ASSERT_EQ(r.status, 0) << r.printed;
  EXPECT_EQ(r.printed, "");
  const mxArray* fis = r.result.get();
  ASSERT_TRUE(mxIsStruct(fis));
  EXPECT_EQ(mxGetM(fis), 1u);
  EXPECT_EQ(mxGetN(fis), 1u);
  fistest::expect_field_names(fis, fistest::kTopFieldNames);
  EXPECT_EQ(text_of(field(fis, "name")), "two_outputs");
  EXPECT_EQ(text_of(field(fis, "type")), "sugeno");
  EXPECT_EQ(text_of(field(fis, "andMethod")), "prod");
  EXPECT_EQ(text_of(field(fis, "orMethod")), "probor");
  EXPECT_EQ(text_of(field(fis, "defuzzMethod")), "wtaver");
  EXPECT_EQ(text_of(field(fis, "impMethod")), "prod");
  EXPECT_EQ(text_of(field(fis, "aggMethod")), "sum");

  const mxArray* in = field(fis, "input");
  ASSERT_TRUE(mxIsStruct(in));
  EXPECT_EQ(mxGetM(in), 1u);
  EXPECT_EQ(mxGetN(in), 2u);
  fistest::expect_field_names(in, fistest::kVariableFieldNames);
  EXPECT_EQ(text_of(field(in, "name", 1)), "x2");
  expect_row(field(in, "range", 0), {-1, 1});
  expect_row(field(in, "range", 1), {0, 10});
  const mxArray* mf = field(in, "mf", 0);
  ASSERT_TRUE(mxIsStruct(mf));
  EXPECT_EQ(mxGetM(mf), 1u);
  EXPECT_EQ(mxGetN(mf), 2u);
  fistest::expect_field_names(mf, fistest::kMfFieldNames);
  EXPECT_EQ(text_of(field(mf, "name", 1)), "high");
  EXPECT_EQ(text_of(field(mf, "type", 1)), "gauss2mf");
  // 0.30000000000000004 is the double just above the one for 0.3, so a conversion that loses the
  // last digit would fail here.
  expect_row(field(mf, "params", 1), {0.25, 0.5, 0.30000000000000004, 1});
  expect_row(field(field(in, "mf", 1), "params", 1), {4, 6, 8, 10});

  const mxArray* out = field(fis, "output");
  EXPECT_EQ(mxGetN(out), 2u);
  EXPECT_EQ(text_of(field(out, "name", 1)), "y2");
  expect_row(field(out, "range", 1), {-5, 5});
  const mxArray* out_mf = field(out, "mf", 1);
  EXPECT_EQ(mxGetN(out_mf), 1u);
  EXPECT_EQ(text_of(field(out_mf, "type")), "constant");
  expect_row(field(out_mf, "params"), {4});
  // A linear output function has one parameter more than the model has inputs, here three for two;
  // the constant one above has a single parameter.
  expect_row(field(field(out, "mf", 0), "params", 1), {2, 0, -3.5});

  const mxArray* rule = field(fis, "rule");
  ASSERT_TRUE(mxIsStruct(rule));
  EXPECT_EQ(mxGetM(rule), 1u);
  EXPECT_EQ(mxGetN(rule), 3u);
  fistest::expect_field_names(rule, fistest::kRuleFieldNames);
  expect_row(field(rule, "antecedent", 0), {1, 1});
  // A consequent has one index per output, and 0 means the rule gives that output nothing: {1, 0}
  // is function 1 of the first output and none of the second.
  expect_row(field(rule, "consequent", 0), {1, 0});
  expect_row(field(rule, "antecedent", 2), {1, 2});
  expect_row(field(rule, "consequent", 2), {0, 1});
  expect_row(field(rule, "weight", 2), {1});
  expect_row(field(rule, "connection", 2), {1});
}

TEST(ReadFis, AcceptsAntecedentZeroForAnUnusedInput) {
  const Called r = read_fis(data_file("unused_input.fis"));
  ASSERT_EQ(r.status, 0) << r.printed;
  const mxArray* rule = field(r.result.get(), "rule");
  // The antecedent keeps a place for each of the three inputs; the 0 fills that of the unused
  // second one, so the third is not shifted.
  expect_row(field(rule, "antecedent", 0), {1, 0, 1});
  expect_row(field(rule, "antecedent", 1), {2, 0, 1});
  expect_row(field(rule, "consequent", 1), {2});
  EXPECT_EQ(mxGetN(field(field(r.result.get(), "input"), "mf", 1)), 1u);
}

// The reader passes on a type that readModel refuses: it takes down what the file says and does
// not judge whether the model can be used.
TEST(ReadFis, ReadsAMamdaniModelAsWritten) {
  const Called r = read_fis(data_file("mamdani.fis"));
  ASSERT_EQ(r.status, 0) << r.printed;
  const mxArray* fis = r.result.get();
  EXPECT_EQ(text_of(field(fis, "type")), "mamdani");
  EXPECT_EQ(text_of(field(fis, "andMethod")), "min");
  EXPECT_EQ(text_of(field(fis, "defuzzMethod")), "centroid");
  const mxArray* rule = field(fis, "rule");
  expect_row(field(rule, "antecedent", 2), {3, -1});  // NOT humid
  expect_row(field(rule, "weight", 2), {0.5});
  expect_row(field(rule, "connection", 2), {2});  // OR
  expect_row(field(field(field(fis, "output"), "mf"), "params", 1), {400, 1500});
}

TEST(ReadFis, ReadsAMinAndModel) {
  const Called r = read_fis(data_file("min_and.fis"));
  ASSERT_EQ(r.status, 0) << r.printed;
  EXPECT_EQ(text_of(field(r.result.get(), "andMethod")), "min");
  EXPECT_EQ(text_of(field(r.result.get(), "orMethod")), "max");
  expect_row(field(field(r.result.get(), "rule"), "antecedent", 1), {2});
}

TEST(ReadFis, ReportsTheMalformedLineOfAFile) {
  const std::string path = data_file("malformed_line.fis");
  const Called r = read_fis(path);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.result, nullptr);
  EXPECT_EQ(r.printed, "readfis: " + path + ":16: Range must read [min max], not '[0 1'\n");
}

TEST(ReadFis, LiberalLayoutReadsLikeThePlainFile) {
  const Called plain = read_fis(data_file("two_output_sugeno.fis"));
  const Called liberal = read_fis(data_file("liberal_layout.fis"));
  ASSERT_EQ(liberal.status, 0) << liberal.printed;
  // The liberal file must give the same array as the plain one, so any change to the plain fixture
  // has to be made in both.
  EXPECT_TRUE(same_array(plain.result.get(), liberal.result.get()));
}

TEST(ReadFis, CrlfLineEndsReadLikeLf) {
  std::string crlf;
  // Each LF becomes CR LF and other bytes stay, so a CR left at the end of a line or in a value
  // would make the two results differ.
  for (char c : read_bytes(data_file("two_output_sugeno.fis")))
    crlf += c == '\n' ? "\r\n" : std::string(1, c);
  TempFile file("crlf.fis", crlf);
  const Called plain = read_fis(data_file("two_output_sugeno.fis"));
  const Called r = read_fis(file.path());
  ASSERT_EQ(r.status, 0) << r.printed;
  EXPECT_TRUE(same_array(plain.result.get(), r.result.get()));
}

// A small model; the table below breaks it one line at a time.
const char* const kModel[] = {
    "[System]",                   // 1
    "Name='m'",                   // 2
    "Type='sugeno'",              // 3
    "NumInputs=1",                // 4
    "NumOutputs=1",               // 5
    "NumRules=1",                 // 6
    "AndMethod='prod'",           // 7
    "OrMethod='probor'",          // 8
    "ImpMethod='prod'",           // 9
    "AggMethod='sum'",            // 10
    "DefuzzMethod='wtaver'",      // 11
    "",                           // 12
    "[Input1]",                   // 13
    "Name='x'",                   // 14
    "Range=[0 1]",                // 15
    "NumMFs=1",                   // 16
    "MF1='a':'trimf',[0 0.5 1]",  // 17
    "",                           // 18
    "[Output1]",                  // 19
    "Name='y'",                   // 20
    "Range=[0 1]",                // 21
    "NumMFs=1",                   // 22
    "MF1='r':'linear',[1 2]",     // 23
    "",                           // 24
    "[Rules]",                    // 25
    "1, 1 (1) : 1",               // 26
};
// Computed from the table, so model_with and the case that removes the whole model follow when
// lines are added. The line numbers in the reports do not.
constexpr int kModelLines = sizeof kModel / sizeof kModel[0];

// The model with lines first..last replaced by text (one line, or none when
// text is null).
std::string model_with(int first, int last, const char* text) {
  std::string out;
  for (int line = 1; line <= kModelLines; ++line) {
    if (line == first && text) out += std::string(text) + "\n";
    if (line < first || line > last) out += std::string(kModel[line - 1]) + "\n";
  }
  return out;
}

// The baseline for the table of broken files: since this text reads without a word, each report
// there comes from the replaced lines.
TEST(ReadFis, TheSmallModelReads) {
  TempFile file("small.fis", model_with(0, 0, nullptr));
  const Called r = read_fis(file.path());
  EXPECT_EQ(r.status, 0) << r.printed;
  EXPECT_EQ(r.printed, "");
}

TEST(ReadFis, BrokenFilesGiveOneLineAndAFailureStatus) {
  struct Case {
    int first, last;   // lines replaced
    const char* text;  // their replacement (null: removed)
    // What follows the path in the printed line: a colon and a line number, or just a colon when
    // the fault belongs to no line.
    const char* report;
  };
  const Case cases[] = {
      {4, 4, "NumInputs=1e9",
       ":4: NumInputs must be a whole number from 0 to 2147483647, not '1e9'"},
      {4, 4, "NumInputs=99999999999",
       ":4: NumInputs must be a whole number from 0 to 2147483647, not '99999999999'"},
      {4, 4, "NumInputs=-1", ":4: NumInputs must be a whole number from 0 to 2147483647, not '-1'"},
      {4, 4, "NumInputs=1000000000", ":4: NumInputs=1000000000 but there is no section [Input2]"},
      {16, 16, "NumMFs=2000000000", ":16: NumMFs=2000000000 but there is no MF2"},
      {6, 6, "NumRules=2", ":6: NumRules=2 but [Rules] lists 1"},
      {6, 6, "NumRules=0", ":6: NumRules=0 but [Rules] lists 1"},
      {25, 26, nullptr, ":6: NumRules=1 but there is no section [Rules]"},
      {3, 3, "", ":1: [System] has no Type"},
      {15, 15, "", ":13: [Input1] has no Range"},
      {20, 20, "", ":19: [Output1] has no Name"},
      {22, 22, "", ":19: [Output1] has no NumMFs"},
      {3, 3, "Type='sugeno", ":3: Type: the text ''sugeno' has no closing quote"},
      {3, 3, "Type", ":3: expected Key=Value, not 'Type'"},
      {3, 3, "='sugeno'", ":3: expected Key=Value, not '='sugeno''"},
      {14, 14, "Name='x\x01'", ":14: the line holds a control character"},
      {14, 14, "Name='it's'", ":14: Name: the text 'it's' holds a quote"},
      {14, 14, "Name=it's", ":14: Name: the text 'it's' holds a quote"},
      {15, 15, "Range=[0 1", ":15: Range must read [min max], not '[0 1'"},
      {15, 15, "Range=[0 1 2]", ":15: Range must read [min max], not '[0 1 2]'"},
      {15, 15, "Range=[0 x]", ":15: Range: 'x' is not a number"},
      {15, 15, "Range=[0 1e999]", ":15: Range: '1e999' is not a number"},
      {15, 15, "Range=[0 1]\nRange=[0 2]", ":16: Range is given twice (first on line 15)"},
      {17, 17, "MF1='a':'trimf' [0 0.5 1]",
       ":17: MF1 must read 'name':'type',[params], not ''a':'trimf' [0 0.5 1]'"},
      {17, 17, "MF1='a':'trimf',[0 0.5 1] x",
       ":17: MF1 must read 'name':'type',[params], not ''a':'trimf',[0 0.5 1] x'"},
      {17, 17, "MF1='a:'trimf',[0 0.5 1]",
       ":17: MF1 must read 'name':'type',[params], not ''a:'trimf',[0 0.5 1]'"},
      {17, 17, "MF1='a':'trimf',[0 0.5 y]", ":17: MF1 params: 'y' is not a number"},
      {17, 17, "MF2='a':'trimf',[0 0.5 1]", ":17: MF2 is beyond NumMFs=1"},
      {17, 17, "MF0='a':'trimf',[0 0.5 1]", ":17: 'MF0' is not a membership function number"},
      {17, 17, "MF1='a':'trimf',[0 0.5 1]\nMF1='b':'trimf',[0 0.5 1]",
       ":18: MF1 is given twice (first on line 17)"},
      {17, 17, "", ":16: NumMFs=1 but there is no MF1"},
      {26, 26, "1 1, 1 (1) : 1", ":26: the rule has 2 antecedent indices but NumInputs=1"},
      {26, 26, "1, (1) : 1", ":26: the rule has 0 consequent indices but NumOutputs=1"},
      {26, 26, "1 1 (1) : 1",
       ":26: a rule must read 'antecedents, consequents (weight) : connection', not '1 1 (1) : 1'"},
      {26, 26, "1, 1 (1) 1",
       ":26: a rule must read 'antecedents, consequents (weight) : connection', not '1, 1 (1) 1'"},
      {26, 26, "1, 1 (1 : 1",
       ":26: a rule must read 'antecedents, consequents (weight) : connection', not '1, 1 (1 : 1'"},
      {26, 26, "1, 1 (1) x : 1",
       ":26: a rule must read 'antecedents, consequents (weight) : connection', not '1, 1 (1) x : "
       "1'"},
      {26, 26, "x, 1 (1) : 1", ":26: the rule index 'x' is not a number"},
      {26, 26, "1, 1e999 (1) : 1", ":26: the rule index '1e999' is not a number"},
      {26, 26, "1, 1 (x) : 1", ":26: the rule weight 'x' is not a number"},
      {26, 26, "1, 1 (1) :", ":26: the rule connection '' is not a number"},
      {13, 13, "[Input2]", ":13: the section [Input2] is beyond NumInputs=1"},
      {13, 13, "[Inputs]", ":13: unknown section '[Inputs]'"},
      {13, 13, "[Input0]", ":13: unknown section '[Input0]'"},
      {13, 13, "[Input1", ":13: a section header must read [Name], not '[Input1'"},
      {19, 19, "[Input1]", ":19: the section [Input1] appears twice (first on line 13)"},
      {18, 18, "NumMFs=1", ":18: NumMFs is given twice (first on line 16)"},
      {1, 1, "% a comment, then no section", ":2: text before the first section: 'Name='m''"},
      {1, 12, nullptr, ": there is no section [System]"},
      {1, kModelLines, nullptr, ": there is no section [System]"},
      {2, 2, "Name='a name long enough to be cut when it is shown in the report",
       ":2: Name: the text ''a name long enough to be cut when it is...' has no closing quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TempFile file("broken.fis", model_with(c.first, c.last, c.text));
    const Called r = read_fis(file.path());
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.result, nullptr);
    // Comparing the whole output proves that reading stops at the first fault, with no second line
    // after it.
    EXPECT_EQ(r.printed, "readfis: " + file.path() + c.report + "\n");
  }
}

// The toolboxes' hedges (1.3: "very") and NOTs (-2) are passed on as written,
// for the normalising import to name; so are indices beyond int range, which
// name no function.
TEST(ReadFis, PassesHedgesAndNotsOnAsWritten) {
  TempFile file("hedged.fis", model_with(26, 26, "-1.3, -2 (1) : 1"));
  const Called r = read_fis(file.path());
  ASSERT_EQ(r.status, 0) << r.printed;
  const mxArray* rule = field(r.result.get(), "rule");
  expect_row(field(rule, "antecedent", 0), {-1.3});
  expect_row(field(rule, "consequent", 0), {-2});
  // 3000000000 is above the largest int, 2147483647, and 1.5 is not whole; both come back
  // unchanged because rule indices are kept as doubles.
  TempFile far("far.fis", model_with(26, 26, "3000000000, 1.5 (1) : 1"));
  const Called beyond = read_fis(far.path());
  ASSERT_EQ(beyond.status, 0) << beyond.printed;
  rule = field(beyond.result.get(), "rule");
  expect_row(field(rule, "antecedent", 0), {3000000000.0});
  expect_row(field(rule, "consequent", 0), {1.5});
}

// A device never ends: it is refused before it is read.
TEST(ReadFis, RefusesADeviceBeforeReadingIt) {
#ifndef _WIN32
  const Called r = read_fis("/dev/zero");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.printed, "readfis: /dev/zero: a device, not a file\n");
#endif
}

TEST(ReadFis, RefusesANulByte) {
  // A NUL inside the literal would end it when it is turned into a string, so a # marks the place
  // and is overwritten afterwards. No other line of the model contains a #, so find hits the right
  // one.
  std::string bytes = model_with(14, 14, "Name='x#'");
  bytes[bytes.find('#')] = '\0';
  TempFile file("nul.fis", bytes);
  const Called r = read_fis(file.path());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.printed, "readfis: " + file.path() + ":14: the line holds a control character\n");
}

TEST(ReadFis, MissingFileIsReported) {
  const std::string path = temp_path("absent.fis");
  const Called r = read_fis(path);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.printed, "readfis: " + path + ": cannot open the file\n");
}

TEST(ReadFis, EmptyParamsGiveA1By0Row) {
  // The space between the brackets counts as no parameters, not as a malformed number.
  TempFile file("empty_params.fis", model_with(17, 17, "MF1='unused':'nomf',[ ]"));
  const Called r = read_fis(file.path());
  ASSERT_EQ(r.status, 0) << r.printed;
  const mxArray* params = field(field(field(r.result.get(), "input"), "mf"), "params");
  ASSERT_TRUE(mxIsDouble(params));
  // The shape matters as well as the emptiness: the result is a row without columns, not a 0-by-0
  // array.
  EXPECT_EQ(mxGetM(params), 1u);
  EXPECT_EQ(mxGetN(params), 0u);
}

TEST(ReadFis, ZeroInputsOutputsAndRulesGive1By0StructureArrays) {
  // Built by hand because the small model has input, output and rule sections. With NumRules=0 the
  // [Rules] section may be left out, whereas with NumRules=1 its absence is an error.
  std::string text;
  for (const char* line : {"[System]", "Name='none'", "Type='sugeno'", "NumInputs=0",
                           "NumOutputs=0", "NumRules=0", "AndMethod='prod'", "OrMethod='probor'",
                           "ImpMethod='prod'", "AggMethod='sum'", "DefuzzMethod='wtaver'"})
    text += std::string(line) + "\n";
  TempFile file("nothing.fis", text);
  const Called r = read_fis(file.path());
  ASSERT_EQ(r.status, 0) << r.printed;
  for (const char* name : {"input", "output", "rule"}) {
    SCOPED_TRACE(name);
    const mxArray* a = field(r.result.get(), name);
    ASSERT_TRUE(mxIsStruct(a));
    EXPECT_EQ(mxGetM(a), 1u);
    EXPECT_EQ(mxGetN(a), 0u);
    // An array without elements still carries its field names, so code that looks up fields finds
    // the same layout as in a filled one.
    EXPECT_GT(mxGetNumberOfFields(a), 2);
  }
}

TEST(ReadFis, RefusesBadArguments) {
  MxArrayPtr number(mxCreateDoubleScalar(1.0));
  MxArrayPtr name(mxCreateString(data_file("min_and.fis").c_str()));
  // Calls the host directly, because read_fis takes just a file name and cannot pass a wrong
  // number or type of arguments.
  struct Case {
    int nlhs, nrhs;
    mxArray* arg;
    const char* report;
  };
  const Case cases[] = {
      {1, 0, nullptr, "readfis: expected one argument, the file name as text\n"},
      {1, 1, number.get(), "readfis: expected one argument, the file name as text\n"},
      {1, 2, name.get(), "readfis: expected one argument, the file name as text\n"},
      {2, 1, name.get(), "readfis: gives one result, not 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // The same array fills both places; nrhs decides how many of them count. In the first case it
    // is 0 and the null is not an argument.
    mxArray* prhs[] = {c.arg, c.arg};
    // Not initialised here, so the null checked at the end has to be written by the failed call.
    // There are two places because one case asks for two results.
    mxArray* plhs[2];
    mexhost::Capture capture;
    EXPECT_NE(mexCallMATLAB(c.nlhs, plhs, c.nrhs, prhs, "readfis"), 0);
    EXPECT_EQ(capture.text(), c.report);
    EXPECT_EQ(plhs[0], nullptr);
  }
}

// Every prefix of a good file, and the file with each byte replaced by one of
// the characters the format gives meaning to: the reader either reads it or
// reports one line; it never crashes or reads past its input (the sanitizers
// watch that).
TEST(ReadFis, NoDamagedFileCrashesIt) {
  const std::string good = read_bytes(data_file("two_output_sugeno.fis"));
  ASSERT_FALSE(good.empty());
  std::vector<std::string> damaged;
  // Lengths run from 0 to one less than the whole, so the empty file is included and the intact
  // one is not.
  for (size_t n = 0; n < good.size(); ++n) damaged.push_back(good.substr(0, n));
  // Replaces the bytes at positions 0, 3, 6 and so on, each by 12 characters in turn. The NUL is
  // added as a char, since in the literal it would end the string. A file of 900 bytes would give
  // 900 prefixes and 300 * 12 = 3600 altered copies.
  for (size_t i = 0; i < good.size(); i += 3)
    for (char c : std::string("[]'=,:()\n9-") + '\0') {
      damaged.push_back(good);
      damaged.back()[i] = c;
    }
  const std::string path = temp_path("damaged.fis");
  for (const std::string& bytes : damaged) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read. Opening it cuts the file to nothing, so no bytes of a longer predecessor
    // remain.
    std::ofstream(path, std::ios::binary) << bytes;
    const Called r = read_fis(path);
    // Some damage still leaves a valid model; then there must be a structure and no message.
    if (r.status == 0) {
      EXPECT_TRUE(mxIsStruct(r.result.get()));
      EXPECT_EQ(r.printed, "");
      continue;
    }
    EXPECT_EQ(r.result, nullptr);
    // rfind with position 0 matches only at the very start. This check must come first: for an
    // empty text the next one would hold, because npos equals size() - 1 when the size is 0.
    ASSERT_EQ(r.printed.rfind("readfis: " + path, 0), 0u) << r.printed;
    // The first line break is also the last character, so exactly one line was printed.
    ASSERT_EQ(r.printed.find('\n'), r.printed.size() - 1) << r.printed;
  }
  // A failed ASSERT above returns before this line, so the damaged file that caused it stays on
  // disk for inspection.
  std::remove(path.c_str());
}

}  // namespace
