// Evaluation, firing degrees and linearization under the least of the
// degrees (Conjunction::Minimum), against degrees taken from each function's
// eval with std::min, and against central differences.
#include "algorithms/conjunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "algorithms/evaluation_plan.h"
#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace {

using tskfuzzy::Conjunction;

// Serves both as an input value that must propagate and, in the table of DegreesAtTheEdges, as the
// mark of an untested input.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The least of the tested functions' degrees, 1.0 when none is tested, NaN
// when any is NaN: computed function by function with Membership::eval.
double least_degree(System& model, int o, int r, const std::vector<double>& x) {
  Rule& rule = *model.read_Rule(r, o);
  // The start of 1.0 is also a ceiling: degrees of 2.0 and 3.0 leave 1.0.
  double least = 1.0;
  bool nan = false;
  for (int k = 0; k < model.inputs(); ++k) {
    const Membership* mf = rule.read_function(k);
    if (mf->type() == NOMF) continue;
    const double v = mf->eval(x[k]);
    // NaN is tracked apart because std::min(least, v) returns least when v is NaN, so the minimum
    // alone would silently drop it.
    nan = nan || std::isnan(v);
    least = std::min(least, v);
  }
  return nan ? kNaN : least;
}

// The outputs as the weighted average of the consequents with least_degree.
std::vector<double> expected_outputs(System& model, const std::vector<double>& x) {
  std::vector<double> y(model.outputs());
  for (int o = 0; o < model.outputs(); ++o) {
    double num = 0.0, sum = 0.0;
    for (int r = 0; r < model.rules(o); ++r) {
      const double w = least_degree(model, o, r, x);
      const double* a = model.read_Rule(r, o)->coefficients();
      double consequent = a[0];
      for (int k = 0; k < model.inputs(); ++k) consequent += a[k + 1] * x[k];
      num += w * consequent;
      sum += w;
    }
    // When the degrees sum to zero the expected output is 0, which avoids dividing zero by zero.
    y[o] = sum != 0.0 ? num / sum : 0.0;
  }
  return y;
}

// Two inputs, one output: rule 0 tests both (triangle, Gaussian), rule 1
// only input 1 (a sigmoid), input 0 a NOMF.
System two_rules() {
  // Coefficients start with the constant term, so the first rule's consequent is 1 + 2 x0 - x1. At
  // (0.3, 0.5) that is 1.1, with degree 0.7: the triangle gives 0.7 and the Gaussian, at its
  // centre, gives 1.
  System model = sized_model(2, {2});
  Rule& first = *model.read_Rule(0, 0);
  set_function(first, 0, TRIMF, {-1.0, 0.0, 1.0});
  set_function(first, 1, GAUSSMF, {0.5, 0.4});
  set_consequent(first, {1.0, 2.0, -1.0});
  Rule& second = *model.read_Rule(1, 0);
  set_function(second, 0, NOMF, {});
  set_function(second, 1, SIGMF, {3.0, 0.2});
  set_consequent(second, {-0.5, 0.25, 4.0});
  return model;
}

TEST(MinimumConjunction, EvaluatesTheWeightedAverageOfTheLeastDegrees) {
  System model = two_rules();
  // The points change which function of rule 0 is the least. At (0.3, 0.5) it is the triangle; at
  // (-0.6, 0.9) the triangle gives 0.4 and the Gaussian exp(-1), about 0.37. At (0.0, 0.5) both
  // are at their peak, and at (2.0, -1.0) the triangle is 0.
  const std::vector<std::vector<double>> points = {{0.3, 0.5},  {-0.6, 0.9},  {0.0, 0.5},
                                                   {2.0, -1.0}, {0.25, 0.25}, {-0.9, -3.0}};
  for (const std::vector<double>& x : points) {
    SCOPED_TRACE(testing::Message() << "at " << x[0] << ", " << x[1]);
    double y = 0.0;
    ASSERT_EQ(evaluate_system(x.data(), &y, model, Conjunction::Minimum), 1);
    const double expected = expected_outputs(model, x)[0];
    // The average is compared within a tolerance because its sums may round differently. The
    // degrees below must match exactly, since a minimum returns one of its values without any
    // arithmetic.
    EXPECT_NEAR(y, expected, 1e-14 * (1.0 + std::fabs(expected)));
    for (int r = 0; r < 2; ++r) {
      double degree = -1.0;
      ASSERT_EQ(rule_activation(model, 0, r, x.data(), &degree, nullptr, Conjunction::Minimum), 0);
      EXPECT_EQ(degree, least_degree(model, 0, r, x)) << "rule " << r;
    }
  }
}

TEST(MinimumConjunction, ProductIsTheDeclaredOperations) {
  std::mt19937 rng(11);
  System model = random_model(rng, 3, {5, 4}, smooth_types());
  std::uniform_real_distribution<double> spot(-1.0, 1.0);
  for (int t = 0; t < 20; ++t) {
    std::vector<double> x = {spot(rng), spot(rng), spot(rng)};
    double declared[2], under[2];
    ASSERT_EQ(Evaluate(x.data(), declared, model), 1);
    ASSERT_EQ(evaluate_system(x.data(), under, model, Conjunction::Product), 1);
    // Product must reproduce Evaluate to the last bit, hence no tolerance here, while the minimum
    // is compared with a separately summed average.
    EXPECT_EQ(declared[0], under[0]);
    EXPECT_EQ(declared[1], under[1]);
    double minimum[2];
    ASSERT_EQ(evaluate_system(x.data(), minimum, model, Conjunction::Minimum), 1);
    const std::vector<double> expected = expected_outputs(model, x);
    EXPECT_NEAR(minimum[0], expected[0], 1e-14);
    EXPECT_NEAR(minimum[1], expected[1], 1e-14);
  }
}

TEST(MinimumConjunction, DegreesAtTheEdges) {
  struct Case {
    const char* what;
    std::vector<double> values;  // constmf degrees; NaN marks a NOMF input
    double degree;
  } const cases[] = {
      {"every input untested", {kNaN, kNaN}, 1.0},
      {"a tie", {0.4, 0.4, 0.7}, 0.4},
      {"the least after a larger one", {0.9, 0.2, 0.2}, 0.2},
      {"degrees above 1 leave the 1.0", {2.0, 3.0}, 1.0},
      {"a 1.0 ties with the start", {kNaN, 1.0, 1.0}, 1.0},
      {"negative degrees", {0.5, -0.25}, -0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.values.size());
    System model = sized_model(n, {1});
    Rule& rule = *model.read_Rule(0, 0);
    for (int k = 0; k < n; ++k) {
      // NaN cannot be compared with ==, so the mark is found with isnan. Such an input becomes a
      // NOMF instead of a constant function.
      if (std::isnan(c.values[k]))
        set_function(rule, k, NOMF, {});
      else
        set_function(rule, k, CONSTMF, {c.values[k]});
    }
    const std::vector<double> x(n, 0.0);
    double degree = -1.0;
    // Filled with -1 so that the zeros checked below prove that each entry was written, those of
    // untested inputs included.
    std::vector<double> gradient(n, -1.0);
    ASSERT_EQ(
        rule_activation(model, 0, 0, x.data(), &degree, gradient.data(), Conjunction::Minimum), 0);
    EXPECT_EQ(degree, c.degree);
    // A constmf's slope is 0: every entry is 0 whichever input carries it.
    for (int k = 0; k < n; ++k) EXPECT_EQ(gradient[k], 0.0) << "input " << k;
  }
}

TEST(MinimumConjunction, NanPropagatesAsThroughTheProduct) {
  System model = two_rules();
  for (int k = 0; k < 2; ++k) {
    std::vector<double> x = {0.3, 0.4};
    // Rule 0 tests both inputs, so a NaN in either must reach its degree. An implementation that
    // only compares would skip it, as every comparison with NaN is false.
    x[k] = kNaN;
    double degree = 0.0, y = 0.0;
    ASSERT_EQ(rule_activation(model, 0, 0, x.data(), &degree, nullptr, Conjunction::Minimum), 0);
    EXPECT_TRUE(std::isnan(degree)) << "input " << k;
    // A NaN output still counts as a successful evaluation: the return value is 1, not a refusal.
    EXPECT_EQ(evaluate_system(x.data(), &y, model, Conjunction::Minimum), 1);
    EXPECT_TRUE(std::isnan(y)) << "input " << k;
  }
}

// The gradient of a degree against central differences, at points away
// from ties, and the first input of a tie carrying the whole slope.
TEST(MinimumConjunction, GradientTakesTheSlopeOfTheLeastInput) {
  System model = sized_model(2, {1});
  Rule& rule = *model.read_Rule(0, 0);
  set_function(rule, 0, GAUSSMF, {0.0, 1.0});
  set_function(rule, 1, GAUSSMF, {0.0, 1.0});
  const double h = 1e-6;
  // Each input is the least once. At (0.3, 0.8) input 1 is, with exp(-0.64) against exp(-0.09); at
  // (-0.9, 0.2) input 0 is. The gaps are far wider than h, so the differences never cross a tie.
  for (const std::vector<double>& x : std::vector<std::vector<double>>{{0.3, 0.8}, {-0.9, 0.2}}) {
    double degree, gradient[2];
    ASSERT_EQ(rule_activation(model, 0, 0, x.data(), &degree, gradient, Conjunction::Minimum), 0);
    for (int k = 0; k < 2; ++k) {
      std::vector<double> up = x, down = x;
      up[k] += h;
      down[k] -= h;
      const double central =
          (least_degree(model, 0, 0, up) - least_degree(model, 0, 0, down)) / (2 * h);
      EXPECT_NEAR(gradient[k], central, 1e-8) << "input " << k;
    }
  }
  // x0 = 0.5 and x1 = -0.5 give the same degree: input 0 carries the slope.
  const double tie[2] = {0.5, -0.5};
  double degree, gradient[2];
  ASSERT_EQ(rule_activation(model, 0, 0, tie, &degree, gradient, Conjunction::Minimum), 0);
  // The function is exp(-x * x), with slope -2x exp(-x * x), at 0.5 about -0.78. Input 1 at -0.5
  // has the opposite slope, so the sign shows which input was chosen.
  EXPECT_EQ(gradient[0], -2.0 * 0.5 * std::exp(-0.25));
  EXPECT_EQ(gradient[1], 0.0);

  // A rule of one tested input has the product's degree and gradient, also
  // where its degree is the 1.0 the least starts from (a triangle's peak).
  System single = sized_model(2, {1});
  Rule& peaked = *single.read_Rule(0, 0);
  set_function(peaked, 0, NOMF, {});
  set_function(peaked, 1, TRIMF, {-1.0, 0.0, 2.0});
  // At 0.0 the triangle's degree equals the starting 1.0, so a search that accepts only smaller
  // degrees would find no input to carry the slope. At 0.5 and -0.25 the degree is 0.75 on either
  // side of the peak.
  for (double at : {0.0, 0.5, -0.25}) {
    const double point[2] = {0.0, at};
    double product_degree, product_gradient[2];
    ASSERT_EQ(rule_activation(single, 0, 0, point, &product_degree, product_gradient,
                              Conjunction::Product),
              0);
    ASSERT_EQ(rule_activation(single, 0, 0, point, &degree, gradient, Conjunction::Minimum), 0);
    EXPECT_EQ(degree, product_degree) << "at " << at;
    EXPECT_EQ(gradient[0], 0.0);
    EXPECT_EQ(gradient[1], product_gradient[1]) << "at " << at;
    // Rules out that the two gradients agree merely because both are 0.
    EXPECT_NE(gradient[1], 0.0) << "at " << at;
  }
}

// Linearization of a model with states and external inputs against central
// differences of the evaluation, in the closed form, in one pass and by
// forward differences.
TEST(MinimumConjunction, LinearizationsAgreeWithCentralDifferences) {
  std::mt19937 rng(5);
  // Triangles are left out because central differences across a corner would not match a one-sided
  // slope. NOMF is included so that rules may skip inputs.
  const std::vector<TYPE_MF> types = {GAUSSMF, BELLMF, SIGMF, GAUSS2MF, NOMF};
  System model = random_model(rng, 3, {6, 5}, types);
  std::uniform_real_distribution<double> spot(-0.7, 0.7);
  for (int t = 0; t < 10; ++t) {
    const std::vector<double> point = {spot(rng), spot(rng), spot(rng)};
    const double* x = point.data();
    // The model has 3 inputs and 2 outputs, so the first two coordinates are the state and the
    // third is the one external input.
    const double* u = point.data() + 2;
    double a[2][2], b[2][1], y0[2];
    double* A[] = {a[0], a[1]};
    double* B[] = {b[0], b[1]};
    const double h = 1e-6;
    // Row i holds the slopes of output i. Columns 0 and 1 are compared with A and column 2 with B.
    std::vector<std::vector<double>> central(2, std::vector<double>(3));
    for (int k = 0; k < 3; ++k) {
      std::vector<double> up = point, down = point;
      up[k] += h;
      down[k] -= h;
      const std::vector<double> yu = expected_outputs(model, up),
                                yd = expected_outputs(model, down);
      for (int i = 0; i < 2; ++i) central[i][k] = (yu[i] - yd[i]) / (2 * h);
    }
    const std::vector<double> y = expected_outputs(model, point);
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(testing::Message() << "point " << t << ", form " << form);
      int flag = 0;
      if (form == 0) flag = linearize_system(model, x, u, A, B, y0, Conjunction::Minimum);
      if (form == 1) flag = linearize_system_one_pass(model, x, u, A, B, y0, Conjunction::Minimum);
      if (form == 2)
        flag = linearize_by_differences(model, x, u, A, B, 1e-7, y0, Conjunction::Minimum);
      ASSERT_EQ(flag, 1);
      // Forward differences have an error proportional to their step of 1e-7, so they get a wider
      // margin than the two analytic forms.
      const double tolerance = form == 2 ? 1e-5 : 1e-7;
      for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(A[i][0], central[i][0], tolerance);
        EXPECT_NEAR(A[i][1], central[i][1], tolerance);
        EXPECT_NEAR(B[i][0], central[i][2], tolerance);
        EXPECT_NEAR(y0[i], y[i], 1e-14);
      }
    }
  }
}

// A feeder under the least, feeding a model under the product and under the
// least: the single-model evaluation at the state values and its outputs.
TEST(MinimumConjunction, FedEvaluationTakesEachModelsOwnConjunction) {
  std::mt19937 rng(3);
  System first = random_model(rng, 3, {4, 3}, smooth_types());
  System second = random_model(rng, 2, {5}, smooth_types());
  const double x[2] = {0.2, -0.4};
  double g = 0.0;
  ASSERT_EQ(evaluate_system(x, &g, second, Conjunction::Minimum), 1);
  // The feeder's output takes the place of the first model's third input, which turns the fed
  // evaluation into an ordinary one at this point.
  const double point[3] = {x[0], x[1], g};
  // The feeder stays under Minimum while the first model's conjunction changes. In the Product
  // round, using one conjunction for both models would be noticed.
  for (Conjunction c : {Conjunction::Product, Conjunction::Minimum}) {
    double fed[2], direct[2];
    ASSERT_EQ(evaluate_fed_system(x, fed, first, c, second, Conjunction::Minimum), 1);
    ASSERT_EQ(evaluate_system(point, direct, first, c), 1);
    EXPECT_NEAR(fed[0], direct[0], 1e-14);
    EXPECT_NEAR(fed[1], direct[1], 1e-14);
  }
}

// The plan under Minimum: one point and batches on threads, exact or asking
// for the fast exp, bit for bit evaluate_system's; no two-model form.
TEST(MinimumConjunction, PlanGivesEvaluateSystemsResultsBitForBit) {
  std::mt19937 rng(21);
  std::vector<TYPE_MF> types = smooth_types();
  types.push_back(NOMF);
  System model = random_model(rng, 4, {9, 7}, types);
  const EvaluationPlan plan(model, Conjunction::Minimum);
  ASSERT_TRUE(plan.ready());
  EXPECT_EQ(plan.conjunction(), Conjunction::Minimum);
  std::uniform_real_distribution<double> spot(-1.2, 1.2);
  // 203 is no multiple of 8, 16 or 32, so batches also end in a partly filled pass.
  const std::size_t points = 203;
  std::vector<double> x(points * 4);
  for (double& v : x) v = spot(rng);
  // Puts NaN in input 2 of point 7 alone, so the comparison also shows that it does not spread to
  // other points.
  x[4 * 7 + 2] = kNaN;
  std::vector<double> expected(points * 2);
  for (std::size_t p = 0; p < points; ++p)
    ASSERT_EQ(evaluate_system(&x[4 * p], &expected[2 * p], model, Conjunction::Minimum), 1);
  for (unsigned threads : {1u, 3u})
    for (EvaluationPlan::Exp exp : {EvaluationPlan::Exp::Exact, EvaluationPlan::Exp::Fast}) {
      EvaluationPlan::BatchOptions options;
      options.threads = threads;
      options.exp = exp;
      std::vector<double> y(points * 2, -7.0);
      ASSERT_EQ(plan.evaluate(x.data(), y.data(), points, options), 1);
      // Equality is exact even when Exp::Fast is asked for: under Minimum that option must not
      // change a result. NaN is checked separately because it never equals itself.
      for (std::size_t k = 0; k < y.size(); ++k) {
        if (std::isnan(expected[k]))
          EXPECT_TRUE(std::isnan(y[k])) << k;
        else
          EXPECT_EQ(y[k], expected[k]) << k << ", " << threads << " threads";
      }
    }
  double one[2];
  ASSERT_EQ(plan.evaluate(&x[4 * 5], one), 1);
  // Point 5 has its two outputs at 2 * 5 = 10 and 11.
  EXPECT_EQ(one[0], expected[10]);
  EXPECT_EQ(one[1], expected[11]);
  // The same model planned for products gives other values.
  const EvaluationPlan product(model);
  double other[2];
  ASSERT_EQ(product.evaluate(&x[4 * 5], other), 1);
  EXPECT_NE(other[0], one[0]);
  // The feeder fits in shape: 2 inputs for the plan's 2 outputs, and 2 outputs for its 2 remaining
  // inputs. The refusal below is therefore about the conjunction and not the sizes.
  System feeder = random_model(rng, 2, {3, 3}, smooth_types());
  const EvaluationPlan fed(feeder);
  double y2[2];
  EXPECT_EQ(plan.evaluate_fed(fed, x.data(), y2), 0);
}

TEST(MinimumConjunction, RefusesWhatTheDeclaredOperationsRefuse) {
  System model = two_rules();
  const double x[2] = {0.0, 0.0};
  double degree = 7.0;
  // The empty string requires the refusals to print nothing. rule_activation returns 1 for a
  // refusal and 0 for success, the reverse of evaluate_system. The model has one output and two
  // rules, so output 1, rule 2 and output -1 are all out of range.
  EXPECT_EQ(printed([&] {
              EXPECT_EQ(rule_activation(model, 1, 0, x, &degree, nullptr, Conjunction::Minimum), 1);
              EXPECT_EQ(rule_activation(model, 0, 2, x, &degree, nullptr, Conjunction::Minimum), 1);
              EXPECT_EQ(rule_activation(model, -1, 0, x, &degree, nullptr, Conjunction::Minimum),
                        1);
            }),
            "");
  // A refused call leaves the caller's variable as it was, and the same holds for y once a slot
  // has been emptied.
  EXPECT_EQ(degree, 7.0);
  clear_slot(model, 0, 1, 1);
  double y = 7.0;
  EXPECT_EQ(evaluate_system(x, &y, model, Conjunction::Minimum), 0);
  EXPECT_EQ(y, 7.0);
}

}  // namespace
