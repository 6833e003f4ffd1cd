// The figures and reports in the expected transcripts of tsk (expected/) are
// those of the library functions and of the MEX function subsystem, computed
// here by calling them directly on the same fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "algorithms/one_pass_linearization.h"
#include "algorithms/utilities.h"
#include "cli/files.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "mex_host.h"

namespace {

// The build supplies this directory, which must contain expected/ and data/.
const std::string kCli = TSK_CLI_DIR;

// Binary mode keeps line ends as they are for the exact comparisons. A file that cannot be opened
// yields an empty string, which then fails the marker checks in transcript.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parts of an expected transcript (see run_case.sh).
struct Transcript {
  // The status keeps its newline, so it compares as "3\n".
  std::string out, err, status;
};

Transcript transcript(const std::string& name) {
  const std::string text = read_file(kCli + "/expected/" + name + ".txt");
  const std::string out = "--- stdout\n", err = "--- stderr\n", status = "--- status ";
  // The status marker is searched from the end, so similar text in the printed output cannot be
  // taken for it.
  const std::size_t e = text.find(err), s = text.rfind(status);
  EXPECT_EQ(text.compare(0, out.size(), out), 0) << name;
  EXPECT_NE(e, std::string::npos) << name;
  EXPECT_NE(s, std::string::npos) << name;
  // The expectations above do not leave the function, since ASSERT macros need a void one.
  // Returning here avoids cutting the text at offsets derived from npos.
  if (e == std::string::npos || s == std::string::npos) return {};
  return {text.substr(out.size(), e - out.size()), text.substr(e + err.size(), s - e - err.size()),
          text.substr(s + status.size())};
}

// Reads a fixture through readModel, which takes its path as a MATLAB string. A failure is
// recorded, and whatever the model then holds is returned.
System load(const std::string& name) {
  System model;
  MxArrayPtr path(mxCreateString((kCli + "/data/" + name).c_str()));
  EXPECT_EQ(readModel(path.get(), model), 1) << name;
  return model;
}

// A row as tsk prints it: "%.17g" values joined by commas, NaN as nan.
std::string row(const std::vector<double>& values) {
  std::string line;
  for (std::size_t k = 0; k < values.size(); ++k) {
    char text[40];
    // Seventeen significant digits identify a double uniquely, so equal text means equal numbers,
    // and 40 characters are ample for the longest such value.
    std::snprintf(text, sizeof text, "%.17g", values[k]);
    // NaN is spelled out because printf may print it with a sign, depending on the platform.
    line += (k > 0 ? "," : "") + (std::isnan(values[k]) ? std::string("nan") : text);
  }
  return line + "\n";
}

struct EvalCase {
  const char* name;
  const char* model;
  // The feeding model supplies the inputs that the point leaves out: two_outputs.txt takes three
  // numbers alone but two when feeder.txt is attached.
  const char* feed;  // null for the single-model form
  std::vector<std::vector<double>> points;
};

TEST(CliFigures, EvalRowsAreTheLibraryEvaluation) {
  const double inf = INFINITY;
  const EvalCase cases[] = {
      {"eval_points_file",
       "two_outputs.txt",
       nullptr,
       {{0.5, 1, -0.25}, {-1, 0.25, 0.75}, {2, -1.5, 0.5}}},
      {"eval_fed", "two_outputs.txt", "feeder.txt", {{0.5, 1}, {-1, 2}, {0, 0}}},
      {"eval_special_values",
       "two_outputs.txt",
       nullptr,
       {{NAN, 0, 0}, {0, inf, 0}, {inf, -inf, 0}, {-0.0, 0, 1e-320}}},
      {"eval_overflow", "overflow.txt", nullptr, {{1}, {0}}},
  };
  for (const EvalCase& c : cases) {
    System model = load(c.model);
    // Without a feeding model this stays an empty System, which the single-model call does not
    // touch.
    System feed = c.feed ? load(c.feed) : System();
    std::string expected;
    for (const std::vector<double>& point : c.points) {
      std::vector<double> y(model.outputs());
      const int flag = c.feed ? Evaluate(point.data(), y.data(), model, feed)
                              : Evaluate(point.data(), y.data(), model);
      // Just 0 counts as failure here. Points with NaN or infinities may return another nonzero
      // flag, and the rows are compared in any case.
      EXPECT_NE(flag, 0) << c.name;
      expected += row(y);
    }
    EXPECT_EQ(transcript(c.name).out, expected) << c.name;
  }
}

struct LinearizeCase {
  const char* name;
  const char* model;
  // The lengths of x and u give the number of states and of external inputs.
  std::vector<double> x, u;
  double step;    // 0 for the closed form
  bool declared;  // the closed form's double sum instead of its one-pass form
};

TEST(CliFigures, LinearizeMatricesAreTheLibraryLinearization) {
  const LinearizeCase cases[] = {
      {"linearize_closed_form", "two_outputs.txt", {0.5, 1}, {-0.25}, 0, false},
      {"linearize_declared_form", "two_outputs.txt", {0.5, 1}, {-0.25}, 0, true},
      {"linearize_differences", "two_outputs.txt", {0.5, 1}, {-0.25}, 1e-6, false},
      {"linearize_no_external_inputs", "no_external_inputs.txt", {0.5, 1}, {}, 0, false},
      {"linearize_fis_model", "plant.fis", {3}, {0.25}, 0, false},
  };
  for (const LinearizeCase& c : cases) {
    System model = load(c.model);
    const std::size_t m = c.x.size(), q = c.u.size();
    // B gets one spare column so that its rows have storage even when there are no external
    // inputs. It is popped before printing.
    std::vector<std::vector<double>> a(m, std::vector<double>(m)), b(m, std::vector<double>(q + 1));
    // The library takes matrices as arrays of row pointers. These point into a and b, whose rows
    // must not be resized until the call is over.
    std::vector<double*> a_rows, b_rows;
    for (std::size_t i = 0; i < m; ++i) {
      a_rows.push_back(a[i].data());
      b_rows.push_back(b[i].data());
    }
    std::vector<double> y0(m);
    const double* u = q ? c.u.data() : nullptr;
    // A nonzero step selects finite differences. Otherwise declared chooses between the two closed
    // forms, which are held to separate transcripts.
    const int done =
        c.step ? linearaprox(model, c.x.data(), u, a_rows.data(), b_rows.data(), c.step, y0.data())
        : c.declared
            ? linearization(model, c.x.data(), u, a_rows.data(), b_rows.data(), y0.data())
            : linearization_one_pass(model, c.x.data(), u, a_rows.data(), b_rows.data(), y0.data());
    EXPECT_EQ(done, 1) << c.name;
    std::string expected = "A\n";
    for (const std::vector<double>& r : a) expected += row(r);
    expected += "B\n";
    for (std::vector<double>& r : b) {
      r.pop_back();
      // Without external inputs the "B" heading stands alone, with no empty rows under it.
      if (q) expected += row(r);
    }
    expected += "y0\n" + row(y0);
    EXPECT_EQ(transcript(c.name).out, expected) << c.name;
  }
}

// One call of the MEX function as MATLAB would make it, with what it printed.
struct MexCall {
  int ended;
  // Null when the function refused its arguments, which is how the tests below tell the two
  // outcomes apart.
  MxArrayPtr fis;
  std::string printed;
};

// The values are copied straight into the MATLAB matrix, so they must be in column order and
// number rows * cols: {2, 2, {1, 1, 2, 2}} is [1 2; 1 2].
struct Arg {
  std::size_t rows, cols;
  std::vector<double> values;
};

MexCall subsystem(const char* model, const Arg& outputs, const Arg& rules) {
  MxArrayPtr args[3] = {MxArrayPtr(mxCreateString((kCli + "/data/" + model).c_str())),
                        MxArrayPtr(mxCreateDoubleMatrix(outputs.rows, outputs.cols, mxREAL)),
                        MxArrayPtr(mxCreateDoubleMatrix(rules.rows, rules.cols, mxREAL))};
  for (std::size_t k = 0; k < outputs.values.size(); ++k)
    mxGetPr(args[1].get())[k] = outputs.values[k];
  for (std::size_t k = 0; k < rules.values.size(); ++k) mxGetPr(args[2].get())[k] = rules.values[k];
  // These are borrowed pointers, and args keeps the arrays alive until the call returns.
  const mxArray* prhs[] = {args[0].get(), args[1].get(), args[2].get()};
  // Starts as null so that a call which ends before setting its result gives a null fis.
  mxArray* plhs[1] = {nullptr};
  // The capture has to exist before the call to collect what it prints, and it is read after the
  // call.
  mexhost::Capture capture;
  const int ended = mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem");
  return {ended, MxArrayPtr(plhs[0]), capture.text()};
}

struct SubsystemCase {
  const char* name;
  const char* model;
  Arg outputs, rules;
};

// tsk checks the lists as the MEX function does: the same refusal, the
// report without the MEX function's frame.
TEST(CliFigures, SubsystemRefusalsAreTheMexFunctionReports) {
  // Outputs and rules are parallel lists, one pair for each rule to keep. Rule 4 of output 1 is
  // refused here, while the next test keeps rule 3, and listing output 1 twice leaves output 2
  // without a rule.
  const SubsystemCase cases[] = {
      {"subsystem_empty_outputs", "two_outputs.txt", {0, 0, {}}, {1, 1, {1}}},
      {"subsystem_nan_first", "two_outputs.txt", {1, 2, {NAN, 1}}, {1, 2, {1, 2}}},
      {"subsystem_shapes_differ", "two_outputs.txt", {1, 2, {1, 2}}, {2, 1, {1, 2}}},
      {"subsystem_matrix", "two_outputs.txt", {2, 2, {1, 1, 2, 2}}, {2, 2, {1, 2, 1, 2}}},
      {"subsystem_output_without_rule", "two_outputs.txt", {1, 2, {1, 1}}, {1, 2, {1, 2}}},
      {"subsystem_rule_out_of_range", "two_outputs.txt", {1, 2, {1, 2}}, {1, 2, {4, 1}}},
      {"subsystem_later_nan", "two_outputs.txt", {1, 2, {1, NAN}}, {1, 2, {1, 1}}},
  };
  for (const SubsystemCase& c : cases) {
    const MexCall call = subsystem(c.model, c.outputs, c.rules);
    EXPECT_EQ(call.fis, nullptr) << c.name;
    // The report: the lines after the frame's first, without the blank line.
    const std::size_t frame = call.printed.find("??? Error using ==> ");
    // Without the frame the offsets below would be meaningless, so the test stops here.
    ASSERT_NE(frame, std::string::npos) << c.name;
    const std::size_t start = call.printed.find('\n', frame) + 1;
    // Cuts the last two characters, the newline that ends the report and the one of the blank
    // line. A single newline is put back for the comparison.
    const std::string report = call.printed.substr(start, call.printed.size() - start - 2);
    const Transcript t = transcript(c.name);
    EXPECT_EQ(t.err, "tsk: " + report + "\n") << c.name;
    EXPECT_EQ(t.out, "") << c.name;
    // A refused list ends tsk with status 3 and nothing on stdout.
    EXPECT_EQ(t.status, "3\n") << c.name;
  }
}

// What tsk prints keeps the rules the MEX function keeps, parameter for
// parameter.
TEST(CliFigures, SubsystemKeepsTheMexFunctionsRules) {
  // The pairs keep rules 3 and 1 of output 1, in that order, and rule 2 of output 2. Rules are
  // listed out of order so that the comparison also covers the order in which they are stored.
  const SubsystemCase cases[] = {
      {"subsystem_fis_on_stdout", "two_outputs.txt", {1, 3, {1, 1, 2}}, {1, 3, {3, 1, 2}}},
      {"subsystem_from_fis", "plant.fis", {1, 2, {1, 1}}, {1, 2, {3, 1}}},
  };
  for (const SubsystemCase& c : cases) {
    const MexCall call = subsystem(c.model, c.outputs, c.rules);
    ASSERT_NE(call.fis, nullptr) << c.name;
    EXPECT_EQ(call.printed, "") << c.name;
    System by_mex;
    ASSERT_EQ(FIS2System(call.fis.get(), by_mex), 1) << c.name;
    const std::string path = ::testing::TempDir() + "cli_figures_result.fis";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before readModel opens it.
    std::ofstream(path, std::ios::binary) << transcript(c.name).out;
    System by_tsk;
    ASSERT_EQ(readModel(MxArrayPtr(mxCreateString(path.c_str())).get(), by_tsk), 1) << c.name;
    std::remove(path.c_str());
    // The first pass compares the antecedents' parameters, the second the consequents'.
    for (int consequents = 0; consequents < 2; ++consequents) {
      const int count =
          consequents ? NumbersOfConsequentsData(by_mex) : NumbersOfAntecedentsData(by_mex);
      // Both buffers are sized from by_mex, so the counts must agree before by_tsk is copied into
      // the second one.
      ASSERT_EQ(count,
                consequents ? NumbersOfConsequentsData(by_tsk) : NumbersOfAntecedentsData(by_tsk));
      std::vector<double> a(count), b(count);
      if (consequents) {
        getConsequents(by_mex, a.data());
        getConsequents(by_tsk, b.data());
      } else {
        getAntecedents(by_mex, a.data());
        getAntecedents(by_tsk, b.data());
      }
      // Exact equality: the parameters must survive being printed and read back without losing a
      // bit.
      EXPECT_EQ(a, b) << c.name;
    }
  }
}

}  // namespace
