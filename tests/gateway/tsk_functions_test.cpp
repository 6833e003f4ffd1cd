// The tsk MEX functions run in the substitute host: results, their layout,
// and the errors they raise (identifier and message).
#include "gateway/tsk_functions.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "mex_host.h"

namespace {

// Calls the seven tsk functions through the substitute host and compares status, printed text and
// returned arrays with values worked out by hand, with the library's own Evaluate, or with the
// result of another call. Models come from the test data folder or are written as small text files
// into the temporary folder. The builders return owned arrays; call takes raw pointers to them and
// hands back the results as owned arrays, so the arguments must outlive the call. The last test
// runs a table of bad calls and compares the error's identifier, its message and the printed
// report word for word.
const std::string kData = std::string(TSK_TEST_DATA) + "/";
// A stem without extension: a test adds .fis or .txt to choose the format.
const std::string kTwo = kData + "two_outputs_three_rules";  // 2 inputs, 2 outputs, 3 rules

// What one call left behind. The arrays are owned here, one per result slot, and a slot the
// function did not fill holds null.
struct Result {
  int status;
  std::string printed;
  std::vector<MxArrayPtr> values;
};

// Each instance of run turns one tsk function into the plain function type the host calls. A
// failure then shows as a status of 1 and an error kept by the host, not as an exception in the
// test.
const mexhost::MexFunction kTskeval = tskmex::run<tskmex::tskeval>;
const mexhost::MexFunction kTsklinearize = tskmex::run<tskmex::tsklinearize>;
const mexhost::MexFunction kTskfiring = tskmex::run<tskmex::tskfiring>;
const mexhost::MexFunction kTskparams = tskmex::run<tskmex::tskparams>;
const mexhost::MexFunction kTskread = tskmex::run<tskmex::tskread>;
const mexhost::MexFunction kTskwrite = tskmex::run<tskmex::tskwrite>;
const mexhost::MexFunction kTsklist = tskmex::run<tskmex::tsklist>;

// Makes one call with nlhs results asked for. A failing call is returned like any other, so a test
// must look at status before it reads the arrays.
Result call(mexhost::MexFunction fn, const char* name, int nlhs,
            const std::vector<const mxArray*>& args) {
  // There is a slot even when nlhs is 0, as a MEX function may set plhs[0] without being asked for
  // a result. It also lets the tskwrite test look at values[0] and find it null.
  std::vector<mxArray*> plhs(nlhs > 0 ? nlhs : 1, nullptr);
  // The capture must be in place before the call, and its text is read only after the call has
  // returned.
  mexhost::Capture capture;
  Result r;
  // Copies the pointers, not the arrays: args is const, and the host gets a pointer list of its
  // own to pass on.
  std::vector<const mxArray*> prhs(args);
  r.status = mexhost::call(fn, nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data(), name);
  r.printed = capture.text();
  // Takes ownership of each slot, null ones included, so that values keeps the positions of plhs.
  for (mxArray* p : plhs) r.values.emplace_back(p);
  return r;
}

MxArrayPtr text(const std::string& s) { return MxArrayPtr(mxCreateString(s.c_str())); }
// Fills column by column, as MATLAB stores matrices: matrix(2, 2, {a, b, c, d}) has a and b in its
// first column. The number of values is not checked against rows times cols; more values than
// elements would write past the array.
MxArrayPtr matrix(size_t rows, size_t cols, std::vector<double> column_major) {
  MxArrayPtr a(mxCreateDoubleMatrix(rows, cols, mxREAL));
  for (size_t k = 0; k < column_major.size(); ++k) mxGetPr(a.get())[k] = column_major[k];
  return a;
}
// v is copied into the last argument and not moved, because v.size() is read in the same argument
// list and the order of evaluation is not fixed. An empty v gives a 1-by-0 matrix.
MxArrayPtr row(std::vector<double> v) { return matrix(1, v.size(), v); }
MxArrayPtr scalar(double v) { return MxArrayPtr(mxCreateDoubleScalar(v)); }
// Makes a 1-by-n cell array. The cell owns the strings put into it, so freeing the cell frees them
// too and they need no owner of their own.
MxArrayPtr cell(std::vector<std::string> texts) {
  MxArrayPtr c(mxCreateCellMatrix(1, texts.size()));
  for (size_t k = 0; k < texts.size(); ++k) mxSetCell(c.get(), k, mxCreateString(texts[k].c_str()));
  return c;
}

// Copies the elements in column-major order. The array must be real double and not null, so status
// is checked first.
std::vector<double> values(const mxArray* a) {
  return std::vector<double>(mxGetPr(a), mxGetPr(a) + mxGetNumberOfElements(a));
}

// A path in the temporary folder, unique to the running test: the tests run
// as processes of their own, at the same time.
std::string temp(const std::string& name) {
  // There is test info only while a test runs, so temp must not be used to set up a global. The
  // same name gives the same path throughout one test: the tskwrite test relies on this to find
  // its file again after the loop.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "tsk_functions_" + test->test_suite_name() + "_" + test->name() +
         "_" + name;
}

std::string write_text(const std::string& name, const std::string& text) {
  const std::string path = temp(name);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed to a reader. A file already there is replaced.
  std::ofstream(path) << text;
  return path;
}

// Gives the whole file as one string; a file that cannot be opened gives an empty one.
std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Reads a model with the library's reader directly and not through a tsk function, as a reference
// for the results. The check is an EXPECT because ASSERT cannot be used in a function that returns
// a value, so the model comes back even after a failed read.
System load(const std::string& path) {
  System model;
  MxArrayPtr name = text(path);
  EXPECT_EQ(readModel(name.get(), model), 1) << path;
  return model;
}

// One input, one output: rule 1 a constmf 0.25 with 1 + 2x, rule 2 a constmf
// 0.75 with 3. At x = 2: (0.25*5 + 0.75*3) / 1 = 3.5.
const char* const kConstantWeights =
    "1 1\n2\n\nCONSTMF 0.25\n1 2\n\nCONSTMF 0.75\n3 0\n\n-100 100\n-100 100\n";
// One state input x and one external input u: one rule, constmf 1 on both,
// y = 0.5 + 2x + 3u.
const char* const kLinearPlant = "2 1\n1\n\nCONSTMF 1 CONSTMF 1\n0.5 2 3\n\n0 1\n0 1\n0 1\n";
// Feeds kLinearPlant's external input: one input, one rule that tests
// nothing, the constant 4.
const char* const kConstantFeeder = "1 1\n1\n\nNOMF\n4 0\n\n0 1\n0 1\n";

TEST(TskEval, GivesTheWeightedAverageAtEachRow) {
  const std::string model = write_text("weights.txt", kConstantWeights);
  MxArrayPtr name = text(model);
  // Three points of one input: a column, since each row is a point.
  MxArrayPtr x = matrix(3, 1, {2.0, 0.0, -1.0});
  Result r = call(kTskeval, "tskeval", 1, {name.get(), x.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  ASSERT_EQ(mxGetM(r.values[0].get()), 3u);
  ASSERT_EQ(mxGetN(r.values[0].get()), 1u);
  // (0.25 (1 + 2x) + 0.75 * 3) / (1 + 1e-16)
  const std::vector<double> y = values(r.values[0].get());
  // For x = 2, 0 and -1 the weighted sums are 1.25 + 2.25, 0.25 + 2.25 and -0.25 + 2.25. The
  // weights add up to 1, and the 1e-16 in the divisor is lost to rounding in a double.
  EXPECT_DOUBLE_EQ(y[0], 3.5);
  EXPECT_DOUBLE_EQ(y[1], 2.5);
  EXPECT_DOUBLE_EQ(y[2], 2.0);
}

TEST(TskEval, RowsArePointsAndColumnsOutputs) {
  // Each row evaluated alone must give that row of the matrix result.
  const std::vector<std::vector<double>> points = {{0.2, 0.6}, {0.45, -0.3}, {0.9, 0.9}};
  std::vector<double> column_major;
  // Lays out the first input of all points, then the second: 0.2, 0.45, 0.9, 0.6, -0.3, 0.9.
  // Pushing point after point would give the transposed order.
  for (int i = 0; i < 2; ++i)
    for (const auto& p : points) column_major.push_back(p[i]);
  MxArrayPtr name = text(kTwo + ".fis");
  MxArrayPtr x = matrix(3, 2, column_major);
  Result all = call(kTskeval, "tskeval", 1, {name.get(), x.get()});
  ASSERT_EQ(all.status, 0) << all.printed;
  ASSERT_EQ(mxGetM(all.values[0].get()), 3u);
  ASSERT_EQ(mxGetN(all.values[0].get()), 2u);
  System model = load(kTwo + ".fis");
  for (size_t p = 0; p < points.size(); ++p) {
    MxArrayPtr one = row(points[p]);
    // The same point is worked out twice more, alone through tskeval and directly by Evaluate, so
    // a row mixed up with a column shows as a difference from both.
    Result single = call(kTskeval, "tskeval", 1, {name.get(), one.get()});
    ASSERT_EQ(single.status, 0);
    double y[2];
    ASSERT_EQ(Evaluate(points[p].data(), y, model), 1);
    for (int o = 0; o < 2; ++o) {
      // Output o of point p is element p + 3 * o of the 3-by-2 result: the second output of the
      // second point is element 4. In the one-row result it is simply element o. The comparison is
      // exact, as the number of rows must not change the arithmetic.
      EXPECT_EQ(mxGetPr(all.values[0].get())[p + 3 * o], mxGetPr(single.values[0].get())[o]);
      EXPECT_EQ(mxGetPr(all.values[0].get())[p + 3 * o], y[o]);
    }
  }
  // No points is not an error as long as the width is right: 0 rows of 2 columns give 0 rows of 2
  // outputs. Three rows of no column are refused, as the error table shows.
  MxArrayPtr none = matrix(0, 2, {});
  Result empty = call(kTskeval, "tskeval", 1, {name.get(), none.get()});
  ASSERT_EQ(empty.status, 0);
  EXPECT_EQ(mxGetM(empty.values[0].get()), 0u);
  EXPECT_EQ(mxGetN(empty.values[0].get()), 2u);
}

TEST(TskEval, AFeederGivesTheExternalInputs) {
  MxArrayPtr plant = text(write_text("plant.txt", kLinearPlant));
  MxArrayPtr feeder = text(write_text("feeder.txt", kConstantFeeder));
  // The plant has two inputs, but X carries only the state column; the feeder supplies the other
  // one.
  MxArrayPtr x = matrix(2, 1, {0.5, -1.0});
  Result r = call(kTskeval, "tskeval", 1, {plant.get(), x.get(), feeder.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  // 0.5 + 2x + 3*4
  EXPECT_NEAR(mxGetPr(r.values[0].get())[0], 13.5, 1e-12);
  // The feeder gives 4 whatever x is, so the rows are 0.5 + 1 + 12 = 13.5 and 0.5 - 2 + 12 = 10.5.
  EXPECT_NEAR(mxGetPr(r.values[0].get())[1], 10.5, 1e-12);
}

TEST(TskEval, AFeederMayHaveMoreOutputsThanInputs) {
  // One state x and two external inputs, y = 1 + x + 2 u1 + 3 u2; the feeder
  // gives u1 = 2x and u2 = -1 from x alone.
  MxArrayPtr plant =
      text(write_text("plant3.txt", "3 1\n1\n\nNOMF NOMF NOMF\n1 1 2 3\n\n0 1\n0 1\n0 1\n0 1\n"));
  // The second line gives one rule to each output. The consequents are 0 + 2x and -1 + 0x, the
  // constant term first.
  MxArrayPtr feeder =
      text(write_text("feeder2.txt", "1 2\n1 1\n\nNOMF\n0 2\n\nNOMF\n-1 0\n\n0 1\n0 1\n0 1\n"));
  MxArrayPtr x = matrix(2, 1, {0.5, 2.0});
  Result r = call(kTskeval, "tskeval", 1, {plant.get(), x.get(), feeder.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  // With x = 0.5 the feeder gives u1 = 1 and the plant 0.5; with x = 2 it gives u1 = 4 and the
  // plant 8. Swapped feeder outputs would change both results.
  EXPECT_NEAR(mxGetPr(r.values[0].get())[0], 1 + 0.5 + 2 * 1.0 - 3, 1e-12);
  EXPECT_NEAR(mxGetPr(r.values[0].get())[1], 1 + 2.0 + 2 * 4.0 - 3, 1e-12);
}

// The models of the last calls are kept: a call on an argument that differs
// in any byte, or a file written since, must read it again.
TEST(TskModels, AChangedStructureIsReadAgain) {
  MxArrayPtr name = text(kTwo + ".fis");
  Result read = call(kTskread, "tskread", 1, {name.get()});
  ASSERT_EQ(read.status, 0) << read.printed;
  // A borrowed pointer, still owned by read. The test changes this array in place, so its address
  // is the same in each call and only its contents can tell that the model is another one.
  mxArray* fis = read.values[0].get();
  MxArrayPtr x = row({0.4, 0.6});
  Result before = call(kTskeval, "tskeval", 1, {fis, x.get()});
  ASSERT_EQ(before.status, 0) << before.printed;
  // The first consequent's constant term, changed in place; then a name.
  mxArray* params = mxGetField(mxGetField(mxGetField(fis, 0, "output"), 0, "mf"), 0, "params");
  // In the toolkit's structure the constant term comes last in params, unlike in the library's
  // vectors, where it comes first.
  mxGetPr(params)[mxGetNumberOfElements(params) - 1] += 1.0;
  Result after = call(kTskeval, "tskeval", 1, {fis, x.get()});
  ASSERT_EQ(after.status, 0) << after.printed;
  // A fresh import of the changed structure is the reference. That the result differs from the
  // earlier one is checked as well, so the change is known to reach the output.
  System changed;
  ASSERT_EQ(FIS2System(fis, changed), 1);
  double y[2];
  ASSERT_EQ(Evaluate(mxGetPr(x.get()), y, changed), 1);
  EXPECT_NE(values(after.values[0].get())[0], values(before.values[0].get())[0]);
  EXPECT_EQ(values(after.values[0].get()), (std::vector<double>{y[0], y[1]}));
  mxArray* input = mxGetField(fis, 0, "input");
  // mxSetField does not free the value it replaces. The old string is therefore fetched first and
  // destroyed once the field no longer points to it.
  mxArray* old = mxGetField(input, 1, "name");
  mxSetField(input, 1, "name", mxCreateString("x9"));
  mxDestroyArray(old);
  // A name has no effect on the outputs, so this change can only be seen in the listing.
  Result listed = call(kTsklist, "tsklist", 1, {fis});
  ASSERT_EQ(listed.status, 0) << listed.printed;
  char buffer[4096];
  mxGetString(listed.values[0].get(), buffer, sizeof buffer);
  EXPECT_NE(std::string(buffer).find("x9"), std::string::npos) << buffer;
}

TEST(TskModels, AFileWrittenAgainIsReadAgain) {
  // At x = 2: (w1 (1 + 2x) + 0.75 * 3) / (w1 + 0.75), w1 the first constmf.
  const auto expected = [](double w1) { return (w1 * 5 + 0.75 * 3) / (w1 + 0.75); };
  const std::string path = write_text("rewritten.txt", kConstantWeights);
  MxArrayPtr name = text(path);
  MxArrayPtr x = scalar(2.0);
  // An old file, kept; then a fresh one of the same size, with the old time
  // of modification set back: the time of change still tells them apart.
  const auto old_time = std::filesystem::last_write_time(path) - std::chrono::hours(1);
  std::filesystem::last_write_time(path, old_time);
  // Each weight has four characters, which keeps the file's size the same. The first constmf of
  // 0.25, 0.35 and 0.45 gives 3.5, about 3.636 and 3.75, far enough apart for a stale model to
  // show.
  for (const char* weight : {"0.25", "0.35", "0.45"}) {
    std::string model = kConstantWeights;
    model.replace(model.find("0.25"), 4, weight);
    std::ofstream(path) << model;
    // Must follow the write, which sets a new time of modification itself.
    std::filesystem::last_write_time(path, old_time);
    // The first call comes right after the file was written and the second finds it untouched;
    // both must give the new weight's value.
    for (int k = 0; k < 2; ++k) {
      Result r = call(kTskeval, "tskeval", 1, {name.get(), x.get()});
      ASSERT_EQ(r.status, 0) << r.printed;
      EXPECT_NEAR(mxGetScalar(r.values[0].get()), expected(std::stod(weight)), 1e-15) << weight;
    }
  }
}

TEST(TskModels, AKeptModelGivesItsWarningsAgain) {
  // A rule that tests no input by the index 0: the import makes it a nomf and
  // says so, on every call.
  MxArrayPtr name = text(kTwo + ".fis");
  Result read = call(kTskread, "tskread", 1, {name.get()});
  ASSERT_EQ(read.status, 0);
  mxArray* rules = mxGetField(read.values[0].get(), 0, "rule");
  mxArray* antecedent = mxGetField(rules, 0, "antecedent");
  mxGetPr(antecedent)[1] = 0.0;  // a new nomf of input 2, its fourth function
  MxArrayPtr x = row({0.4, 0.6});
  std::string printed[2];
  // The loop variable text hides the helper function of that name inside this loop.
  for (std::string& text : printed) {
    Result r = call(kTskeval, "tskeval", 1, {read.values[0].get(), x.get()});
    ASSERT_EQ(r.status, 0) << r.printed;
    text = r.printed;
  }
  // An exact match of all that was printed: the warning comes once per call, with nothing else
  // around it.
  EXPECT_EQ(printed[0], "Warning: input 2: antecedent 0 of rule 1 becomes its MF 4, a nomf\n");
  EXPECT_EQ(printed[1], printed[0]);
}

TEST(TskLinearize, ClosedFormAndDifferencesOfALinearPlant) {
  MxArrayPtr plant = text(write_text("plant.txt", kLinearPlant));
  MxArrayPtr x = scalar(0.25), u = scalar(0.5), h = scalar(1e-6);
  // Without a fourth argument the slopes come in closed form. The three results are the slopes by
  // state, the slopes by external input and the output at the point.
  Result exact = call(kTsklinearize, "tsklinearize", 3, {plant.get(), x.get(), u.get()});
  ASSERT_EQ(exact.status, 0) << exact.printed;
  EXPECT_DOUBLE_EQ(mxGetScalar(exact.values[0].get()), 2.0);
  EXPECT_DOUBLE_EQ(mxGetScalar(exact.values[1].get()), 3.0);
  // The plant's value at the point, 0.5 + 2 * 0.25 + 3 * 0.5 = 2.5.
  EXPECT_DOUBLE_EQ(mxGetScalar(exact.values[2].get()), 0.5 + 0.5 + 1.5);
  // A number as the fourth argument is the step of the differences. The plant is linear, so they
  // are off only by rounding, which a step of 1e-6 magnifies to the order of 1e-10; hence the
  // looser bound.
  Result diff = call(kTsklinearize, "tsklinearize", 2, {plant.get(), x.get(), u.get(), h.get()});
  ASSERT_EQ(diff.status, 0) << diff.printed;
  EXPECT_NEAR(mxGetScalar(diff.values[0].get()), 2.0, 1e-8);
  EXPECT_NEAR(mxGetScalar(diff.values[1].get()), 3.0, 1e-8);
}

TEST(TskLinearize, AIsOutputsByStatesAsDifferencesOfTskevalShow) {
  MxArrayPtr name = text(kTwo + ".fis");
  const double x0[2] = {0.3, 0.55};
  // This model has as many outputs as inputs, which leaves no external input. U is then an empty
  // array, and the second result has no columns.
  MxArrayPtr x = row({x0[0], x0[1]}), u = matrix(0, 0, {});
  Result r = call(kTsklinearize, "tsklinearize", 3, {name.get(), x.get(), u.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  ASSERT_EQ(mxGetM(r.values[0].get()), 2u);
  ASSERT_EQ(mxGetN(r.values[0].get()), 2u);
  EXPECT_EQ(mxGetN(r.values[1].get()), 0u);
  // Central differences of the outputs, through tskeval itself.
  const double h = 1e-6;
  for (int t = 0; t < 2; ++t) {
    std::vector<double> up = {x0[0], x0[1]}, down = up;
    up[t] += h;
    down[t] -= h;
    // The first row is the raised point and the second the lowered one, so a single call gives
    // both ends of the difference.
    MxArrayPtr points = matrix(2, 2, {up[0], down[0], up[1], down[1]});
    Result y = call(kTskeval, "tskeval", 1, {name.get(), points.get()});
    ASSERT_EQ(y.status, 0);
    for (int i = 0; i < 2; ++i) {
      const double slope =
          (mxGetPr(y.values[0].get())[0 + 2 * i] - mxGetPr(y.values[0].get())[1 + 2 * i]) / (2 * h);
      // Outputs are the rows of A and states its columns, so the slope of output i by state t is
      // element i + 2 * t. A transposed A would fail wherever its two off-diagonal slopes differ.
      EXPECT_NEAR(mxGetPr(r.values[0].get())[i + 2 * t], slope, 1e-6)
          << "A(" << i + 1 << "," << t + 1 << ")";
    }
  }
}

TEST(TskFiring, DegreesAndGradientsOfOneOutputsRules) {
  MxArrayPtr name = text(kTwo + ".fis");
  // Outputs are numbered from 1, as in MATLAB.
  MxArrayPtr output = scalar(1.0);
  const double x1 = 0.4, x2 = 0.6;
  MxArrayPtr x = row({x1, x2});
  Result r = call(kTskfiring, "tskfiring", 2, {name.get(), output.get(), x.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  ASSERT_EQ(mxGetM(r.values[0].get()), 2u);  // output 1 has two rules
  ASSERT_EQ(mxGetN(r.values[0].get()), 1u);
  ASSERT_EQ(mxGetM(r.values[1].get()), 2u);
  ASSERT_EQ(mxGetN(r.values[1].get()), 2u);
  // Rule 1: trimf(0, 0.25, 0.5) on x1, x2 not tested: (0.5 - x1) / 0.25.
  EXPECT_NEAR(mxGetPr(r.values[0].get())[0], 0.4, 1e-12);
  // Rows are rules and columns are inputs: elements 0 and 1 hold the slopes of both rules by x1,
  // elements 2 and 3 those by x2. The falling side of the triangle drops from 1 to 0 over 0.25, a
  // slope of -4.
  EXPECT_NEAR(mxGetPr(r.values[1].get())[0], -4.0, 1e-12);  // d/dx1
  EXPECT_EQ(mxGetPr(r.values[1].get())[2], 0.0);            // d/dx2, untested
  // Rule 2: gaussmf [0.3 0.5] on x1 times trapmf (0.25 0.5 0.75 1) on x2 (1 there).
  const double g = std::exp(-(x1 - 0.5) * (x1 - 0.5) / (2 * 0.09));
  // The factor of x2 is 1, since 0.6 lies on the flat top between 0.5 and 0.75, so the rule's
  // degree is the Gaussian alone, about 0.946.
  EXPECT_NEAR(mxGetPr(r.values[0].get())[1], g, 1e-12);
  // The slope of the Gaussian is -(x1 - c) / sigma^2 times its value, positive here because 0.4
  // lies left of the centre 0.5. On the flat top the slope by x2 is 0.
  EXPECT_NEAR(mxGetPr(r.values[1].get())[1], -(x1 - 0.5) / 0.09 * g, 1e-12);
  EXPECT_NEAR(mxGetPr(r.values[1].get())[3], 0.0, 1e-12);
}

TEST(TskParams, ReadsWholeAndPerRuleVectorsInTheLibrarysOrder) {
  MxArrayPtr name = text(kTwo + ".fis");
  // One kind is in lower case and the other has a capital: the case of the word must not matter.
  MxArrayPtr ante = text("antecedents"), cons = text("Consequents");
  MxArrayPtr o1 = scalar(1.0), r2 = scalar(2.0);
  Result a = call(kTskparams, "tskparams", 1, {name.get(), ante.get()});
  ASSERT_EQ(a.status, 0) << a.printed;
  // Output 1: trimf (3) + nomf (0), gaussmf (2) + trapmf (4); output 2: gauss2mf (4) + bellmf (3).
  const double s = 1.4142135623730951;
  // The order is by output, then rule, then input. The nomf adds nothing, so the count is 3 + 0 +
  // 2 + 4 + 4 + 3 = 16. A Gaussian gives its centre first and then its width as sigma times
  // sqrt(2), so sigma 0.3 around 0.5 is the pair 0.5, 0.3 * s.
  const std::vector<double> expected = {0, 0.25, 0.5,     0.5, 0.3 * s, 0.25, 0.5, 0.75,
                                        1, 0.1,  0.2 * s, 0.6, 0.4 * s, 0.25, 2.5, 0.5};
  ASSERT_EQ(values(a.values[0].get()).size(), expected.size());
  EXPECT_EQ(mxGetN(a.values[0].get()), 1u);
  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_DOUBLE_EQ(values(a.values[0].get())[k], expected[k]) << k;
  // OUTPUT and RULE narrow the vector down to one rule: the second rule of output 1 has the
  // constant 0 and the coefficients 0.125 and 3.
  Result c = call(kTskparams, "tskparams", 1, {name.get(), cons.get(), o1.get(), r2.get()});
  ASSERT_EQ(c.status, 0) << c.printed;
  EXPECT_EQ(values(c.values[0].get()), (std::vector<double>{0, 0.125, 3}));
}

TEST(TskParams, WritesIntoACopyThatKeepsTheNames) {
  System model = load(kTwo + ".fis");
  MxArrayPtr fis_name = text(kTwo + ".fis");
  MxArrayPtr cons = text("consequents"), ante = text("antecedents");
  MxArrayPtr o2 = scalar(2.0), r1 = scalar(1.0);
  // One rule of a model with two inputs has three consequent parameters: the constant and a
  // coefficient for each input.
  MxArrayPtr p = row({7, 8, 9});
  Result w =
      call(kTskparams, "tskparams", 1, {fis_name.get(), p.get(), cons.get(), o2.get(), r1.get()});
  ASSERT_EQ(w.status, 0) << w.printed;
  const mxArray* fis = w.values[0].get();
  // One field fewer than tskread gives for the same file.
  EXPECT_EQ(mxGetNumberOfFields(fis), 10);
  char buffer[64];
  mxGetString(mxGetField(fis, 0, "name"), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "two_outputs_three_rules");
  mxGetString(mxGetField(mxGetField(fis, 0, "input"), 1, "name"), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "x2");
  mxGetString(mxGetField(mxGetField(fis, 0, "output"), 1, "name"), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "y2");
  // Read without OUTPUT and RULE, the vector covers all three rules: the first six values are
  // still the file's and only the last three are the new ones.
  Result back = call(kTskparams, "tskparams", 1, {fis, cons.get()});
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(values(back.values[0].get()),
            (std::vector<double>{1.5, 2, -0.5, 0, 0.125, 3, 7, 8, 9}));
  // Writing back what was read changes nothing; the structure passed in stays as it was.
  Result read = call(kTskparams, "tskparams", 1, {fis, ante.get()});
  // The antecedents include Gaussian widths, which the vector holds as sigma times sqrt(2). The
  // comparison below is exact, so reading and writing back must end on the very same doubles.
  Result same = call(kTskparams, "tskparams", 1, {fis, read.values[0].get(), ante.get()});
  ASSERT_EQ(same.status, 0);
  Result again = call(kTskparams, "tskparams", 1, {same.values[0].get(), ante.get()});
  EXPECT_EQ(values(again.values[0].get()), values(read.values[0].get()));
  Result unchanged = call(kTskparams, "tskparams", 1, {fis, cons.get(), o2.get(), r1.get()});
  EXPECT_EQ(values(unchanged.values[0].get()), (std::vector<double>{7, 8, 9}));
}

TEST(TskRead, GivesTheToolkitsLayoutWithTheFilesVersion) {
  MxArrayPtr name = text(kTwo + ".fis");
  Result r = call(kTskread, "tskread", 1, {name.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  const mxArray* fis = r.values[0].get();
  const char* fields[] = {"name",     "type",      "version",   "andMethod",
                          "orMethod", "impMethod", "aggMethod", "defuzzMethod",
                          "input",    "output",    "rule"};
  // Fatal when it fails, because the loop below asks for eleven names by number.
  ASSERT_EQ(mxGetNumberOfFields(fis), 11);
  for (int f = 0; f < 11; ++f) EXPECT_STREQ(mxGetFieldNameByNumber(fis, f), fields[f]);
  EXPECT_EQ(mxGetScalar(mxGetField(fis, 0, "version")), 2.0);
  // The same structure as the host's readfis, field by field.
  mxArray* argv[] = {name.get()};
  // The caller owns what mexCallMATLAB returns, so the array gets an owner as soon as the call has
  // succeeded.
  mxArray* host = nullptr;
  ASSERT_EQ(mexCallMATLAB(1, &host, 1, argv, "readfis"), 0);
  MxArrayPtr owned(host);
  for (int f = 0; f < mxGetNumberOfFields(host); ++f) {
    const char* field = mxGetFieldNameByNumber(host, f);
    // Looks only for the presence of the host's fields; the rules of the two structures are
    // compared through their listings below.
    EXPECT_NE(mxGetField(fis, 0, field), nullptr) << field;
  }
  System from_read, from_host;
  EXPECT_EQ(FIS2System(fis, from_read), 1);
  EXPECT_EQ(FIS2System(host, from_host), 1);
  std::string a, b;
  // 17 significant digits tell any two different doubles apart, so equal listings mean equal
  // numbers and not merely close ones.
  list_system_text(a, from_read, nullptr, nullptr, 17);
  list_system_text(b, from_host, nullptr, nullptr, 17);
  EXPECT_EQ(a, b);
}

TEST(TskRead, ATxtModelGetsDefaultNamesVersion1AndAggmethodSum) {
  MxArrayPtr name = text(kTwo + ".txt");
  Result r = call(kTskread, "tskread", 1, {name.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  const mxArray* fis = r.values[0].get();
  ASSERT_EQ(mxGetNumberOfFields(fis), 11);
  EXPECT_STREQ(mxGetFieldNameByNumber(fis, 2), "version");
  EXPECT_EQ(mxGetScalar(mxGetField(fis, 0, "version")), 1.0);
  char buffer[64];
  mxGetString(mxGetField(fis, 0, "aggMethod"), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "sum");
  // The text format carries no names, so the second input gets the default made from its position,
  // counted from 1.
  mxGetString(mxGetField(mxGetField(fis, 0, "input"), 1, "name"), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Input2");
  EXPECT_EQ(values(mxGetField(mxGetField(fis, 0, "output"), 1, "range")),
            (std::vector<double>{0, 5}));
}

TEST(TskWrite, TxtAndFisFilesReadBackToTheSameOutputs) {
  MxArrayPtr model = text(kTwo + ".fis");
  // Two points, (0.1, 0.7) and (0.45, -0.2), written column by column.
  MxArrayPtr x = matrix(2, 2, {0.1, 0.45, 0.7, -0.2});
  Result original = call(kTskeval, "tskeval", 1, {model.get(), x.get()});
  ASSERT_EQ(original.status, 0);
  for (const char* file : {"written.txt", "written.fis"}) {
    SCOPED_TRACE(file);
    const std::string path = temp(file);
    // Removes what an earlier run may have left, so that a file read below can only come from this
    // call.
    std::remove(path.c_str());
    MxArrayPtr out = text(path);
    Result w = call(kTskwrite, "tskwrite", 0, {model.get(), out.get()});
    ASSERT_EQ(w.status, 0) << w.printed;
    EXPECT_EQ(w.values[0], nullptr);
    // The written file now serves as the model. Its extension chooses the format on the way out
    // and on the way back in.
    Result again = call(kTskeval, "tskeval", 1, {out.get(), x.get()});
    ASSERT_EQ(again.status, 0) << again.printed;
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(mxGetPr(again.values[0].get())[k], mxGetPr(original.values[0].get())[k], 1e-9);
  }
  // The untested input is a constmf of 1 (readfis cannot read nomf) and the names stay.
  const std::string fis = read_text(temp("written.fis"));
  // The file comes from the second pass of the loop; temp gives the same path again within this
  // test.
  EXPECT_NE(fis.find("Name='x2'"), std::string::npos);
  EXPECT_NE(fis.find("'constmf',[1]"), std::string::npos);
  EXPECT_EQ(fis.find("nomf"), std::string::npos);
  EXPECT_NE(fis.find("AggMethod='sum'"), std::string::npos);
}

TEST(TskList, ListsWithTheModelsOwnNamesByDefault) {
  MxArrayPtr model = text(kData + "two_inputs_trimf_nomf.txt");
  Result r = call(kTsklist, "tsklist", 1, {model.get()});
  ASSERT_EQ(r.status, 0) << r.printed;
  // mxGetString cuts off a text that does not fit, so the buffer must have room for the longest
  // listing compared in this test.
  char buffer[512];
  mxGetString(r.values[0].get(), buffer, sizeof buffer);
  // Each number in its shortest exact form by default.
  EXPECT_STREQ(buffer,
               "IF Input1 is TRIMF(0;0.25;0.5) and Input2 is NOMF()\n"
               "   THEN Output1 = 1.5+2*Input1-0.5*Input2\n"
               "IF Input1 is TRAPMF(0.25;0.5;0.75;1) and Input2 is TRIMF(-1;0;1)\n"
               "   THEN Output1 = +0.123456789*Input1+3*Input2\n");
  MxArrayPtr p = scalar(4.0);
  Result named = call(kTsklist, "tsklist", 1, {model.get(), p.get()});
  mxGetString(named.values[0].get(), buffer, sizeof buffer);
  // Four significant digits round 0.123456789 to 0.1235. The plus sign leads because a constant
  // term of 0 is left out.
  EXPECT_NE(std::string(buffer).find("+0.1235*Input1"), std::string::npos);

  MxArrayPtr fis = text(kTwo + ".fis");
  MxArrayPtr two = scalar(2.0);
  // Two digits make the rounding visible: 0.125 becomes 0.12, and the widths 0.2 and 0.4 times
  // sqrt(2) become 0.28 and 0.57.
  Result own = call(kTsklist, "tsklist", 1, {fis.get(), two.get()});
  ASSERT_EQ(own.status, 0) << own.printed;
  mxGetString(own.values[0].get(), buffer, sizeof buffer);
  // Gaussian widths are the library's, sigma times sqrt(2): 0.3 gives 0.42.
  EXPECT_STREQ(buffer,
               "IF x1 is TRIMF(0;0.25;0.5) and x2 is NOMF()\n"
               "   THEN y1 = 1.5+2*x1-0.5*x2\n"
               "IF x1 is GAUSSMF(0.5;0.42) and x2 is TRAPMF(0.25;0.5;0.75;1)\n"
               "   THEN y1 = +0.12*x1+3*x2\n"
               "IF x1 is GAUSS2MF(0.1;0.28;0.6;0.57) and x2 is BELLMF(0.25;2.5;0.5)\n"
               "   THEN y2 = -1+0.5*x1+0.25*x2\n");
  // An empty PRECISION stands for the default, which lets the names be given without choosing the
  // digits.
  MxArrayPtr none = matrix(0, 0, {});
  MxArrayPtr inputs = cell({"speed", "load"}), outputs = cell({"power", "heat"});
  Result given = call(kTsklist, "tsklist", 1, {fis.get(), none.get(), inputs.get(), outputs.get()});
  ASSERT_EQ(given.status, 0) << given.printed;
  mxGetString(given.values[0].get(), buffer, sizeof buffer);
  // The first rule takes 49 characters for its IF line and 37 for its THEN line, line ends
  // included: 86 in all. New names or numbers here need a new count.
  EXPECT_EQ(std::string(buffer).substr(0, 86),
            "IF speed is TRIMF(0;0.25;0.5) and load is NOMF()\n"
            "   THEN power = 1.5+2*speed-0.5*load\n");
}

// One bad call and the error expected from it. The message is a string of its own, not a pointer,
// since several are put together from paths and system texts while the test runs.
struct ErrorCase {
  const char* what;
  mexhost::MexFunction fn;
  const char* name;
  int nlhs;
  // Builds the arguments when the case is run, not when the table is made. Most of these functions
  // refer to local variables of the test, so a case must not outlive it.
  std::function<std::vector<MxArrayPtr>()> args;
  const char* identifier;
  std::string message;
};

// Collects arrays into a vector by moving them, since a braced list would copy its elements.
// Without arguments the fold does nothing and the vector stays empty, which is how the case
// without arguments is made.
template <typename... Arrays>
std::vector<MxArrayPtr> list(Arrays... arrays) {
  std::vector<MxArrayPtr> v;
  (v.push_back(std::move(arrays)), ...);
  return v;
}

// MATLAB hands over a FIS as an object since R2018b, also from readfis: each
// function reads it as the structure it converts to.
TEST(TskFisObjects, AreReadAsTheStructuresTheyHold) {
  MxArrayPtr name = text(kTwo + ".fis");
  Result read = call(kTskread, "tskread", 1, {name.get()});
  ASSERT_EQ(read.status, 0) << read.printed;
  // The object is made from a duplicate, because read goes on owning the structure itself.
  MxArrayPtr object(mexhost::create_object("sugfis", mxDuplicateArray(read.values[0].get())));
  MxArrayPtr point = row({0.3, 0.6});
  // The same model as an object and by file name must give equal outputs, to the last bit of each
  // number.
  Result from_object = call(kTskeval, "tskeval", 1, {object.get(), point.get()});
  Result from_file = call(kTskeval, "tskeval", 1, {name.get(), point.get()});
  ASSERT_EQ(from_object.status, 0) << from_object.printed;
  ASSERT_EQ(from_file.status, 0) << from_file.printed;
  EXPECT_EQ(values(from_object.values[0].get()), values(from_file.values[0].get()));
  // The listing also compares the names and functions of the model, which the outputs at one point
  // could miss.
  Result listed = call(kTsklist, "tsklist", 1, {object.get()});
  Result listed_file = call(kTsklist, "tsklist", 1, {name.get()});
  ASSERT_EQ(listed.status, 0) << listed.printed;
  char buffer[2048], expected[2048];
  mxGetString(listed.values[0].get(), buffer, sizeof buffer);
  mxGetString(listed_file.values[0].get(), expected, sizeof expected);
  EXPECT_STREQ(buffer, expected);
}

// Octave keeps every class name a MEX function asks for: a FIS structure, a
// file name or a point is told by its class alone, so that a loop of calls
// does not grow the process.
// Calls the tsk functions that take a model, each once, on the FIS structure
// tskread makes of a file and (tskeval) on the file's name: around gets the
// calls, to count what the host is asked during them alone.
void call_on_a_structure_and_a_name(
    const std::function<void(const std::function<void()>&)>& around) {
  MxArrayPtr name = text(kTwo + ".fis");
  Result read = call(kTskread, "tskread", 1, {name.get()});
  // A failure leaves only this helper, before around is called, so the counting never starts on a
  // structure that is not there.
  ASSERT_EQ(read.status, 0) << read.printed;
  const mxArray* fis = read.values[0].get();
  MxArrayPtr point = row({0.3, 0.6});
  MxArrayPtr output = MxArrayPtr(mxCreateDoubleScalar(1));
  MxArrayPtr kind = text("consequents");
  // The arguments are ready by now, so what tskread and the builders asked of the host is not
  // counted. The list covers a structure for tskeval, tsklist, tskfiring and tskparams, and a file
  // name for tskeval.
  around([&] {
    EXPECT_EQ(call(kTskeval, "tskeval", 1, {fis, point.get()}).status, 0);
    EXPECT_EQ(call(kTskeval, "tskeval", 1, {name.get(), point.get()}).status, 0);
    EXPECT_EQ(call(kTsklist, "tsklist", 1, {fis}).status, 0);
    EXPECT_EQ(call(kTskfiring, "tskfiring", 1, {fis, output.get(), point.get()}).status, 0);
    EXPECT_EQ(call(kTskparams, "tskparams", 1, {fis, kind.get()}).status, 0);
  });
}

TEST(TskModelArguments, AreToldWithoutAskingForAClassName) {
  call_on_a_structure_and_a_name([](const std::function<void()>& calls) {
    // The counter may already have moved during the set-up, so the test compares it before and
    // after the calls rather than with 0.
    const unsigned long before = mexhost::class_name_queries();
    calls();
    EXPECT_EQ(mexhost::class_name_queries(), before);
  });
}

// Octave leaks on every question of the dimensions of an array held in a
// structure: the model argument and subsystem tell the shapes of a FIS
// structure's arrays by their rows and element counts alone.
TEST(TskModelArguments, AreReadWithoutAskingTheDimensionsOfTheirFields) {
  call_on_a_structure_and_a_name([](const std::function<void()>& calls) {
    // Watching is switched on only around the calls, and the count is read before it is switched
    // off again.
    mexhost::watch_field_dimensions(true);
    calls();
    const unsigned long asked = mexhost::field_dimension_queries();
    mexhost::watch_field_dimensions(false);
    EXPECT_EQ(asked, 0u);
  });
}

// What the system says when the file cannot be opened (a name too long for
// it, on one system or another).
std::string open_error(const std::string& name) {
  // Clears what an earlier call left, so that the text speaks of this attempt to open the file.
  errno = 0;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file) std::fclose(file);
  return std::strerror(errno);
}

TEST(TskErrors, EachRaisesItsIdentifierAndMessageAndLeavesNoResult) {
  const std::string fis = kTwo + ".fis", txt = kTwo + ".txt";
  // One input but two outputs with a rule each: a model that reads well but breaks the demand for
  // one state input per output.
  const std::string fewer =
      write_text("fewer.txt", "1 2\n1 1\n\nCONSTMF 1\n0 1\n\nCONSTMF 1\n0 1\n\n0 1\n0 1\n0 1\n");
  const std::string plant = write_text("plant.txt", kLinearPlant);
  // The fault sits in the third line, hence the :3: in the expected messages.
  const std::string unreadable = write_text("bad.fis", "[System]\nName='x'\nNumInputs=two\n");
  // The folders are not created, so opening the file for writing fails with ENOENT.
  const std::string no_dir = testing::TempDir() + "no/such/folder/model.txt";
  const auto as_text = [](const std::string& s) { return text(s); };
  // Three identifiers divide the errors: tsk:arguments for a call made wrongly, tsk:file for a
  // file that cannot be opened, read or written, and tsk:model for a model that cannot be used.
  // The same unreadable file gives tsk:model from tskeval, which needs it as a model, and tsk:file
  // from tskread, whose message also lacks the words about the model.
  const ErrorCase cases[] = {
      {"no argument", kTskeval, "tskeval", 1, [] { return list(); }, "tsk:arguments",
       "expects MODEL, X and perhaps FEEDER"},
      {"two results", kTskeval, "tskeval", 2,
       [&] {
         // Both arguments are right, so only the two results asked for can be refused.
         return list(as_text(fis), row({1, 2}));
       },
       "tsk:arguments", "gives one result"},
      {"X of another width", kTskeval, "tskeval", 1,
       [&] {
         return list(as_text(fis), row({1, 2, 3}));
       },
       "tsk:arguments", "X must be a real double matrix with 2 columns, one point per row"},
      {"X as text", kTskeval, "tskeval", 1, [&] { return list(as_text(fis), as_text("ab")); },
       "tsk:arguments", "X must be a real double matrix with 2 columns, one point per row"},
      {"three points of no column", kTskeval, "tskeval", 1,
       [&] { return list(as_text(fis), matrix(3, 0, {})); }, "tsk:arguments",
       "X must be a real double matrix with 2 columns, one point per row"},
      {"a name of another kind", kTskeval, "tskeval", 1,
       [&] { return list(as_text("model.dat"), row({1})); }, "tsk:arguments",
       "the model must be a FIS structure or the name of a .fis, .txt, .fll or .fcl file, not "
       "'model.dat'"},
      {"a number as the model", kTskeval, "tskeval", 1, [&] { return list(scalar(3), row({1})); },
       "tsk:arguments",
       "the model must be a FIS structure or the name of a .fis, .txt, .fll or .fcl file"},
      {"a name longer than a file name may be", kTskeval, "tskeval", 1,
       [&] { return list(as_text(std::string(300, 'a') + ".txt"), row({1})); }, "tsk:file",
       "cannot open the model " + std::string(300, 'a') +
           ".txt: " + open_error(std::string(300, 'a') + ".txt")},
      {"a missing TXT file", kTskeval, "tskeval", 1,
       [&] { return list(as_text("missing.txt"), row({1})); }, "tsk:file",
       "cannot open the model missing.txt: " + std::string(std::strerror(ENOENT))},
      {"a FIS file our reader refuses", kTskeval, "tskeval", 1,
       [&] { return list(as_text(unreadable), row({1})); }, "tsk:model",
       "cannot read the model " + unreadable +
           ":3: NumInputs must be a whole number from 0 to 2147483647, not 'two'"},
      {"a mamdani model", kTskeval, "tskeval", 1,
       [&] { return list(as_text(kData + "mamdani.fis"), row({1})); }, "tsk:model",
       "cannot read the model " + kData +
           "mamdani.fis: type 'mamdani': a Mamdani model cannot be represented"},
      {"fewer inputs than outputs", kTskeval, "tskeval", 1,
       [&] { return list(as_text(fewer), row({1})); }, "tsk:model",
       "MODEL has 1 inputs and 2 outputs: its first inputs must be one per output"},
      {"a feeder that does not fit", kTskeval, "tskeval", 1,
       [&] { return list(as_text(plant), row({1}), as_text(txt)); }, "tsk:model",
       "FEEDER does not fit MODEL: MODEL has 1 outputs and 2 inputs, so FEEDER needs 1 "
       "inputs and 1 outputs; it has 2 and 2"},
      {"a state vector too long", kTsklinearize, "tsklinearize", 1,
       [&] {
         // The plant has two inputs and one output: one state and one external input, so two
         // values for X are one too many.
         return list(as_text(plant), row({1, 2}), scalar(0.5));
       },
       "tsk:arguments", "X must be a real double vector of 1, one value per state input"},
      {"external values where there are none", kTsklinearize, "tsklinearize", 1,
       [&] {
         // Two inputs and two outputs leave no external input, so even a single value for U is too
         // many.
         return list(as_text(fis), row({1, 2}), scalar(0.5));
       },
       "tsk:arguments", "U must be a real double vector of 0, one value per external input"},
      {"a form that is not 'declared'", kTsklinearize, "tsklinearize", 1,
       [&] { return list(as_text(plant), scalar(1), scalar(0.5), as_text("exact")); },
       "tsk:arguments", "the fourth argument must be a step H or 'declared'"},
      {"a step of 0", kTsklinearize, "tsklinearize", 1,
       [&] { return list(as_text(plant), scalar(1), scalar(0.5), scalar(0)); }, "tsk:arguments",
       "H must be a finite real step other than 0"},
      {"an output the model lacks", kTskfiring, "tskfiring", 1,
       [&] {
         return list(as_text(fis), scalar(3), row({0, 0}));
       },
       "tsk:arguments", "OUTPUT must be a whole number from 1 to 2, an output of the model"},
      {"an output that is not whole", kTskfiring, "tskfiring", 1,
       [&] {
         return list(as_text(fis), scalar(1.5), row({0, 0}));
       },
       "tsk:arguments", "OUTPUT must be a whole number from 1 to 2, an output of the model"},
      {"an unknown kind", kTskparams, "tskparams", 1,
       [&] { return list(as_text(fis), as_text("both")); }, "tsk:arguments",
       "KIND must be 'antecedents' or 'consequents'"},
      {"a vector of the wrong length", kTskparams, "tskparams", 1,
       [&] {
         // Three rules with three consequent parameters each make the 9 of the message.
         return list(as_text(fis), row({1, 2}), as_text("consequents"));
       },
       "tsk:arguments", "P must be a real double vector of 9, one value per parameter"},
      {"a rule the output lacks", kTskparams, "tskparams", 1,
       [&] { return list(as_text(fis), as_text("consequents"), scalar(2), scalar(2)); },
       "tsk:arguments", "RULE must be a whole number from 1 to 1, a rule of that output"},
      {"a file of another kind", kTskread, "tskread", 1, [] { return list(text("x.dat")); },
       "tsk:arguments", "FILE must end in .fis, .txt, .fll or .fcl, not 'x.dat'"},
      {"a line that does not fit", kTskread, "tskread", 1,
       [&] { return list(as_text(unreadable)); }, "tsk:file",
       "" + unreadable + ":3: NumInputs must be a whole number from 0 to 2147483647, not 'two'"},
      {"a folder that does not exist", kTskwrite, "tskwrite", 0,
       [&] { return list(as_text(fis), as_text(no_dir)); }, "tsk:file",
       "cannot write " + no_dir + ": " + std::strerror(ENOENT)},
      {"a result asked of tskwrite", kTskwrite, "tskwrite", 1,
       [&] { return list(as_text(fis), as_text(temp("x.fis"))); }, "tsk:arguments",
       "gives no result"},
      {"a precision of 18", kTsklist, "tsklist", 1, [&] { return list(as_text(fis), scalar(18)); },
       "tsk:arguments", "PRECISION must be a whole number from 1 to 17, the significant digits"},
      {"too few names", kTsklist, "tsklist", 1,
       [&] {
         // The empty row leaves the precision at its default and OUTPUTS has the right count, so
         // the single name in INPUTS is what gets reported.
         return list(as_text(fis), row({}), cell({"a"}), cell({"b", "c"}));
       },
       "tsk:arguments", "INPUTS must be a cell array of 2 names, none of them empty"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    // args owns the arrays until the end of this pass, while prhs holds bare pointers to them.
    std::vector<MxArrayPtr> args = c.args();
    std::vector<const mxArray*> prhs;
    for (const MxArrayPtr& a : args) prhs.push_back(a.get());
    Result r = call(c.fn, c.name, c.nlhs, prhs);
    EXPECT_EQ(r.status, 1);
    // The host keeps the error of the last call, so it is read here before the next case runs.
    EXPECT_EQ(mexhost::last_error().identifier, c.identifier);
    EXPECT_EQ(mexhost::last_error().message, c.message);
    // The report comes last, after any lines of the model's reader.
    const std::string report = std::string("Error using ") + c.name + "\n" + c.message + "\n";
    // Guards the subtraction below, which is unsigned: with a shorter text it would wrap to a huge
    // position and substr would throw. A failure here ends the test and skips the remaining cases.
    ASSERT_GE(r.printed.size(), report.size()) << r.printed;
    EXPECT_EQ(r.printed.substr(r.printed.size() - report.size()), report);
    // After an error no slot may hold an array, not even a partly filled one.
    for (const MxArrayPtr& v : r.values) EXPECT_EQ(v, nullptr);
  }
}

}  // namespace
