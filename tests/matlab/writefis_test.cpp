/*
 * Drives writefis through the MEX host and judges it by the bytes it writes, by what readfis makes
 * of them, and by the exact text it prints. A test usually reads a fixture into a structure,
 * changes fields in place with replace or without, writes to a temporary path and compares.
 * Refusal tests also check that the target keeps its previous contents or is not created. The
 * tests on large texts swap the write call held by wholefile::system_calls(), a process-wide
 * setting steered by writes_left, so that setting must be put back before other tests write files.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "algorithms/whole_file.h"
#include "fis_file_helpers.h"
#include "matlab/fis_files.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

namespace {

// Replaces field name of element i of s with value (null: an empty field).
void replace(mxArray* s, const char* name, mxArray* value, mwIndex i = 0) {
  // mxSetField does not free the value it overwrites, so the old one is destroyed first.
  // Afterwards the structure owns value and the caller must not free it. The index i counts from
  // 0, while the reports of writefis count from 1.
  mxDestroyArray(mxGetField(s, i, name));
  mxSetField(s, i, name, value);
}

// A copy of the 1-by-n structure s without field name.
mxArray* without(const mxArray* s, const char* name) {
  // These pointers are borrowed from s, so s has to stay alive until the new structure has been
  // created from them.
  std::vector<const char*> names;
  for (int f = 0; f < mxGetNumberOfFields(s); ++f)
    if (std::strcmp(mxGetFieldNameByNumber(s, f), name) != 0)
      names.push_back(mxGetFieldNameByNumber(s, f));
  mxArray* out = mxCreateStructMatrix(1, mxGetNumberOfElements(s), static_cast<int>(names.size()),
                                      names.data());
  // Values are duplicated rather than shared, so s and the copy can be destroyed independently;
  // the refusal cases destroy the original right after this call.
  for (mwIndex i = 0; i < mxGetNumberOfElements(s); ++i)
    for (const char* f : names) mxSetField(out, i, f, mxDuplicateArray(mxGetField(s, i, f)));
  return out;
}

// Gives a 1-by-n real array. An empty list gives 1-by-0, not 0-by-0, which is also the shape
// readfis gives an empty parameter list.
mxArray* row(const std::vector<double>& values) {
  mxArray* a = mxCreateDoubleMatrix(1, values.size(), mxREAL);
  for (size_t i = 0; i < values.size(); ++i) mxGetPr(a)[i] = values[i];
  return a;
}

// The status check does not stop the test: after a failed read the caller still gets whatever
// result there is, and the printed message shows the cause. The caller owns the returned array.
MxArrayPtr read_fixture(const char* name) {
  Called r = read_fis(data_file(name));
  EXPECT_EQ(r.status, 0) << r.printed;
  // Returning a member of a local object is not an implicit move, so std::move is needed to hand
  // over ownership.
  return std::move(r.result);
}

TEST(WriteFis, WritesAModelAsTheToolboxesLayItOut) {
  // The fixture is laid out as the toolboxes write, so writing what was read
  // gives the same bytes.
  const MxArrayPtr fis = read_fixture("two_output_sugeno.fis");
  const std::string path = temp_path("out.fis");
  const Called w = write_fis(fis.get(), path);
  EXPECT_EQ(w.status, 0) << w.printed;
  EXPECT_EQ(w.printed, "");
  // Comparing raw bytes also covers spacing, line ends and number formatting, which a comparison
  // of re-read structures would miss.
  EXPECT_EQ(read_bytes(path), read_bytes(data_file("two_output_sugeno.fis")));
  // The text goes through a temporary beside the target; after a successful write that name must
  // be gone.
  EXPECT_FALSE(file_exists(path + ".writefis~"));
  std::remove(path.c_str());
}

// Structures are compared here, not bytes, so a fixture need not be laid out the way the writer
// does it.
TEST(WriteFis, WhatItWritesReadsBackToTheSameStructure) {
  for (const char* fixture :
       {"two_output_sugeno.fis", "unused_input.fis", "mamdani.fis", "min_and.fis"}) {
    SCOPED_TRACE(fixture);
    const MxArrayPtr fis = read_fixture(fixture);
    const std::string path = temp_path("round.fis");
    // ASSERT rather than EXPECT, because reading back after a failed write would only report a
    // second, misleading failure.
    ASSERT_EQ(write_fis(fis.get(), path).status, 0);
    const Called back = read_fis(path);
    ASSERT_EQ(back.status, 0) << back.printed;
    EXPECT_TRUE(same_array(fis.get(), back.result.get()));
    std::remove(path.c_str());
  }
}

TEST(WriteFis, TextsWithTabsReadBack) {
  // readfis takes a TAB inside a text as it is, so writefis must write it.
  const MxArrayPtr fis = read_fixture("min_and.fis");
  // One text has its TAB in the middle and the next has them at both ends, so a reader or writer
  // that trimmed blanks would be caught as well.
  replace(fis.get(), "name", mxCreateString("a\tname"));
  replace(mxGetField(mxGetField(fis.get(), 0, "input"), 0, "mf"), "name", mxCreateString("\tmf\t"));
  const std::string path = temp_path("tabs.fis");
  const Called w = write_fis(fis.get(), path);
  ASSERT_EQ(w.status, 0) << w.printed;
  const Called back = read_fis(path);
  ASSERT_EQ(back.status, 0) << back.printed;
  EXPECT_TRUE(same_array(fis.get(), back.result.get()));
  std::remove(path.c_str());
}

TEST(WriteFis, EveryRealReadsBackExactly) {
  const double inf = std::numeric_limits<double>::infinity();
  // The values sit where a decimal round trip tends to break: numbers such as 0.30000000000000004
  // that need 17 digits, the smallest subnormal, the largest finite double, a signed zero and the
  // infinities. There are 14 of them on a single MF, so the round trip also shows that the length
  // of params is not tied to the shape's own count.
  const std::vector<double> reals = {0.1,
                                     1.0 / 3.0,
                                     -2.0 / 3.0,
                                     -0.0,
                                     1e-300,
                                     std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::max(),
                                     -std::numeric_limits<double>::min(),
                                     3.141592653589793,
                                     1.4142135623730951 * 2.5,
                                     123456789012345680.0,
                                     0.30000000000000004,
                                     inf,
                                     -inf};
  MxArrayPtr fis = read_fixture("min_and.fis");
  // Borrowed from fis and used again below for the NaN case. It stays valid because only fields
  // inside it, and its siblings, are replaced; replacing "input" or "mf" itself would leave it
  // dangling.
  mxArray* mf = mxGetField(mxGetField(fis.get(), 0, "input"), 0, "mf");
  replace(mf, "params", row(reals));
  replace(mxGetField(fis.get(), 0, "input"), "range", row({1e-5, 2.5e10}));
  replace(mxGetField(fis.get(), 0, "rule"), "weight", mxCreateDoubleScalar(0.7));
  const std::string path = temp_path("reals.fis");
  ASSERT_EQ(write_fis(fis.get(), path).status, 0);
  const Called back = read_fis(path);
  ASSERT_EQ(back.status, 0) << back.printed;
  EXPECT_TRUE(same_array(fis.get(), back.result.get()));
  // The params are fetched again on their own because the comparison of whole structures need not
  // tell -0.0 from 0.0.
  const std::vector<double> read = values_of(
      mxGetField(mxGetField(mxGetField(back.result.get(), 0, "input"), 0, "mf"), 0, "params"));
  ASSERT_EQ(read.size(), reals.size());
  // Index 3 is the -0.0 entry of reals. It compares equal to 0.0, so only the sign bit shows the
  // difference; inserting a value before it means changing this index.
  EXPECT_TRUE(std::signbit(read[3]));  // -0 stays negative

  // NaN reads back as NaN (its bits are not promised).
  replace(mf, "params", row({std::nan(""), 1.0}));
  ASSERT_EQ(write_fis(fis.get(), path).status, 0);
  const Called nan = read_fis(path);
  ASSERT_EQ(nan.status, 0) << nan.printed;
  const double* params = mxGetPr(
      mxGetField(mxGetField(mxGetField(nan.result.get(), 0, "input"), 0, "mf"), 0, "params"));
  // NaN is unequal even to itself, so this element needs isnan; the 1.0 after it shows that the
  // rest of the list is still read.
  EXPECT_TRUE(std::isnan(params[0]));
  EXPECT_EQ(params[1], 1.0);
  std::remove(path.c_str());
}

TEST(WriteFis, WritesTheShortestTextAndVersion2) {
  MxArrayPtr fis = read_fixture("min_and.fis");
  // 0.1 must come out as just "0.1", while one third needs 16 digits to read back to the same
  // double. A fixed number of digits would fail one or the other.
  replace(mxGetField(fis.get(), 0, "input"), "range", row({0.1, 1.0 / 3.0}));
  replace(mxGetField(mxGetField(fis.get(), 0, "input"), 0, "mf"), "params", row({}));
  const std::string path = temp_path("short.fis");
  ASSERT_EQ(write_fis(fis.get(), path).status, 0);
  const std::string text = read_bytes(path);
  // The newline at the front of each searched text ties the match to the start of a line, so a
  // longer key that merely ends the same way does not count.
  EXPECT_NE(text.find("\nVersion=2.0\n"), std::string::npos);
  EXPECT_NE(text.find("\nRange=[0.1 0.3333333333333333]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMF1='lo':'trimf',[]\n"), std::string::npos) << text;
  // A rule line holds the antecedent, the consequent, the weight in parentheses and the connection
  // after the colon.
  EXPECT_NE(text.find("\n[Rules]\n1, 1 (1) : 1\n2, 2 (1) : 1\n"), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(WriteFis, EmptyParamsAndEmptyFieldsAreWrittenEmpty) {
  // A structure written by the model's own writer gives an unused input an MF
  // with no parameters; a field left empty reads as [] or ''.
  MxArrayPtr fis = read_fixture("min_and.fis");
  replace(mxGetField(mxGetField(fis.get(), 0, "input"), 0, "mf"), "params",
          mxCreateDoubleMatrix(0, 0, mxREAL));
  // Passing null leaves the field present but unset, which is different from a missing field: that
  // one is refused, as the tests further down check.
  replace(fis.get(), "name", nullptr);
  const std::string path = temp_path("empty.fis");
  ASSERT_EQ(write_fis(fis.get(), path).status, 0);
  const Called back = read_fis(path);
  ASSERT_EQ(back.status, 0) << back.printed;
  EXPECT_EQ(text_of(mxGetField(back.result.get(), 0, "name")), "");
  const mxArray* params =
      mxGetField(mxGetField(mxGetField(back.result.get(), 0, "input"), 0, "mf"), 0, "params");
  // The shape is not kept: a 0-by-0 array was written and a 1-by-0 one comes back. That is why
  // this test looks at single fields instead of comparing whole structures.
  EXPECT_EQ(mxGetM(params), 1u);
  EXPECT_EQ(mxGetN(params), 0u);
  std::remove(path.c_str());
}

TEST(WriteFis, ReplacesAnExistingFile) {
  const std::string path = temp_path("existing.fis");
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before
  // writefis touches the path.
  std::ofstream(path) << "old contents that are longer than nothing";
  const MxArrayPtr fis = read_fixture("min_and.fis");
  ASSERT_EQ(write_fis(fis.get(), path).status, 0);
  // Equality with the fixture shows that nothing of the old contents is left before or after the
  // new text.
  EXPECT_EQ(read_bytes(path), read_bytes(data_file("min_and.fis")));
  std::remove(path.c_str());
}

// Each case spoils one field of an otherwise valid model, so the report must name exactly that
// field. Reports use a path with indexes from 1: changing element 1 of "mf" is reported as
// input(1).mf(2).
TEST(WriteFis, RefusesStructuresThatLackWhatTheFileNeeds) {
  using Change = void (*)(mxArray * fis);
  struct Case {
    Change change;
    // The complete printed text including its newline, so an extra message would fail the case
    // too.
    const char* report;
  };
  // Some cases share a report for different reasons. The consequents 1.5 and 3e9 are both turned
  // down as "one whole number per output": the first has a fraction, the second is whole but above
  // 2147483647, the largest 32-bit int.
  static const Case cases[] = {
      {[](mxArray* fis) {
         // The shortened copy is taken before the original input is destroyed, because its values
         // are duplicated from there.
         mxArray* input = mxGetField(fis, 0, "input");
         mxSetField(fis, 0, "input", without(input, "range"));
         mxDestroyArray(input);
       },
       "writefis: input(1).range is missing\n"},
      {[](mxArray* fis) { replace(fis, "type", mxCreateDoubleScalar(1.0)); },
       "writefis: type must be text\n"},
      {[](mxArray* fis) { replace(fis, "andMethod", mxCreateString("it's")); },
       "writefis: andMethod holds a quote or a control character, which a FIS file cannot hold\n"},
      {[](mxArray* fis) { replace(fis, "name", mxCreateString("two\nlines")); },
       "writefis: name holds a quote or a control character, which a FIS file cannot hold\n"},
      {[](mxArray* fis) { replace(fis, "output", mxCreateString("y")); },
       "writefis: output must be a structure array\n"},
      {[](mxArray* fis) {
         // The values are valid doubles; only their number is wrong, as a range is a pair.
         replace(mxGetField(fis, 0, "input"), "range", row({0, 1, 2}));
       },
       "writefis: input(1).range must be two real doubles\n"},
      {[](mxArray* fis) { replace(mxGetField(fis, 0, "output"), "range", mxCreateString("ab")); },
       "writefis: output(1).range must be real doubles, full (not sparse)\n"},
      {[](mxArray* fis) {
         // Element 1 is the second MF, so the first one has to pass before this complex array is
         // reached.
         replace(mxGetField(mxGetField(fis, 0, "input"), 0, "mf"), "params",
                 mxCreateDoubleMatrix(1, 2, mxCOMPLEX), 1);
       },
       "writefis: input(1).mf(2).params must be real doubles, full (not sparse)\n"},
      {[](mxArray* fis) {
         // A 1-by-1 sparse array has the right size for a weight, so it is the storage that is
         // refused here.
         replace(mxGetField(fis, 0, "rule"), "weight", mxCreateSparse(1, 1, 1, mxREAL));
       },
       "writefis: rule(1).weight must be real doubles, full (not sparse)\n"},
      {[](mxArray* fis) {
         // Two indexes for a model with one input: the length is checked against the number of
         // inputs, and the first rule is left valid.
         replace(mxGetField(fis, 0, "rule"), "antecedent", row({1, 1}), 1);
       },
       "writefis: rule(2).antecedent must hold one whole number per input (NumInputs=1)\n"},
      {[](mxArray* fis) { replace(mxGetField(fis, 0, "rule"), "consequent", row({1.5})); },
       "writefis: rule(1).consequent must hold one whole number per output (NumOutputs=1)\n"},
      {[](mxArray* fis) { replace(mxGetField(fis, 0, "rule"), "antecedent", row({std::nan("")})); },
       "writefis: rule(1).antecedent must hold one whole number per input (NumInputs=1)\n"},
      {[](mxArray* fis) { replace(mxGetField(fis, 0, "rule"), "consequent", row({3e9})); },
       "writefis: rule(1).consequent must hold one whole number per output (NumOutputs=1)\n"},
      {[](mxArray* fis) { replace(mxGetField(fis, 0, "rule"), "consequent", row({-1})); },
       "writefis: rule(1).consequent holds a negative index, which readfis refuses\n"},
      {[](mxArray* fis) { replace(mxGetField(fis, 0, "rule"), "weight", row({})); },
       "writefis: rule(1).weight must be one real double\n"},
      {[](mxArray* fis) {
         mxArray* rule = mxGetField(fis, 0, "rule");
         mxSetField(fis, 0, "rule", without(rule, "connection"));
         mxDestroyArray(rule);
       },
       "writefis: rule(1).connection is missing\n"},
  };
  const std::string path = temp_path("refused.fis");
  // Written once, before the loop. No case may change it, so a case that did would also make the
  // later ones fail.
  std::ofstream(path) << "kept";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // A fresh structure for each case, because the changes are made in place and would otherwise
    // add up.
    MxArrayPtr fis = read_fixture("min_and.fis");
    c.change(fis.get());
    const Called w = write_fis(fis.get(), path);
    EXPECT_NE(w.status, 0);
    EXPECT_EQ(w.printed, c.report);
    EXPECT_EQ(read_bytes(path), "kept");  // the file is not touched
  }
  std::remove(path.c_str());
}

TEST(WriteFis, RefusesAMissingTopLevelField) {
  const MxArrayPtr fis = read_fixture("min_and.fis");
  // Removes the field altogether instead of leaving it empty, since an empty one can be written.
  // The copy is owned separately from fis.
  const MxArrayPtr lacking(without(fis.get(), "defuzzMethod"));
  const Called w = write_fis(lacking.get(), temp_path("never.fis"));
  EXPECT_NE(w.status, 0);
  EXPECT_EQ(w.printed, "writefis: defuzzMethod is missing\n");
  // The path did not hold a file beforehand, so this shows that a refusal does not create one
  // either.
  EXPECT_FALSE(file_exists(temp_path("never.fis")));
}

TEST(WriteFis, RefusesBadArguments) {
  const MxArrayPtr fis = read_fixture("min_and.fis");
  const MxArrayPtr name(mxCreateString(temp_path("never.fis").c_str()));
  const MxArrayPtr number(mxCreateDoubleScalar(2.0));
  const mwSize dims[2] = {1, 2};
  const char* fields[] = {"name"};
  // A structure of two elements, so it passes as a structure and is refused for its size, unlike
  // the plain number, which is refused for its class.
  const MxArrayPtr two(mxCreateStructArray(2, dims, 1, fields));
  // Pointers in a case are borrowed from the owners declared above, which must outlive the loop.
  struct Case {
    int nlhs, nrhs;
    mxArray *first, *second;
    const char* report;
  };
  const Case cases[] = {
      {0, 1, fis.get(), nullptr,
       "writefis: expected two arguments, the FIS structure and the file name\n"},
      {0, 2, fis.get(), number.get(), "writefis: the file name must be text\n"},
      {0, 2, number.get(), name.get(),
       "writefis: the first argument must be a 1-by-1 FIS structure\n"},
      {0, 2, two.get(), name.get(),
       "writefis: the first argument must be a 1-by-1 FIS structure\n"},
      {1, 2, fis.get(), name.get(), "writefis: gives no result\n"},
  };
  // The calls go through mexCallMATLAB directly because these cases vary the counts of arguments
  // and results.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // With nrhs of 1 the second entry is null and lies beyond the count passed on.
    mxArray* prhs[] = {c.first, c.second};
    // Left unset, because each case is refused and no result is looked at.
    mxArray* plhs[1];
    // Made anew in each pass, so the compared text belongs to one call only.
    mexhost::Capture capture;
    EXPECT_NE(mexCallMATLAB(c.nlhs, plhs, c.nrhs, prhs, "writefis"), 0);
    EXPECT_EQ(capture.text(), c.report);
  }
  // The last case has valid arguments and is wrong only in asking for a result, so this also shows
  // that the refusal comes before the writing.
  EXPECT_FALSE(file_exists(temp_path("never.fis")));
}

TEST(WriteFis, ReportsAFileItCannotWrite) {
  const MxArrayPtr fis = read_fixture("min_and.fis");
  // The folders do not exist, so the system's own error text for a missing path has to follow the
  // path in the report.
  const std::string path = temp_path("no/such/folder/out.fis");
  const Called w = write_fis(fis.get(), path);
  EXPECT_NE(w.status, 0);
  EXPECT_EQ(w.printed,
            "writefis: " + path + ": cannot write the file: No such file or directory\n");
}

// ---- texts written in pieces ----

// min_and.fis with n rules, rule k naming MF 1 + k % 2 on its input and output.
MxArrayPtr with_rules(size_t n) {
  MxArrayPtr fis = read_fixture("min_and.fis");
  const char* fields[] = {"antecedent", "consequent", "weight", "connection"};
  mxArray* rules = mxCreateStructMatrix(1, n, 4, fields);
  for (size_t k = 0; k < n; ++k) {
    // k = 0 gives 1 and k = 1 gives 2, so two rules made here match the fixture's own "1, 1" and
    // "2, 2".
    const double mf = 1.0 + k % 2;
    // The fields of a new structure are unset, so plain mxSetField will do; there is no old value
    // to destroy.
    mxSetField(rules, k, "antecedent", mxCreateDoubleScalar(mf));
    mxSetField(rules, k, "consequent", mxCreateDoubleScalar(mf));
    mxSetField(rules, k, "weight", mxCreateDoubleScalar(1.0));
    mxSetField(rules, k, "connection", mxCreateDoubleScalar(1.0));
  }
  replace(fis.get(), "rule", rules);
  return fis;
}

// The file with_rules(n) gives: the fixture's text with n rule lines.
std::string text_with_rules(size_t n) {
  const std::string fixture = read_bytes(data_file("min_and.fis"));
  // The 8 is the length of "[Rules]\n": the heading is kept and the fixture's own rule lines are
  // cut off.
  std::string text = fixture.substr(0, fixture.find("[Rules]\n") + 8);
  const std::string count = "NumRules=2\n";
  // Relies on the fixture declaring two rules. If that line changed, find would give npos and
  // replace would throw std::out_of_range.
  text.replace(text.find(count), count.size(), "NumRules=" + std::to_string(n) + "\n");
  // Follows the numbering of with_rules: odd k names MF 2, even k names MF 1. Each line has 13
  // characters, so 200000 rules make 2.6 MB.
  for (size_t k = 0; k < n; ++k) text += k % 2 ? "2, 2 (1) : 1\n" : "1, 1 (1) : 1\n";
  return text;
}

// Names in path's folder that start with path's file name and are not it: the
// writer's temporaries.
std::vector<std::string> others_beside(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::vector<std::string> names;
  // The folder must exist and path must have a parent part, or the iterator throws.
  for (const auto& entry : fs::directory_iterator(target.parent_path())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (name != target.filename().string() && name.rfind(target.filename().string(), 0) == 0)
      names.push_back(name);
  }
  return names;
}

long writes_left;  // writes that succeed before the rest fail with ENOSPC
long failing_write(int fd, void const* data, std::size_t size) {
  // Successful writes go to the real call, so the pieces do reach the disk. Starting from 1, the
  // first call passes and leaves 0; the second and later ones find 0 or less and fail.
  if (writes_left-- > 0) return wholefile::platform_calls().write(fd, data, size);
  // The expected report ends in the text of this error, so errno must be set before returning -1.
  errno = ENOSPC;
  return -1;
}

// Put the platform's calls back however a test ends.
struct CallsRestored {
  ~CallsRestored() { wholefile::system_calls() = wholefile::platform_calls(); }
};

// A text of a few MiB goes in pieces; a refusal met after some pieces went,
// or a write that fails, leaves the previous file and no temporary, and a
// refusal is reported before a failed write, as if the whole text had been
// made before the file was touched.
TEST(WriteFis, WritesALargeTextInPiecesAndKeepsThePreviousFileOnEveryFailure) {
  constexpr size_t kRules = 200000;  // about 2.6 MB of rule lines
  const MxArrayPtr good = with_rules(kRules);
  MxArrayPtr refused = with_rules(kRules);
  // Only the last rule is bad, at index 199999 and reported as rule(200000), so the refusal is
  // found after the text of all the others has been made.
  replace(mxGetField(refused.get(), 0, "rule"), "weight", row({}), kRules - 1);
  const std::string refusal = "writefis: rule(200000).weight must be one real double\n";
  const std::string path = temp_path("large.fis");
  const std::string no_folder = temp_path("no/such/folder/large.fis");
  struct Case {
    const char* why;
    const mxArray* fis;
    // A reference to path or no_folder, so both strings must outlive the cases.
    const std::string& target;
    long writes;  // < 0: every write succeeds
    std::string report;
  };
  const Case cases[] = {
      {"written whole", good.get(), path, -1, ""},
      {"refused after pieces were written", refused.get(), path, -1, refusal},
      {"a write fails after a piece", good.get(), path, 1,
       "writefis: " + path + ": cannot write the file: No space left on device\n"},
      {"a write fails and the structure is refused", refused.get(), path, 1, refusal},
      {"no folder to write in and the structure refused", refused.get(), no_folder, -1, refusal},
  };
  const std::string expected = text_with_rules(kRules);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Reset in each pass, because the first case replaces the contents with the large text.
    std::ofstream(path) << "kept";
    CallsRestored restored;
    // Set before the replacement call is installed; a negative count means that the platform's
    // write stays in place.
    writes_left = c.writes;
    if (c.writes >= 0) wholefile::system_calls().write = failing_write;
    const Called w = write_fis(c.fis, c.target);
    // Restored before the checks, so a failing write cannot disturb the reading below or the next
    // pass.
    wholefile::system_calls() = wholefile::platform_calls();
    EXPECT_EQ(w.printed, c.report);
    // Ties the two signs of failure together: a report is printed exactly when the status is not
    // 0.
    EXPECT_EQ(w.status != 0, !c.report.empty());
    const std::string bytes = read_bytes(path);
    // Large texts are compared inside EXPECT_TRUE, so a mismatch prints two sizes and not
    // megabytes of rules.
    if (c.report.empty())
      EXPECT_TRUE(bytes == expected) << bytes.size() << " bytes, expected " << expected.size();
    else
      EXPECT_EQ(bytes, "kept");
    // Looks beside path in all cases, after success and failure alike, so a leftover from one case
    // would show up at once.
    EXPECT_EQ(others_beside(path), std::vector<std::string>{});
  }
  std::remove(path.c_str());
}

#ifndef _WIN32
// A device or a FIFO keeps what it is given: a refused structure gives it
// nothing, and the refusal is what is reported.
TEST(WriteFis, ADeviceOrAFifoIsGivenNothingOfARefusedStructure) {
  MxArrayPtr refused = with_rules(100000);  // more than a piece before the refusal
  // Index 99999 is the last rule. About 1.3 MB of rule lines come before it, so a writer that sent
  // pieces as it went would already have given some away.
  replace(mxGetField(refused.get(), 0, "rule"), "connection", mxCreateString("or"), 99999);
  const std::string refusal =
      "writefis: rule(100000).connection must be real doubles, full (not sparse)\n";
  // Writing to this device fails with "no space left". Not every POSIX system has it, hence the
  // check.
  if (std::filesystem::exists("/dev/full")) {
    // Getting the refusal here, not the space error, shows that the structure's fault takes
    // precedence over the device's.
    EXPECT_EQ(write_fis(refused.get(), "/dev/full").printed, refusal);
    EXPECT_EQ(write_fis(with_rules(3).get(), "/dev/full").printed,
              "writefis: /dev/full: cannot write the file: No space left on device\n");
  }
  const std::string pipe = temp_path("pipe.fis");
  // A pipe left by an interrupted run would make mkfifo fail because the name exists.
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const MxArrayPtr good = with_rules(3);
  for (bool refuse : {true, false}) {
    std::string received;
    // Opening a FIFO blocks until the other end is opened too, so the reader needs its own thread.
    // Even for a refused structure the writer has to open and close the pipe, or the reader would
    // wait forever.
    std::thread reader([&] { received = read_bytes(pipe); });
    const Called w = write_fis(refuse ? refused.get() : good.get(), pipe);
    // The join must come before received is looked at, as the thread writes to it.
    reader.join();
    EXPECT_EQ(w.printed, refuse ? refusal : "");
    EXPECT_EQ(received, refuse ? "" : text_with_rules(3));
  }
  std::remove(pipe.c_str());
}
#endif

}  // namespace
