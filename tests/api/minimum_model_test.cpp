// Models whose AND is min through tskfuzzy::Model: read from FIS files
// through the normalising import, evaluated, linearized and written, against
// values worked out here from the functions' formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../temp_path.h"
#include "api/model.h"

using tskfuzzy::Conjunction;
using tskfuzzy::Error;
using tskfuzzy::ErrorKind;
using tskfuzzy::Model;

namespace {

// Its own prefix, so that these files do not collide with the equally named ones of other tests.
std::string temp_path(const std::string& name) {
  return test_temp_path("minimum_model_test_", name);
}

std::string written(const std::string& name, const std::string& text) {
  const std::string path = temp_path(name);
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // caller reads the path.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lower of the rising and the falling line, cut off at 0; trimf(0.25, -1, 0, 1) is min(1.25,
// 0.75) = 0.75. It needs a < b < c, as equal feet would divide by zero. It is written out here so
// that the expected values do not depend on the library.
double trimf(double x, double a, double b, double c) {
  return std::max(std::min((x - a) / (b - a), (c - x) / (c - b)), 0.0);
}

// Two inputs, two rules that test both, and one that tests only input 2.
std::string two_inputs(const std::string& and_method, const std::string& weight = "1") {
  // The text is joined from raw strings, each ending at the first parenthesis followed by a quote;
  // the brackets around the weight belong to the pieces on either side of it. The weight applies
  // to the third rule alone, the one whose 0 leaves input 1 untested.
  return R"([System]
Name='least'
Type='sugeno'
NumInputs=2
NumOutputs=1
NumRules=3
AndMethod=')" +
         and_method + R"('
OrMethod='max'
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
MF1='lo':'trimf',[-1 0 1]
MF2='hi':'trimf',[0 1 2]

[Output1]
Name='y'
Range=[-10 10]
NumMFs=3
MF1='r1':'linear',[2 1 0.5]
MF2='r2':'linear',[-1 3 1]
MF3='r3':'constant',[4]

[Rules]
1 1, 1 (1) : 1
2 2, 2 (1) : 1
0 2, 3 ()" +
         weight + R"() : 1
)";
}

// The output worked out from the formulas, with the least of the degrees.
double expected(double a, double b) {
  // At (0.2, 0.7) the weights are 0.3, 0.2 and 0.7 and the consequents 1.6, 2.9 and 4, giving 3.86
  // / 1.2, about 3.217. The product would give about 3.324, so a wrong conjunction shows. At (1,
  // 0) all weights are 0 and the quotient is undefined, so the tests must keep away from that
  // corner.
  const double w1 = std::min(trimf(a, -1, 0, 1), trimf(b, -1, 0, 1));
  const double w2 = std::min(trimf(a, 0, 1, 2), trimf(b, 0, 1, 2));
  const double w3 = trimf(b, 0, 1, 2);
  const double y1 = 2 * a + 1 * b + 0.5, y2 = -1 * a + 3 * b + 1, y3 = 4;
  return (w1 * y1 + w2 * y2 + w3 * y3) / (w1 + w2 + w3);
}

TEST(MinimumModel, ReadFromFisEvaluatesWithTheLeastDegree) {
  std::vector<std::string> warnings;
  const Model model = Model::read(written("least.fis", two_inputs("min")), &warnings);
  EXPECT_EQ(model.conjunction(), Conjunction::Minimum);
  const Model product = Model::read(written("product.fis", two_inputs("prod")));
  EXPECT_EQ(product.conjunction(), Conjunction::Product);
  // Includes a tie of all degrees at (0.5, 0.5), and (0, 1), where only the third rule fires and y
  // is 4.
  const double points[][2] = {{0.2, 0.7}, {0.9, 0.1}, {0.5, 0.5}, {0.0, 1.0}};
  for (const auto& p : points) {
    double y = 0.0;
    EXPECT_EQ(model.evaluate(p, &y), 1);
    EXPECT_NEAR(y, expected(p[0], p[1]), 1e-14) << p[0] << ", " << p[1];
  }
  // A batch on several threads gives each point's value.
  std::vector<double> x, y(64);
  for (int k = 0; k < 64; ++k) x.push_back(k / 63.0), x.push_back(1 - k / 127.0);
  tskfuzzy::EvaluateOptions options;
  // 64 points do not divide evenly among three threads, so uneven shares are covered as well.
  options.threads = 3;
  model.evaluate(x.data(), y.data(), 64, options);
  for (int k = 0; k < 64; ++k) EXPECT_NEAR(y[k], expected(x[2 * k], x[2 * k + 1]), 1e-14);
  // Degrees and their gradient.
  const double at[2] = {0.25, 0.6};
  // For the first rule a's lo is 0.75 and b's lo 0.4, so b decides the minimum and moving a
  // slightly changes nothing.
  const tskfuzzy::Firing firing = model.firing(0, at);
  EXPECT_EQ(firing.degrees[0], std::min(trimf(0.25, -1, 0, 1), trimf(0.6, -1, 0, 1)));
  EXPECT_EQ(firing.gradients[0], 0.0);   // input b holds the least
  EXPECT_EQ(firing.gradients[1], -1.0);  // the slope of b's lo at 0.6
}

TEST(MinimumModel, LinearizedAgainstCentralDifferences) {
  const Model model = Model::read(written("linearized.fis", two_inputs("min")));
  // The first input is taken as the state and the second as the control, so A holds the slope in a
  // and B the slope in b. A minimum has a kink where degrees tie; here they are 0.7 against 0.45
  // and 0.3 against 0.55, far enough apart for a step of 1e-6 to stay on one side.
  const double x[1] = {0.3}, u[1] = {0.55};
  const double h = 1e-6;
  for (auto method : {tskfuzzy::Linearizer::OnePass, tskfuzzy::Linearizer::Declared}) {
    tskfuzzy::LinearizeOptions options;
    options.method = method;
    const tskfuzzy::Linearization l = model.linearize(x, u, options);
    EXPECT_NEAR(l.A[0], (expected(0.3 + h, 0.55) - expected(0.3 - h, 0.55)) / (2 * h), 1e-7);
    EXPECT_NEAR(l.B[0], (expected(0.3, 0.55 + h) - expected(0.3, 0.55 - h)) / (2 * h), 1e-7);
    EXPECT_NEAR(l.y0[0], expected(0.3, 0.55), 1e-14);
  }
}

TEST(MinimumModel, WrittenAsFisKeepsMinAndTxtRefusesIt) {
  const Model model = Model::read(written("source.fis", two_inputs("min")));
  const std::string fis = temp_path("again.fis");
  model.write(fis);
  EXPECT_NE(file_text(fis).find("AndMethod='min'"), std::string::npos);
  const Model again = Model::read(fis);
  EXPECT_EQ(again.conjunction(), Conjunction::Minimum);
  const double p[2] = {0.4, 0.8};
  double y1 = 0, y2 = 0;
  model.evaluate(p, &y1);
  again.evaluate(p, &y2);
  // Exact equality: the numbers in the written file must restore the same model, not merely a
  // close one.
  EXPECT_EQ(y1, y2);
  const std::string txt = temp_path("refused.txt");
  try {
    model.write(txt);
    FAIL() << "a min model written as TXT";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Unsupported);
    EXPECT_EQ(std::string(e.what()),
              "the model's AND method is min, which a TXT model file cannot hold (its models "
              "take the product); nothing written to " +
                  txt + "; a .fis, .fll or .fcl file holds it");
  }
  // The refusal has to come before the file is opened, so that not even an empty one is left
  // behind.
  EXPECT_FALSE(std::ifstream(txt).good());
  // Product models keep prod.
  const std::string prod = temp_path("prod.fis");
  Model::read(written("prod_source.fis", two_inputs("prod"))).write(prod);
  EXPECT_NE(file_text(prod).find("AndMethod='prod'"), std::string::npos);
}

TEST(MinimumModel, RefusalsNameTheConstruct) {
  // A weight scales a degree, while a constant function under min only caps it: with weight 0.5
  // and degree 0.9 the rule should fire at 0.45, but min(0.5, 0.9) is 0.5. The rewriting used for
  // the product therefore cannot serve here.
  struct Case {
    std::string and_method, weight, line;
  } const cases[] = {
      {"min", "0.5", "rule 3: weight 0.5 cannot be represented under andMethod 'min'"},
      {"bounded_difference", "1",
       "andMethod 'bounded_difference': AND methods other than prod and min cannot be "
       "represented"},
  };
  for (const Case& c : cases) {
    const std::string path = written("refused.fis", two_inputs(c.and_method, c.weight));
    try {
      Model::read(path);
      ADD_FAILURE() << c.line;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Unsupported);
      EXPECT_EQ(std::string(e.what()), "cannot read the model " + path + ": " + c.line);
    }
  }
  // Under the product a weight is a constmf on the untested input, as before.
  double y = 0.0;
  const double p[2] = {0.5, 0.5};
  EXPECT_EQ(Model::read(written("weighted.fis", two_inputs("prod", "0.5"))).evaluate(p, &y), 1);
}

TEST(MinimumModel, SubsystemKeepsTheConjunction) {
  const Model model = Model::read(written("reduced.fis", two_inputs("min")));
  // Picks are output and rule counted from 0, so this keeps the first and third rules of the only
  // output.
  const Model reduced = model.subsystem({{0, 0}, {0, 2}});
  EXPECT_EQ(reduced.conjunction(), Conjunction::Minimum);
}

}  // namespace
