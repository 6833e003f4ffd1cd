/*
 * Checks model fitting on small synthetic tables made from fixed seeds, so that the expected
 * answer is known beforehand. Most cases follow one path: a table gives a view, structure builds a
 * System from the view and the options, least_squares or tune fits it, and the numbers read back
 * are compared with a closed form, a known truth or a zero gradient. The options given to
 * structure are passed on to the fitting call, which keeps both stages in agreement. The last
 * cases expect an Error of a given kind instead.
 */
#include "algorithms/fitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "model/system.h"

namespace {

using tskfuzzy::DataView;
using tskfuzzy::Error;
using tskfuzzy::ErrorKind;
using tskfuzzy::FitOptions;
using tskfuzzy::LeastSquares;
using tskfuzzy::Structure;
using tskfuzzy::Tuning;
namespace fitting = tskfuzzy::fitting;

// A table of rows samples of `inputs` inputs drawn on [0, 1) and the outputs
// target(x, y) writes.
struct Table {
  // Both are stored row by row: input k of row i is x[i * inputs + k], and output o is y[i *
  // outputs + o].
  std::vector<double> x, y;
  std::size_t rows = 0;
  int inputs = 0, outputs = 0;
  // The view is built from raw pointers into x and y, so the table must stay alive and must not be
  // resized while a view is in use.
  DataView view() const { return {x.data(), y.data(), rows, inputs, outputs}; }
};

// The target gets pointers to one row's inputs and outputs and must write within them. The seed
// alone decides the inputs, so two calls with the same shape and seed give the same x.
template <typename Target>
Table table(std::size_t rows, int inputs, int outputs, unsigned seed, Target target) {
  Table t;
  t.rows = rows;
  t.inputs = inputs;
  t.outputs = outputs;
  t.x.resize(rows * inputs);
  // The resize fills y with zeros, which is what remains when the target writes nothing.
  t.y.resize(rows * outputs);
  std::mt19937 draw(seed);
  for (std::size_t i = 0; i < rows; ++i) {
    // The generator yields integers from 0 to 2^32 - 1, so dividing by 2^32 can give 0 but not 1.
    // The standard fixes the mt19937 sequence, whereas the results of its distributions are left
    // to the implementation.
    for (int k = 0; k < inputs; ++k) t.x[i * inputs + k] = draw() / 4294967296.0;
    target(&t.x[i * inputs], &t.y[i * outputs]);
  }
  return t;
}

// The outputs of the system at every row, through the library's Evaluate.
Table evaluated(System system, Table t) {
  // The table came in by value, so this overwrites the outputs of the copy and leaves the caller's
  // table as it was.
  for (std::size_t i = 0; i < t.rows; ++i)
    Evaluate(&t.x[i * t.inputs], &t.y[i * t.outputs], system);
  return t;
}

// The tests read this vector as rule, then input, then parameter. With two Gaussian inputs,
// parameter p of input k in rule r is at 4r + 2k + p.
std::vector<double> antecedents(System system) {
  std::vector<double> v(NumbersOfAntecedentsData(system));
  getAntecedents(system, v.data());
  return v;
}
// The tests read the rules of output 0 first, and within a rule the constant before the input
// coefficients. With two inputs, rule r of the first output starts at 3r.
std::vector<double> consequents(System system) {
  std::vector<double> v(NumbersOfConsequentsData(system));
  getConsequents(system, v.data());
  return v;
}

TEST(FittingStructure, GridHasOneRulePerCombinationOverTheRangesForEveryOutput) {
  Table const t = table(50, 3, 2, 1, [](const double* x, double* y) {
    y[0] = x[0];
    y[1] = x[1] + x[2];
  });
  FitOptions options;
  // The counts multiply to 2 * 3 * 1 = 6 rules for an output.
  options.functions = {2, 3, 1};
  options.type = TRIMF;
  // The data lie in [0, 1), so the limits of -1 and 2 checked below can come only from these
  // ranges.
  options.ranges = {{0.0, 1.0}, {-1.0, 1.0}, {0.0, 2.0}};
  System const s = fitting::structure(t.view(), options);
  ASSERT_EQ(s.outputs(), 2);
  for (int o = 0; o < 2; ++o) ASSERT_EQ(s.rules(o), 6);
  EXPECT_EQ(s.in_min(1), -1.0);
  EXPECT_EQ(s.in_max(2), 2.0);
  // The last input changes fastest: rule 4 is (function 1, 1, 0).
  const Rule& rule = s.rules_of(1)[4];
  EXPECT_EQ(rule.function(0)->parameters()[1], 1.0);  // peak of the second of 2 over [0, 1]
  EXPECT_EQ(rule.function(1)->parameters()[1], 0.0);  // the middle one of 3 over [-1, 1]
  EXPECT_EQ(rule.function(2)->parameters()[1], 1.0);  // a single function at the middle
  // Neighbouring triangles cross at 1/2, and every point's degrees sum to 1.
  for (double v : {-1.0, -0.7, -0.5, 0.1, 0.9}) {
    // Rules 0 to 2 share the first function of input 0 and run through the three functions of
    // input 1, so the sum meets each of those once. At -0.7, with peaks at -1, 0 and 1, the
    // degrees are 0.7, 0.3 and 0.
    double total = 0.0;
    for (int r = 0; r < 3; ++r) total += s.rules_of(0)[r].function(1)->eval(v);
    EXPECT_NEAR(total, 1.0, 1e-12) << v;
  }
}

TEST(FittingStructure, ClusteringFindsSeparatedGroups) {
  // Three tight groups in the plane, each with its own output level.
  const double centres[3][2] = {{0.1, 0.2}, {0.8, 0.3}, {0.4, 0.9}};
  Table t;
  t.inputs = 2;
  t.outputs = 1;
  std::mt19937 draw(7);
  for (int i = 0; i < 300; ++i) {
    int const g = i % 3;
    // The offset lies within 0.01 of the centre in each coordinate, while the centres are at least
    // 0.7 apart.
    for (int k = 0; k < 2; ++k) t.x.push_back(centres[g][k] + 0.02 * (draw() / 4294967296.0 - 0.5));
    t.y.push_back(g);
  }
  // The vectors grew by push_back, so the row count has to be set by hand to match them.
  t.rows = 300;
  for (Structure method : {Structure::Subtractive, Structure::CMeans}) {
    FitOptions options;
    options.structure = method;
    options.clusters = 3;
    options.radius = 0.3;
    System const s = fitting::structure(t.view(), options);
    ASSERT_EQ(s.rules(0), 3);
    // The order in which the rules come out is free: for each true centre the closest rule is
    // sought. With three rules and centres far apart, passing means one rule for each group.
    for (const auto& c : centres) {
      double nearest = 1.0;
      for (int r = 0; r < 3; ++r) {
        const Rule& rule = s.rules_of(0)[r];
        ASSERT_EQ(rule.function(0)->type(), GAUSSMF);
        nearest = std::min(nearest, std::hypot(rule.function(0)->parameters()[0] - c[0],
                                               rule.function(1)->parameters()[0] - c[1]));
      }
      // A group's corner is about 0.0141 from its centre, so a rule placed on any point of the
      // group would pass.
      EXPECT_LT(nearest, 0.02);
    }
  }
}

TEST(FittingLeastSquares, RecoversTheConsequentsOfTheModelThatMadeTheData) {
  // Data from a model of a grid: least squares on the same grid gives back
  // its consequents, for two outputs at once.
  Table const shape = table(400, 2, 2, 3, [](const double*, double*) {});
  FitOptions options;
  options.functions = {2, 3};
  options.type = GAUSSMF;
  System truth = fitting::structure(shape.view(), options);
  std::vector<double> c(NumbersOfConsequentsData(truth));
  // The sine gives varied values that are the same on each run. There are 36 of them: 6 rules, 3
  // coefficients and 2 outputs.
  for (std::size_t j = 0; j < c.size(); ++j) c[j] = std::sin(1.0 + 3.0 * j);
  setConsequents(truth, c.data());
  Table const t = evaluated(truth, shape);
  // The inputs are those of shape, so the grid drawn from their range has the same antecedents as
  // the truth. Without that the consequents could not be compared one by one.
  System fitted = fitting::structure(t.view(), options);
  fitting::least_squares(fitted, t.view(), options);
  std::vector<double> const got = consequents(fitted);
  for (std::size_t j = 0; j < c.size(); ++j) EXPECT_NEAR(got[j], c[j], 1e-8) << j;
}

TEST(FittingLeastSquares, LocalAndRidgeAgreeWithClosedForms) {
  // A single rule (one function per input) sees every row with weight 1:
  // global and local least squares are then the ridge regression
  // (X'X + lambda I) c = X'y, solved here by Cramer's rule.
  Table const t = table(
      200, 1, 1, 5, [](const double* x, double* y) { y[0] = 2 + 3 * x[0] + std::sin(9 * x[0]); });
  for (double lambda : {0.0, 0.5, 50.0}) {
    double s00 = lambda + t.rows, s01 = 0, s11 = lambda, b0 = 0, b1 = 0;
    for (std::size_t i = 0; i < t.rows; ++i) {
      s01 += t.x[i];
      s11 += t.x[i] * t.x[i];
      b0 += t.y[i];
      b1 += t.x[i] * t.y[i];
    }
    double const det = s00 * s11 - s01 * s01;
    double const c0 = (b0 * s11 - s01 * b1) / det, c1 = (s00 * b1 - s01 * b0) / det;
    for (LeastSquares kind : {LeastSquares::Global, LeastSquares::Local}) {
      FitOptions options;
      options.functions = {1};
      options.ridge = lambda;
      options.least_squares = kind;
      System s = fitting::structure(t.view(), options);
      fitting::least_squares(s, t.view(), options);
      std::vector<double> const got = consequents(s);
      EXPECT_NEAR(got[0], c0, 1e-9) << lambda;
      EXPECT_NEAR(got[1], c1, 1e-9) << lambda;
    }
  }
}

TEST(FittingLeastSquares, LocalFitsGiveEachRuleTheLineOfLinearData) {
  Table const t =
      table(300, 2, 1, 9, [](const double* x, double* y) { y[0] = 1 - 2 * x[0] + 0.5 * x[1]; });
  FitOptions options;
  // One count serves both inputs, which gives 3 * 3 = 9 rules.
  options.functions = {3};
  options.least_squares = LeastSquares::Local;
  System s = fitting::structure(t.view(), options);
  fitting::least_squares(s, t.view(), options);
  std::vector<double> const got = consequents(s);
  // The data are exactly linear, so the true line leaves no residual under any weights, and each
  // rule's own weighted fit must arrive at the same three coefficients.
  for (int r = 0; r < 9; ++r) {
    EXPECT_NEAR(got[3 * r], 1.0, 1e-9);
    EXPECT_NEAR(got[3 * r + 1], -2.0, 1e-9);
    EXPECT_NEAR(got[3 * r + 2], 0.5, 1e-9);
  }
}

TEST(FittingLeastSquares, DependentColumnsGiveAFiniteSolution) {
  // Input 2 repeats input 1: the regressors are dependent, and the least
  // norm solution still fits.
  Table const t = table(100, 2, 1, 11, [](const double* x, double* y) { y[0] = x[0] * x[0]; });
  Table copy = t;
  // Only the inputs change. The outputs stay the square of input 1, so the repeated column adds no
  // information.
  for (std::size_t i = 0; i < copy.rows; ++i) copy.x[2 * i + 1] = copy.x[2 * i];
  FitOptions options;
  options.functions = {2};
  System s = fitting::structure(copy.view(), options);
  fitting::least_squares(s, copy.view(), options);
  for (double v : consequents(s)) EXPECT_TRUE(std::isfinite(v));
  // Finite coefficients alone could still fit badly; the small error shows that handling the
  // dependence did not cost the fit.
  EXPECT_LT(fitting::rmse(s, copy.view(), tskfuzzy::Conjunction::Product, 1), 0.01);
}

TEST(FittingLeastSquares, ManyChunksGiveTheOptimumOfAllRows) {
  // Rows enough for many chunks, whose factors are merged, and a target no
  // model of the grid fits exactly: at the least-squares solution the
  // error's gradient in each consequent, 2 sum e_i dy_i/dc_j + 2 lambda c_j,
  // is zero. The outputs are linear in the consequents, so that a central
  // difference of Evaluate gives dy_i/dc_j exactly but for rounding.
  Table const t = table(6007, 2, 2, 17, [](const double* x, double* y) {
    y[0] = std::sin(7 * x[0]) * std::cos(3 * x[1]);
    y[1] = x[0] * x[1] - std::exp(x[1]);
  });
  for (double lambda : {0.0, 0.3}) {
    for (unsigned threads : {1u, 3u}) {
      FitOptions options;
      options.functions = {3, 2};
      options.type = GAUSSMF;
      options.ridge = lambda;
      options.threads = threads;
      System s = fitting::structure(t.view(), options);
      fitting::least_squares(s, t.view(), options);
      std::vector<double> const c = consequents(s);
      // After the next loop e holds prediction minus target, with the two outputs of a row side by
      // side.
      std::vector<double> e = evaluated(s, t).y;
      for (std::size_t i = 0; i < e.size(); ++i) e[i] -= t.y[i];
      int const per_output = static_cast<int>(c.size()) / 2;
      for (std::size_t j = 0; j < c.size(); ++j) {
        System up = s, down = s;
        std::vector<double> shifted = c;
        // A step as large as 1 is fine because the outputs are linear in c[j]: half the difference
        // between up and down is the derivative, and a large step keeps rounding small.
        shifted[j] = c[j] + 1;
        setConsequents(up, shifted.data());
        shifted[j] = c[j] - 1;
        setConsequents(down, shifted.data());
        std::vector<double> const yu = evaluated(up, t).y, yd = evaluated(down, t).y;
        // The first half of the consequents belongs to output 0. Here that is 6 rules of 3
        // coefficients, so j = 20 falls in output 1.
        int const o = static_cast<int>(j) / per_output;
        // The common factor 2 is dropped from both terms. The scale adds the absolute values of
        // the same terms, so the test measures how well they cancel, whatever their size. The
        // comparison is strict, so a coefficient with no effect at all would fail it.
        double gradient = lambda * c[j], scale = std::fabs(lambda * c[j]);
        for (std::size_t i = 0; i < t.rows; ++i) {
          double const dy = (yu[2 * i + o] - yd[2 * i + o]) / 2;
          gradient += e[2 * i + o] * dy;
          scale += std::fabs(e[2 * i + o] * dy);
        }
        EXPECT_LT(std::fabs(gradient), 1e-9 * scale)
            << "coefficient " << j << ", lambda " << lambda << ", " << threads << " threads";
      }
    }
  }
}

// Data made by a grid model of Gaussians; tuning starts from the grid over
// the data's range, whose centres and widths differ from the truth's.
struct Problem {
  Table data;
  System start;
};

// The truth and the start have the same number of rules and the same kind of function, so an exact
// fit is within the reach of tuning.
Problem shifted_grid_problem(std::size_t rows) {
  Table shape = table(rows, 2, 1, 13, [](const double*, double*) {});
  // The temporary vector ends with this declaration, so its pointer is good only during the
  // constructor call.
  System truth(2, 1, std::vector<int>{4}.data());
  const double centres[2][2] = {{0.3, 0.75}, {0.2, 0.6}};
  for (int r = 0; r < 4; ++r) {
    Rule* rule = truth.read_Rule(r, 0);
    for (int k = 0; k < 2; ++k) {
      // The type has to be set before the parameters, since the edits below address the centre and
      // width of a Gaussian.
      rule->change_function(GAUSSMF, k);
      // Rules follow the grid's order, with the last input changing fastest. Rule 2 takes function
      // 1 of input 0 and function 0 of input 1, so its centres are 0.75 and 0.2.
      rule->read_function(k)->edit(0, centres[k][k == 0 ? r / 2 : r % 2]);
      rule->read_function(k)->edit(1, 0.3);
    }
    for (int j = 0; j < 3; ++j) rule->write_TSK(std::cos(r + 2.0 * j), j);
  }
  // The start is left empty here because building it needs the view of the finished data.
  Problem p{evaluated(truth, shape), System()};
  FitOptions options;
  options.functions = {2};
  options.type = GAUSSMF;
  p.start = fitting::structure(p.data.view(), options);
  return p;
}

TEST(FittingTuning, EveryMethodLowersTheErrorAndLevenbergMarquardtFindsTheTruth) {
  Problem const p = shifted_grid_problem(500);
  FitOptions base;
  base.epochs = 30;
  // Tuning None gives the error of the starting model through the same call as the other methods,
  // which is why epoch 0 can be compared with it exactly below.
  double const start_error = fitting::tune(
                                 p.start, p.data.view(),
                                 [&] {
                                   FitOptions o = base;
                                   o.tuning = Tuning::None;
                                   return o;
                                 }(),
                                 nullptr)
                                 .training;
  struct Case {
    Tuning tuning;
    bool all;
    // The final error must be under this fraction of the starting error: half for Hybrid, a
    // millionth for LevenbergMarquardt.
    double below;
  };
  for (Case c : {Case{Tuning::Hybrid, false, 0.5}, Case{Tuning::LevenbergMarquardt, false, 1e-6},
                 Case{Tuning::LevenbergMarquardt, true, 1e-6}}) {
    FitOptions options = base;
    options.tuning = c.tuning;
    options.all_parameters = c.all;
    fitting::Fitted const f = fitting::tune(p.start, p.data.view(), options, nullptr);
    SCOPED_TRACE(static_cast<int>(c.tuning) * 10 + c.all);
    // A start that already fitted would make the ratio below meaningless.
    EXPECT_GT(start_error, 1e-3);
    EXPECT_LT(f.training, c.below * start_error);
    EXPECT_EQ(f.history.front().epoch, 0);
    EXPECT_EQ(f.history.front().training, start_error);
    // The model returned is the best of the history, and its error is the
    // one recorded.
    for (const tskfuzzy::Epoch& e : f.history) EXPECT_GE(e.training, f.training);
    // The error is computed afresh from the returned system. The absolute part of the tolerance
    // matters when the error is close to zero.
    EXPECT_NEAR(fitting::rmse(f.system, p.data.view(), tskfuzzy::Conjunction::Product, 1),
                f.training, 1e-12 + 1e-9 * f.training);
  }
}

TEST(FittingTuning, TheSameModelOnAnyNumberOfThreads) {
  Problem const p = shifted_grid_problem(5000);
  for (Tuning tuning : {Tuning::Hybrid, Tuning::LevenbergMarquardt}) {
    std::vector<double> first;
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      FitOptions options;
      options.tuning = tuning;
      options.epochs = 5;
      options.threads = threads;
      fitting::Fitted const f = fitting::tune(p.start, p.data.view(), options, nullptr);
      std::vector<double> got = antecedents(f.system);
      std::vector<double> const c = consequents(f.system);
      // Antecedents and consequents are joined so that one comparison covers the whole model.
      got.insert(got.end(), c.begin(), c.end());
      if (first.empty()) {
        first = got;
      } else {
        // The vectors are compared without tolerance, so sums must not depend on how the rows are
        // shared among threads; a different order of addition could change the last bits.
        EXPECT_EQ(got, first) << threads << " threads";
      }
    }
  }
}

TEST(FittingTuning, FrozenAndTiedParametersStayAsTheyAre) {
  Problem const p = shifted_grid_problem(500);
  std::vector<double> const before = antecedents(p.start);
  struct Case {
    std::string name;
    FitOptions options;
    std::vector<bool> kept;  // per antecedent parameter: rule, input, (centre, width)
  };
  FitOptions input;
  input.frozen_inputs = {1};
  FitOptions function;
  function.frozen_functions = {{-1, 0, 1}};  // the second function of input 0: rules 2 and 3
  FitOptions output;
  output.frozen_outputs = {0};
  // The flags follow the order of antecedents: index 13 is 4 * 3 + 1, the width of input 0 in rule
  // 3. The output case keeps all 16 because the model has a single output.
  std::vector<Case> cases = {
      {"input", input, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}},
      {"function", function, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}},
      {"output", output, std::vector<bool>(16, true)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.options.tuning = Tuning::LevenbergMarquardt;
    c.options.epochs = 5;
    std::vector<double> const after =
        antecedents(fitting::tune(p.start, p.data.view(), c.options, nullptr).system);
    for (std::size_t j = 0; j < after.size(); ++j) {
      if (c.kept[j]) {
        EXPECT_EQ(after[j], before[j]) << j;
      } else {
        // Free parameters must move, otherwise a tuner that changed nothing would pass the frozen
        // cases.
        EXPECT_NE(after[j], before[j]) << j;
      }
    }
    // Tied: the rules that shared a function at the start still do.
    EXPECT_EQ(after[0], after[4]);
    EXPECT_EQ(after[1], after[5]);
    // Rules 0 and 1 share the function of input 0, at indices 0 and 4, while rules 0 and 2 share
    // that of input 1, at indices 2 and 10.
    EXPECT_EQ(after[2], after[10]);
    EXPECT_EQ(after[3], after[11]);
  }
}

TEST(FittingTuning, TunedShapesStayValid) {
  // Large steps on triangles and bells: every function passes its own test
  // without repair, feet and peaks ordered and apart, widths non-zero.
  Table const t =
      table(300, 2, 1, 17, [](const double* x, double* y) { y[0] = std::sin(6 * x[0]) * x[1]; });
  for (TYPE_MF type : {TRIMF, BELLMF, TRAPMF, GAUSS2MF, PIMF}) {
    SCOPED_TRACE(MF_NAMES[type]);
    FitOptions options;
    options.type = type;
    options.functions = {3};
    options.tuning = Tuning::Hybrid;
    options.step = 0.5;
    options.epochs = 20;
    System const s =
        fitting::tune(fitting::structure(t.view(), options), t.view(), options, nullptr).system;
    for (int r = 0; r < s.rules(0); ++r)
      for (int k = 0; k < 2; ++k) {
        const double* q = s.rules_of(0)[r].function(k)->parameters();
        int const count = MF_PARAM_NUMBER[type];
        if (type == BELLMF) {
          EXPECT_NE(q[0], 0.0);
          EXPECT_GT(q[1], 0.0);
        } else if (type == GAUSS2MF) {
          // The widths stand after their centres, at 1 and 3. The order of the two centres is not
          // checked.
          EXPECT_GT(q[1], 0.0);
          EXPECT_GT(q[3], 0.0);
        } else {
          // The comparison is strict, so corners that have merged fail as well as corners that
          // have crossed.
          for (int i = 1; i < count; ++i) EXPECT_LT(q[i - 1], q[i]);
        }
      }
  }
}

TEST(FittingTuning, CheckingDataStopsEarlyAndKeepsTheBestModel) {
  // Few noisy rows and many functions: the checking error turns upwards.
  Table const train = table(40, 1, 1, 19, [](const double* x, double* y) { y[0] = x[0] * x[0]; });
  Table noisy = train;
  std::mt19937 draw(23);
  // The noise lies within 0.1 of the true value, and only the copy used for training gets it; the
  // checking rows follow the clean curve.
  for (double& v : noisy.y) v += 0.2 * (draw() / 4294967296.0 - 0.5);
  Table const check = table(200, 1, 1, 29, [](const double* x, double* y) { y[0] = x[0] * x[0]; });
  FitOptions options;
  options.functions = {8};
  options.type = GAUSSMF;
  options.tuning = Tuning::Hybrid;
  options.epochs = 300;
  options.patience = 10;
  options.step = 0.05;
  // The view needs a name because tune takes its address, and it has to live through that call.
  DataView const checking = check.view();
  fitting::Fitted const f =
      fitting::tune(fitting::structure(noisy.view(), options), noisy.view(), options, &checking);
  // This must stop the test, since front on an empty history is undefined.
  ASSERT_FALSE(f.history.empty());
  double least = f.history.front().checking;
  int at = 0;
  // The strict comparison keeps the earliest epoch among equal errors, so best_epoch must follow
  // the same rule.
  for (const tskfuzzy::Epoch& e : f.history)
    if (e.checking < least) {
      least = e.checking;
      at = e.epoch;
    }
  EXPECT_EQ(f.best_epoch, at);
  EXPECT_EQ(f.checking, least);
  EXPECT_NEAR(fitting::rmse(f.system, checking, tskfuzzy::Conjunction::Product, 1), least, 1e-12);
  // Training may run on for at most the patience after the best epoch: with the best at 12, the
  // last entry can be 22 at the latest.
  EXPECT_LE(f.history.back().epoch, at + 10);
}

TEST(FittingData, BadDataIsRefusedWithAReason) {
  Table const good = table(20, 2, 1, 31, [](const double* x, double* y) { y[0] = x[0] + x[1]; });
  struct Case {
    std::string name;
    Table data;
    std::string message;
  };
  Table nan = good, inf = good, constant = good, one_row = good;
  // Messages count from 1: with two inputs, x[5] is row index 2 and input index 1, reported as row
  // 3, input 2.
  nan.x[5] = std::numeric_limits<double>::quiet_NaN();
  inf.y[7] = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < constant.rows; ++i) constant.x[2 * i + 1] = 4.0;
  // Only the count changes; the vectors still hold 20 rows, so the refusal must come from rows.
  one_row.rows = 1;
  std::vector<Case> cases = {
      {"NaN", nan,
       "The training data hold nan at row 3, input 2: every value must be a finite number."},
      {"infinity", inf,
       "The training data hold inf at row 8, output 1: every value must be a finite number."},
      {"constant", constant,
       "Input 2 of the training data is constant (4): it cannot be partitioned; leave it out."},
      {"one row", one_row, "The training data have 1 row: at least 2 are needed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      fitting::structure(c.data.view(), FitOptions());
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << "not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Data);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // Checking data of another width than the model's.
  System const s = fitting::structure(good.view(), FitOptions());
  // The table is sound in itself; its three inputs clash only with the two of the model.
  Table wide = table(20, 3, 1, 37, [](const double*, double* y) { y[0] = 0; });
  DataView const checking = wide.view();
  try {
    fitting::tune(s, good.view(), FitOptions(), &checking);
    ADD_FAILURE() << "not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Data);
    EXPECT_EQ(std::string(e.what()),
              "The checking data have 3 inputs and 1 outputs; the model has 2 and 1.");
  }
}

TEST(FittingData, OptionsOutOfTheirDomainAreUsageErrors) {
  Table const good = table(20, 2, 1, 41, [](const double* x, double* y) { y[0] = x[0]; });
  std::vector<FitOptions> cases(6);
  // Three counts are given for two inputs.
  cases[0].functions = {2, 2, 2};
  cases[1].functions = {0};
  cases[2].type = SIGMF;
  // The first range has its lower limit above its upper one.
  cases[3].ranges = {{1.0, 0.0}, {0.0, 1.0}};
  cases[4].structure = Structure::CMeans;
  // The usual fuzzy c-means update divides by the exponent minus 1, so 1 itself is outside the
  // domain.
  cases[4].exponent = 1.0;
  // Inputs count from 0 here, so 2 is one past the last.
  cases[5].frozen_inputs = {2};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    try {
      // Building and tuning share the try block, so the error may come from either stage.
      fitting::tune(fitting::structure(good.view(), cases[i]), good.view(), cases[i], nullptr);
      ADD_FAILURE() << i;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Usage) << i << ": " << e.what();
    }
  }
}

}  // namespace
