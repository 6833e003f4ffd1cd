// tskfuzzy::Model against values worked out here from the membership
// functions' formulas and the weighted average, and against central
// differences for the derivatives.
#include "api/model.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../temp_path.h"
using tskfuzzy::Error;
using tskfuzzy::ErrorKind;
using tskfuzzy::EvaluateOptions;
using tskfuzzy::Model;
using tskfuzzy::Reduced;
using tskfuzzy::RulePick;

namespace {

// The prefix goes onto every file name these tests write to, which keeps a short name such as
// plant.fis apart from another test's file of that name.
std::string temp_path(const std::string& name) { return test_temp_path("api_model_test_", name); }

// The stream is a temporary that dies at the end of its statement, so the file is flushed and
// closed before the path is returned and a reader sees the whole text. Binary mode keeps each
// newline a single byte on Windows too, and a second call with the same name replaces the earlier
// text.
std::string written(const std::string& name, const std::string& text) {
  const std::string path = temp_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The lower of the rising and the falling line, cut off at 0 beyond the feet. It needs a < b < c,
// since equal points would divide by zero. For trimf(0.2, -1, 0, 1) the lines give 1.2 and 0.8, so
// the degree is 0.8.
double trimf(double x, double a, double b, double c) {
  return std::max(std::min((x - a) / (b - a), (c - x) / (c - b)), 0.0);
}
// The width comes before the centre, as in the FIS text, so [0.4 1] means sigma 0.4 about 1. At x
// = 0.6 that gives exp(-0.16 / 0.32), about 0.607.
double gaussmf(double x, double sigma, double c) {
  return std::exp(-(x - c) * (x - c) / (2 * sigma * sigma));
}

// Two inputs, both named level (the second gets a label), two outputs, the
// second unnamed; each output has two rules.
const char kPlant[] = R"([System]
Name='plant2'
Type='sugeno'
NumInputs=2
NumOutputs=2
NumRules=4
AndMethod='prod'
OrMethod='probor'
ImpMethod='prod'
AggMethod='sum'
DefuzzMethod='wtaver'

[Input1]
Name='level'
Range=[0 1]
NumMFs=2
MF1='low':'trimf',[-1 0 1]
MF2='high':'gaussmf',[0.4 1]

[Input2]
Name='level'
Range=[-2 2]
NumMFs=2
MF1='a':'gaussmf',[1 0]
MF2='b':'trimf',[-2 0 2]

[Output1]
Name='y'
Range=[-5 5]
NumMFs=2
MF1='p':'linear',[1 2 3]
MF2='q':'linear',[-1 0.5 0]

[Output2]
Name=''
Range=[0 10]
NumMFs=2
MF1='r':'linear',[0 1 2]
MF2='s':'linear',[0.5 0.5 0.5]

[Rules]
1 1, 1 0 (1) : 1
2 2, 2 0 (1) : 1
1 2, 0 1 (1) : 1
2 1, 0 2 (1) : 1
)";

// The plant's outputs worked out from the formulas.
std::vector<double> plant_outputs(double x1, double x2) {
  const double low = trimf(x1, -1, 0, 1), high = gaussmf(x1, 0.4, 1);
  const double a = gaussmf(x2, 1, 0), b = trimf(x2, -2, 0, 2);
  // Products, because the plant's AndMethod is prod, and in the order of its [Rules]: the first
  // two weights belong to output 1, the last two to output 2.
  const double w[4] = {low * a, high * b, low * b, high * a};
  // A linear consequent lists one coefficient for each input and then the constant, so [1 2 3]
  // becomes x1 + 2 x2 + 3.
  const double f[4] = {1 * x1 + 2 * x2 + 3, -1 * x1 + 0.5 * x2, 0 * x1 + 1 * x2 + 2,
                       0.5 * x1 + 0.5 * x2 + 0.5};
  // At (0.2, -0.5) output 1 has weights 0.706 and 0.1015 and consequents 2.2 and -0.45, which
  // average to about 1.867. The first division is 0 / 0 when x1 is at or beyond -1 or 1 while x2
  // is at or beyond -2 or 2, so test points have to keep away from there.
  return {(w[0] * f[0] + w[1] * f[1]) / (w[0] + w[1]), (w[2] * f[2] + w[3] * f[3]) / (w[2] + w[3])};
}

// The file is written afresh on each call, so a test that starts here depends on no test run
// before it.
Model plant() { return Model::read(written("plant.fis", kPlant)); }

TEST(ModelRead, FisGivesNamesLabelsAndRanges) {
  const Model model = plant();
  ASSERT_EQ(model.inputs(), 2);
  ASSERT_EQ(model.outputs(), 2);
  EXPECT_EQ(model.rules(0), 2);
  EXPECT_EQ(model.rules(1), 2);
  const tskfuzzy::Description& d = model.description();
  EXPECT_EQ(d.name, "plant2");
  // A repeated name and an empty one get the labels of their place.
  EXPECT_EQ(d.inputs[0].name, "level");
  EXPECT_FALSE(d.inputs[0].labelled);
  EXPECT_EQ(d.inputs[1].name, "Input2");
  EXPECT_TRUE(d.inputs[1].labelled);
  EXPECT_EQ(d.outputs[0].name, "y");
  EXPECT_EQ(d.outputs[1].name, "Output2");
  EXPECT_EQ(d.inputs[1].range.min, -2);
  EXPECT_EQ(d.inputs[1].range.max, 2);
  EXPECT_EQ(d.outputs[1].range.max, 10);
  // The ranges are held twice, in the description and in the System, and the two have to agree.
  // Indices count from 0, so 1 is [Input2].
  EXPECT_EQ(model.system().in_min(1), -2);
  EXPECT_EQ(model.conjunction(), tskfuzzy::Conjunction::Product);
}

TEST(ModelRead, ExtensionRuleAndRefusals) {
  const std::string fis = written("plant.fis", kPlant);
  // The last three characters in any letter case, as readModel reads them.
  const std::string upper = written("plant.FIS", kPlant);
  // There is no dot in this name: the three letters at the end are enough to make it a FIS file.
  const std::string bare = written("plantfis", kPlant);
  EXPECT_EQ(Model::read(upper).inputs(), 2);
  EXPECT_EQ(Model::read(bare).inputs(), 2);
  struct Case {
    std::string path;
    ErrorKind kind;
    int error_number;
  };
  // No test writes plant.fi, yet the answer is Usage and not ENOENT, so the ending is judged
  // before the file is looked for. An error number is expected only where the system refused the
  // file; the other cases must leave it 0.
  const std::vector<Case> cases = {
      {temp_path("plant.fi"), ErrorKind::Usage, 0},
      {temp_path("missing.fis"), ErrorKind::File, ENOENT},
      {temp_path("missing.txt"), ErrorKind::File, ENOENT},
      {written("broken.fis", "[System]\nNumInputs=x\n"), ErrorKind::Model, 0},
      {written("broken.txt", "2 2\nnot a model\n"), ErrorKind::Model, 0},
      // Mamdani: the normalising import names what the library cannot hold.
      {std::string(TSK_TEST_DATA) + "/mamdani.fis", ErrorKind::Unsupported, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Model::read(c.path);
      // Reached only if the read did not throw. It records a failure and lets the loop go on to
      // the remaining cases.
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind) << e.what();
      EXPECT_EQ(e.error_number(), c.error_number);
      // Whatever the kind of error, its message has to name the file.
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
}

#ifndef _WIN32
// A FIFO waits for its writer, a device never ends, a huge file takes its
// size in memory: each is refused before a byte of it is read (a read that
// waited would hang the test).
TEST(ModelRead, FilesThatHoldNoModelAreRefusedBeforeTheyAreRead) {
  const std::string fifo = temp_path("pipe.fis");
  const std::string device = temp_path("zero.txt");
  const std::string folder = temp_path("folder.fis");
  const std::string huge = temp_path("huge.fis");
  const std::string huge_fll = temp_path("huge.fll");
  // An earlier run that stopped halfway may have left these behind, and mkfifo, symlink and mkdir
  // all fail on a name that exists.
  for (const std::string& path : {fifo, device, folder, huge, huge_fll}) std::remove(path.c_str());
  ::rmdir(folder.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A link can be made without the privileges a device node needs. It also means that the check
  // has to judge what the link leads to, not the link itself.
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const std::string& path : {huge, huge_fll}) {
    std::ofstream(path, std::ios::binary) << "[System]\n";
    // One byte more than 256 MiB, 268435457 in all, so the .fis file is just over its limit, while
    // the .fll file of the same size is far over its own limit of 64 MiB.
    ASSERT_EQ(::truncate(path.c_str(), (off_t{256} << 20) + 1), 0);  // sparse
  }
  struct Case {
    std::string path;
    tskfuzzy::ModelFiles files;
    ErrorKind kind;
    int error_number;
    std::string message;
  };
  const tskfuzzy::ModelFiles any = tskfuzzy::ModelFiles::Any;
  const tskfuzzy::ModelFiles regular = tskfuzzy::ModelFiles::RegularOnly;
  // The device is tried in both modes because the kind changes: Usage when the caller asked for
  // regular files only, File otherwise. The oversized .fis file gets the same answer in both. Only
  // the folder carries an error number, and its text comes from strerror because the wording
  // differs between systems.
  const std::vector<Case> cases = {
      {fifo, regular, ErrorKind::Usage, 0,
       fifo + ": not a regular file (a FIFO, a device or a socket)"},
      {device, regular, ErrorKind::Usage, 0,
       device + ": not a regular file (a FIFO, a device or a socket)"},
      {device, any, ErrorKind::File, 0,
       "cannot read the model " + device + ": a device, not a file"},
      {folder, any, ErrorKind::File, EISDIR,
       "cannot read the model " + folder + ": " + std::strerror(EISDIR)},
      {huge, any, ErrorKind::Model, 0,
       "cannot read the model " + huge + ": the file is larger than 256 MiB"},
      {huge, regular, ErrorKind::Model, 0,
       "cannot read the model " + huge + ": the file is larger than 256 MiB"},
      {huge_fll, any, ErrorKind::Model, 0,
       huge_fll + ": larger than the 64 MiB an FLL or FCL file may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      Model::read(c.path, nullptr, c.files);
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(e.error_number(), c.error_number);
      // The whole message is compared, so a change of wording in the library has to be made here
      // as well.
      EXPECT_EQ(e.what(), c.message);
    }
  }
  for (const std::string& path : {fifo, device, huge, huge_fll}) std::remove(path.c_str());
  ::rmdir(folder.c_str());
}
#endif

TEST(ModelEvaluate, PointsAgainstTheFormulas) {
  const Model model = plant();
  // Four points, one after the other, each with its two inputs side by side: (0.2, -0.5), (0.9,
  // 1.5), (0.5, 0) and (0, 1.9). The outputs are laid out the same way, so point p has y[2 * p]
  // and y[2 * p + 1].
  const std::vector<double> x = {0.2, -0.5, 0.9, 1.5, 0.5, 0.0, 0.0, 1.9};
  std::vector<double> y(8), one(2);
  // Four points do not divide evenly among three threads, so the uneven split is covered too.
  for (unsigned threads : {1u, 3u, 0u}) {
    EvaluateOptions options;
    options.threads = threads;
    model.evaluate(x.data(), y.data(), 4, options);
    for (int p = 0; p < 4; ++p) {
      const std::vector<double> expected = plant_outputs(x[2 * p], x[2 * p + 1]);
      EXPECT_NEAR(y[2 * p], expected[0], 1e-13);
      EXPECT_NEAR(y[2 * p + 1], expected[1], 1e-13);
      EXPECT_EQ(model.evaluate(&x[2 * p], one.data()), 1);
      // Equality here, not a tolerance: a point must give the same result alone as in a batch,
      // whatever the number of threads.
      EXPECT_EQ(one[0], y[2 * p]);
      EXPECT_EQ(one[1], y[2 * p + 1]);
    }
  }
}

TEST(ModelEvaluate, SharedModelOnManyThreads) {
  const Model model = plant();
  const Model copy = model;  // shares the contents, and the plan built once
  // Sized before the threads start, so that no element moves while they run. Each thread writes
  // only its own element and no lock is needed.
  std::vector<std::vector<double>> results(8, std::vector<double>(2));
  std::vector<std::thread> threads;
  // The loop variable is captured by value because it changes while the threads run; the rest is
  // captured by reference and has to outlive them. Nothing has been evaluated yet, so the threads
  // also compete for the first evaluation. Odd threads use the copy, even ones the original.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      const double x[2] = {0.125 * t, -0.25 * t};
      (t % 2 ? copy : model).evaluate(x, results[t].data());
    });
  // All threads must have finished before the results are read, and a thread still joinable when
  // destroyed would end the program.
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 8; ++t) {
    const std::vector<double> expected = plant_outputs(0.125 * t, -0.25 * t);
    EXPECT_NEAR(results[t][0], expected[0], 1e-13);
    EXPECT_NEAR(results[t][1], expected[1], 1e-13);
  }
}

// fed_state.fis: one state, two externals; feeder_two_outputs.fis: one input
// and two outputs, more outputs than inputs, which the evaluation takes in
// series.
// A model of one state s and two externals (u1, u2) whose one rule fires
// for |s| < 1 and 0 < u1 < 2 (u2 untested), and a feeder of one input and
// two outputs (so no state/external layout of its own): u1 = 2 s + 1, u2 = 5.
const char kFedOneRule[] = R"([System]
Name='fed'
Type='sugeno'
NumInputs=3
NumOutputs=1
NumRules=1
AndMethod='prod'
OrMethod='probor'
ImpMethod='prod'
AggMethod='sum'
DefuzzMethod='wtaver'

[Input1]
Name='s'
Range=[-2 2]
NumMFs=1
MF1='near':'trimf',[-1 0 1]

[Input2]
Name='u1'
Range=[-5 5]
NumMFs=1
MF1='mid':'trimf',[0 1 2]

[Input3]
Name='u2'
Range=[-10 10]
NumMFs=1
MF1='any':'trimf',[-10 0 10]

[Output1]
Name='y'
Range=[-10 10]
NumMFs=1
MF1='r':'linear',[1 1 1 0]

[Rules]
1 1 0, 1 (1) : 1
)";

// The Gaussian is above 0 for every s used here, so both rules fire, and each is alone on its
// output. Its weight therefore cancels and the outputs are exactly the consequents.
const char kTwoOutputFeeder[] = R"([System]
Name='feeder'
Type='sugeno'
NumInputs=1
NumOutputs=2
NumRules=2
AndMethod='min'
OrMethod='max'
ImpMethod='prod'
AggMethod='sum'
DefuzzMethod='wtaver'

[Input1]
Name='s'
Range=[-2 2]
NumMFs=1
MF1='all':'gaussmf',[3 0]

[Output1]
Name='u1'
Range=[-5 5]
NumMFs=1
MF1='r1':'linear',[2 1]

[Output2]
Name='u2'
Range=[-10 10]
NumMFs=1
MF1='r2':'constant',[5]

[Rules]
1, 1 0 (1) : 1
1, 0 1 (1) : 1
)";

TEST(ModelEvaluate, NoRuleFiresAloneAndFed) {
  const Model model = Model::read(written("fed_one_rule.fis", kFedOneRule));
  const Model feeder = Model::read(written("two_output_feeder.fis", kTwoOutputFeeder));
  EvaluateOptions fed;
  fed.feeder = &feeder;
  struct Case {
    std::vector<double> x;
    const Model* feeder;
    bool none;
  };
  // A point has three values without a feeder and only s with one, as u1 and u2 then come from the
  // feeder. At s = -0.4 the degrees are 0.6 for s and 0.2 for u1, so the rule fires. At s = 0.5
  // and -0.5, u1 is exactly 2 and 0 in binary, which puts it right on the feet, where the degree
  // is 0.
  const std::vector<Case> cases = {
      {{0.0, 1.0, 0.0}, nullptr, false},
      {{0.0, 2.0, 0.0}, nullptr, true},    // u1 at the foot of its function
      {{1.5, 1.0, 0.0}, nullptr, true},    // s beyond its function
      {{0.0, 1.0, 50.0}, nullptr, false},  // u2 untested
      {{0.0}, &feeder, false},             // u1 = 1
      {{-0.4}, &feeder, false},            // u1 = 0.2
      {{0.5}, &feeder, true},              // u1 = 2
      {{-0.5}, &feeder, true},             // u1 = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x[0]);
    EvaluateOptions options;
    options.feeder = c.feeder;
    EXPECT_EQ(model.no_rule_fires(0, c.x.data(), options), c.none);
  }
  // The model has one output, so index 1 is out of range and must throw, not answer false.
  EXPECT_THROW(model.no_rule_fires(1, cases[0].x.data()), Error);
}

TEST(ModelEvaluate, FeederWithMoreOutputsThanInputs) {
  const Model model = Model::read(std::string(TSK_TEST_DATA) + "/fed_state.fis");
  const Model feeder = Model::read(std::string(TSK_TEST_DATA) + "/feeder_two_outputs.fis");
  EvaluateOptions options;
  options.feeder = &feeder;
  // The model has three inputs, but the feeder supplies two of them. Each point in x is therefore
  // a single state, and three values make three points.
  EXPECT_EQ(model.point_width(options), 1u);
  const std::vector<double> x = {0.0, 0.3, 0.8};
  std::vector<double> y(3);
  model.evaluate(x.data(), y.data(), 3, options);
  for (int p = 0; p < 3; ++p) {
    const double s = x[p];
    // A feeder rule alone on its output: its consequent.
    const double u1 = 2 * s + 0.5, u2 = -s + 1;
    // Each weight multiplies one degree for the state by one for a fed input: u1 in the first
    // rule, u2 in the second. At s = 0.3 the feeder gives u1 = 1.1 and u2 = 0.7, the weights are
    // about 0.456 and 0.371, the consequents 2.1 and 2.9, and y is about 2.459.
    const double w1 = gaussmf(s, 0.5, 0) * gaussmf(u1, 1, 0);
    const double w2 = gaussmf(s, 0.5, 1) * gaussmf(u2, 2, 1);
    const double f1 = s + u1 + u2, f2 = -s + 2 * u1 + 1;
    EXPECT_NEAR(y[p], (w1 * f1 + w2 * f2) / (w1 + w2), 1e-13);
  }
  // A feeder that does not fit is refused with the reason.
  EvaluateOptions wrong;
  // The model is offered as its own feeder. Its three inputs cannot match its single output.
  wrong.feeder = &model;
  try {
    model.evaluate(x.data(), y.data(), 1, wrong);
    ADD_FAILURE() << "evaluated";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Evaluation);
    EXPECT_STREQ(e.what(),
                 "the feeder cannot feed the model: it must have as many inputs (3) as the "
                 "model has outputs (1)");
  }
  // Alone, the feeder has more outputs than inputs: no state/external layout.
  try {
    feeder.evaluate(x.data(), y.data());
    ADD_FAILURE() << "evaluated";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Evaluation);
    EXPECT_STREQ(e.what(),
                 "the model cannot be evaluated: it has 1 input, fewer than its 2 outputs");
  }
}

TEST(ModelSubsystem, KeepsSourceOrDeclaredForm) {
  const Model model = plant();
  // A pick is an output and then a rule of that output, both from 0. The picks are given with
  // output 1 first to show that their order does not reorder the outputs: y[0] below is still
  // output 0.
  const std::vector<RulePick> picks = {{1, 1}, {0, 0}};
  const Model kept = model.subsystem(picks);
  EXPECT_EQ(kept.rules(0), 1);
  EXPECT_EQ(kept.rules(1), 1);
  EXPECT_EQ(kept.description().name, "plant2");
  EXPECT_EQ(kept.description().inputs[0].name, "level");
  EXPECT_EQ(kept.description().outputs[0].range.min, -5);
  EXPECT_EQ(kept.system().in_max(1), 2);
  const double x[2] = {0.3, 0.4};
  double y[2];
  kept.evaluate(x, y);
  // One rule an output: its consequent.
  EXPECT_NEAR(y[0], 0.3 + 2 * 0.4 + 3, 1e-14);
  EXPECT_NEAR(y[1], 0.5 * 0.3 + 0.5 * 0.4 + 0.5, 1e-14);

  // The same picks in the other form lose the source's names and ranges: the variables fall back
  // to the labels of their places and the ranges to -100 and 100, where the plant had 0 to 1 for
  // its first input.
  const Model declared = model.subsystem(picks, Reduced::Declared);
  EXPECT_EQ(declared.description().name, "");
  EXPECT_EQ(declared.description().inputs[0].name, "Input1");
  EXPECT_EQ(declared.description().outputs[1].name, "Output2");
  EXPECT_EQ(declared.system().in_min(0), -100);
  EXPECT_EQ(declared.system().out_max(1), 100);
}

TEST(ModelSubsystem, RefusalsAreSubsystemsReports) {
  const Model model = plant();
  const std::string rule_count =
      "Error in inputs arguments, see the help.\nAt least, 1 rule for each output is needed.\n"
      "Check indices.";
  struct Case {
    std::vector<RulePick> picks;
    std::string report;
  };
  // An empty selection has a shorter report of its own. The other cases share one text, whether an
  // output is left without a rule or an index is too large or negative.
  const std::vector<Case> cases = {
      {{}, "Error in inputs arguments, see the help."},
      {{{0, 0}}, rule_count},          // output 1 keeps no rule
      {{{0, 0}, {1, 2}}, rule_count},  // no rule 2 of output 1
      {{{0, 0}, {2, 0}}, rule_count},  // no output 2
      {{{0, -1}, {1, 0}}, rule_count},
  };
  for (const Case& c : cases) {
    try {
      model.subsystem(c.picks);
      ADD_FAILURE() << "kept";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Selection);
      EXPECT_EQ(e.what(), c.report);
    }
  }
}

TEST(ModelFiles, WrittenAndReadBackEvaluateAlike) {
  const Model model = plant();
  const double x[2] = {0.35, -0.7};
  double y[2], back[2];
  model.evaluate(x, y);
  // A TXT model file holds ten significant digits.
  for (const auto& [name, tolerance] : {std::pair{"back.fis", 1e-15}, {"back.txt", 1e-9}}) {
    SCOPED_TRACE(name);
    const std::string path = temp_path(name);
    // The ending of the path selects the format, so this one loop covers both the FIS and the TXT
    // writer.
    model.write(path);
    const Model read = Model::read(path);
    read.evaluate(x, back);
    EXPECT_NEAR(back[0], y[0], tolerance);
    EXPECT_NEAR(back[1], y[1], tolerance);
    // The range limits are whole numbers, which ten digits hold exactly, so they are compared
    // without a tolerance in both formats.
    EXPECT_EQ(read.system().in_min(1), -2);
    EXPECT_EQ(read.system().out_max(1), 10);
  }
  // The FIS file keeps the names (the labels where there were none).
  const Model fis = Model::read(temp_path("back.fis"));
  // This reads the file the loop left behind. The second input was called level in the first file,
  // but its label was written out and now comes back as its name.
  EXPECT_EQ(fis.description().name, "plant2");
  EXPECT_EQ(fis.description().inputs[1].name, "Input2");
  EXPECT_EQ(fis.description().outputs[0].name, "y");
  try {
    // The folder does not exist, and the system's own reason has to reach the caller.
    model.write(temp_path("no_such_folder/model.txt"));
    ADD_FAILURE() << "written";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::File);
    EXPECT_EQ(e.error_number(), ENOENT);
  }
}

TEST(ModelLinearize, AgainstCentralDifferences) {
  const Model model = plant();
  const double x[2] = {0.4, 0.3};
  // The step of the reference differences, separate from options.step, which is given to the
  // library. With 1e-6 the truncation error is near 1e-12 and the rounding error near 1e-10, both
  // far below the tolerance of 1e-5. The point also keeps clear of the triangles' peaks at 0,
  // where a central difference would mix two slopes.
  const double h = 1e-6;
  for (tskfuzzy::Linearizer method : {tskfuzzy::Linearizer::OnePass, tskfuzzy::Linearizer::Declared,
                                      tskfuzzy::Linearizer::Differences}) {
    tskfuzzy::LinearizeOptions options;
    options.method = method;
    options.step = 1e-7;
    const tskfuzzy::Linearization l = model.linearize(x, nullptr, options);
    // The plant has as many inputs as outputs, so both inputs count as states and none is left
    // over as an external.
    ASSERT_EQ(l.states, 2);
    ASSERT_EQ(l.externals, 0);
    EXPECT_TRUE(l.in_range);
    const std::vector<double> y = plant_outputs(x[0], x[1]);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(l.y0[i], y[i], 1e-13);
      for (int t = 0; t < 2; ++t) {
        // Fresh copies for each t, so that only one coordinate moves at a time.
        double up[2] = {x[0], x[1]}, down[2] = {x[0], x[1]};
        up[t] += h;
        down[t] -= h;
        const double d =
            (plant_outputs(up[0], up[1])[i] - plant_outputs(down[0], down[1])[i]) / (2 * h);
        // A is stored by rows, one for each output, with a column for each state: A[1] is the
        // derivative of the first output by the second input.
        EXPECT_NEAR(l.A[i * 2 + t], d, 1e-5) << i << " " << t;
      }
    }
  }
}

TEST(ModelFiring, DegreesAndGradients) {
  const Model model = plant();
  const double x[2] = {0.25, 0.5};
  // Outputs count from 0 here, so 1 is the plant's [Output2].
  const tskfuzzy::Firing f = model.firing(1, x);
  ASSERT_EQ(f.degrees.size(), 2u);
  // Output 2's rules: low and b, high and a.
  auto degrees = [](double x1, double x2) {
    return std::vector<double>{trimf(x1, -1, 0, 1) * trimf(x2, -2, 0, 2),
                               gaussmf(x1, 0.4, 1) * gaussmf(x2, 1, 0)};
  };
  const double h = 1e-6;
  for (int r = 0; r < 2; ++r) {
    EXPECT_NEAR(f.degrees[r], degrees(x[0], x[1])[r], 1e-15);
    for (int j = 0; j < 2; ++j) {
      double up[2] = {x[0], x[1]}, down[2] = {x[0], x[1]};
      up[j] += h;
      down[j] -= h;
      // The gradients hold one row for each rule and one column for each input. At (0.25, 0.5) the
      // first rule has low = 0.75 and b = 0.75, so its degree is 0.5625 and its row is -0.75 and
      // -0.375.
      EXPECT_NEAR(f.gradients[r * 2 + j],
                  (degrees(up[0], up[1])[r] - degrees(down[0], down[1])[r]) / (2 * h), 1e-8);
    }
  }
  EXPECT_THROW(model.firing(2, x), Error);
  EXPECT_THROW(model.firing(-1, x), Error);
}

TEST(ModelParameters, ConsequentsWrittenBackChangeTheOutputs) {
  const Model model = plant();
  std::vector<double> c = model.parameters(tskfuzzy::Parameters::Consequents);
  ASSERT_EQ(c.size(), 12u);     // 4 rules of 3 coefficients
  for (double& v : c) v = 1.0;  // every consequent the constant 1 + x1 + x2 in some order
  const Model changed = model.with_parameters(tskfuzzy::Parameters::Consequents, c);
  EXPECT_EQ(changed.description().inputs[0].name, "level");
  const double x[2] = {0.6, -0.2};
  double y[2];
  changed.evaluate(x, y);
  // All rules of an output now have the same consequent, so the weights cancel and the result is
  // 1.4 whatever the degrees are.
  EXPECT_NEAR(y[0], 1 + 0.6 - 0.2, 1e-14);
  EXPECT_NEAR(y[1], 1 + 0.6 - 0.2, 1e-14);
  // The source is unchanged.
  double before[2];
  model.evaluate(x, before);
  EXPECT_NEAR(before[0], plant_outputs(0.6, -0.2)[0], 1e-13);

  // The braces pick one rule, the output first: {0, 1} is the last rule of output 0, and {0, 2} is
  // one past it.
  const std::vector<double> one = model.parameters(tskfuzzy::Parameters::Antecedents, {0, 1});
  EXPECT_FALSE(one.empty());
  EXPECT_THROW(model.parameters(tskfuzzy::Parameters::Antecedents, {0, 2}), Error);
  try {
    // Three values are not the twelve that the model's consequents take, and a wrong count is
    // refused as a mistake of the caller.
    model.with_parameters(tskfuzzy::Parameters::Consequents, std::vector<double>(3));
    ADD_FAILURE() << "written";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Usage);
  }
}

TEST(ModelListing, UsesTheLabels) {
  const std::string listing = plant().listing();
  // Only the presence of each name is checked, so the layout of the listing can change without
  // breaking this test.
  EXPECT_NE(listing.find("level"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Input2"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Output2"), std::string::npos) << listing;
  EXPECT_THROW(plant().listing(18), Error);
}

TEST(ModelConstruct, DescriptionGivesNamesAndRanges) {
  const Model source = plant();
  tskfuzzy::Description d;
  // Both inputs are called a, so the second has to get its label. The ranges given here replace
  // the plant's 0 to 1 and -2 to 2, and the outputs are left out on purpose for the check further
  // down.
  d.inputs = {{"a", {0, 2}}, {"a", {-3, 3}}};
  const Model model(source.system(), d);
  EXPECT_EQ(model.description().inputs[1].name, "Input2");
  EXPECT_EQ(model.system().in_max(0), 2);
  EXPECT_EQ(model.system().in_min(1), -3);
  // Not given: the system's.
  EXPECT_EQ(model.description().outputs[1].range.max, 10);
  // A description with three inputs does not fit a system of two and must be refused.
  d.inputs.push_back({"c", {}});
  EXPECT_THROW(Model(source.system(), d), Error);
  // A model made from nothing has no outputs either, so even output 0 is out of range.
  const Model empty;
  EXPECT_EQ(empty.inputs(), 0);
  EXPECT_THROW(empty.rules(0), Error);
}

}  // namespace

// Each rule of three inputs tests one or two of them: the untested ones
// become constants of exactly 1, every other function stays as it was, in
// the copy only, and the outputs stay the same.
TEST(ModelUntestedAsConstant, ReplacesOnlyTheUntestedSlots) {
  const Model source = Model::read(written("untested.fis", R"([System]
Name='untested'
Type='sugeno'
NumInputs=3
NumOutputs=1
NumRules=4
AndMethod='prod'
OrMethod='probor'
ImpMethod='prod'
AggMethod='sum'
DefuzzMethod='wtaver'

[Input1]
Name='a'
Range=[0 1]
NumMFs=2
MF1='lo':'trimf',[-1 0 1]
MF2='hi':'trimf',[0 1 2]

[Input2]
Name='b'
Range=[0 1]
NumMFs=2
MF1='lo':'gaussmf',[0.3 0]
MF2='hi':'trapmf',[0 0.5 1 1.5]

[Input3]
Name='c'
Range=[0 1]
NumMFs=1
MF1='mid':'gbellmf',[0.5 2 0.5]

[Output1]
Name='y'
Range=[-5 5]
NumMFs=4
MF1='p':'linear',[1 2 3 4]
MF2='q':'linear',[-1 0.5 0 1]
MF3='r':'constant',[2]
MF4='s':'linear',[0 0 1 0]

[Rules]
1 0 0, 1 (1) : 1
0 2 1, 2 (1) : 1
2 1 0, 3 (1) : 1
0 0 1, 4 (1) : 1
)"));
  const Model constant = tskfuzzy::untested_as_constant(source);
  System before = source.system();
  System after = constant.system();
  for (int r = 0; r < before.rules(0); ++r) {
    for (int i = 0; i < before.inputs(); ++i) {
      SCOPED_TRACE("rule " + std::to_string(r) + ", input " + std::to_string(i));
      const Membership* was = before.read_Rule(r, 0)->function(i);
      const Membership* is = after.read_Rule(r, 0)->function(i);
      ASSERT_NE(was, nullptr);
      ASSERT_NE(is, nullptr);
      // A 0 in the rule's text shows up as NOMF. Six of the twelve slots are of this kind, so both
      // branches are taken.
      if (was->type() == NOMF) {
        EXPECT_EQ(is->type(), CONSTMF);
        EXPECT_EQ(is->read(0), 1.0);
        continue;
      }
      EXPECT_EQ(is->type(), was->type());
      // The same type is not enough: each parameter must also be unchanged.
      for (int k = 0; k < was->n_param(); ++k) EXPECT_EQ(is->read(k), was->read(k)) << k;
    }
  }
  for (const double x : {0.1, 0.45, 0.8}) {
    const double point[3] = {x, 1 - x, 0.5 * x};
    double y0 = 0, y1 = 0;
    source.evaluate(point, &y0);
    constant.evaluate(point, &y1);
    // Multiplying by exactly 1 changes no bit of a product, so the outputs are compared without a
    // tolerance.
    EXPECT_EQ(y0, y1) << x;
  }
}
