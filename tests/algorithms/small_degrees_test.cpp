// Evaluation and linearization where every firing degree is tiny, as in a
// clustering model of many Gaussian inputs: the weighted averages divide by
// the true sum of the degrees, however small, and give 0 only where it is 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace {

int const kInputs = 21;
int const kRules = 5;
double const kWidth = 0.55;

// Two outputs of kRules rules, a Gaussian of width kWidth on every input.
struct Clusters {
  System model = sized_model(kInputs, {kRules, kRules});
  std::vector<std::vector<std::vector<double>>> centre;  // [output][rule][input]
  std::vector<std::vector<std::vector<double>>> coefficient;

  explicit Clusters(std::mt19937& rng) {
    std::uniform_real_distribution<double> spot(-1.0, 1.0);
    centre.assign(2, std::vector<std::vector<double>>(kRules, std::vector<double>(kInputs)));
    coefficient.assign(2,
                       std::vector<std::vector<double>>(kRules, std::vector<double>(kInputs + 1)));
    for (int o = 0; o < 2; ++o)
      for (int r = 0; r < kRules; ++r) {
        Rule& rule = *model.read_Rule(r, o);
        for (int k = 0; k < kInputs; ++k) {
          centre[o][r][k] = spot(rng);
          set_function(rule, k, GAUSSMF, {centre[o][r][k], kWidth});
        }
        for (double& a : coefficient[o][r]) a = spot(rng);
        set_consequent(rule, coefficient[o][r]);
      }
  }

  // The natural logarithm of the rule's degree: a sum of -u*u.
  double log_degree(int o, int r, std::vector<double> const& x) const {
    double sum = 0.0;
    for (int k = 0; k < kInputs; ++k) {
      double const u = (x[k] - centre[o][r][k]) / kWidth;
      sum -= u * u;
    }
    return sum;
  }

  // The degrees of output o's rules scaled to sum to 1 (computed from their
  // logarithms, so that no tiny number is ever formed).
  std::vector<double> shares(int o, std::vector<double> const& x) const {
    std::vector<double> logs(kRules), share(kRules);
    for (int r = 0; r < kRules; ++r) logs[r] = log_degree(o, r, x);
    double const top = *std::max_element(logs.begin(), logs.end());
    double total = 0.0;
    for (int r = 0; r < kRules; ++r) total += share[r] = std::exp(logs[r] - top);
    for (double& s : share) s /= total;
    return share;
  }

  double consequent(int o, int r, std::vector<double> const& x) const {
    double y = coefficient[o][r][0];
    for (int k = 0; k < kInputs; ++k) y += coefficient[o][r][k + 1] * x[k];
    return y;
  }

  double output(int o, std::vector<double> const& x) const {
    std::vector<double> share = shares(o, x);
    double y = 0.0;
    for (int r = 0; r < kRules; ++r) y += share[r] * consequent(o, r, x);
    return y;
  }

  // d output / d x[v]: the shares' own slopes from those of the log-degrees.
  double slope(int o, int v, std::vector<double> const& x) const {
    std::vector<double> share = shares(o, x), dlog(kRules);
    double mean = 0.0;
    for (int r = 0; r < kRules; ++r) {
      dlog[r] = -2 * (x[v] - centre[o][r][v]) / (kWidth * kWidth);
      mean += share[r] * dlog[r];
    }
    double d = 0.0;
    for (int r = 0; r < kRules; ++r)
      d += share[r] * coefficient[o][r][v + 1] + consequent(o, r, x) * share[r] * (dlog[r] - mean);
    return d;
  }

  double largest_degree(std::vector<double> const& x) const {
    double top = -INFINITY;
    for (int o = 0; o < 2; ++o)
      for (int r = 0; r < kRules; ++r) top = std::max(top, log_degree(o, r, x));
    return std::exp(top);
  }
};

// Points at which no degree of either output exceeds 1e-16, and the largest
// is at least 1e-25.
std::vector<std::vector<double>> tiny_points(Clusters const& clusters, std::mt19937& rng) {
  std::uniform_real_distribution<double> spot(-1.0, 1.0);
  std::vector<std::vector<double>> points;
  for (int attempt = 0; attempt < 20000 && points.size() < 12; ++attempt) {
    std::vector<double> x(kInputs);
    for (double& v : x) v = spot(rng);
    double const top = clusters.largest_degree(x);
    if (top >= 1e-25 && top <= 1e-16) points.push_back(x);
  }
  EXPECT_EQ(points.size(), 12u);
  return points;
}

TEST(SmallDegrees, EvaluationDividesByTheTrueSum) {
  std::mt19937 rng(21);
  Clusters clusters(rng);
  for (std::vector<double> const& x : tiny_points(clusters, rng)) {
    double y[2];
    ASSERT_EQ(Evaluate(x.data(), y, clusters.model), 1);
    for (int o = 0; o < 2; ++o) {
      double const expected = clusters.output(o, x);
      EXPECT_NEAR(y[o], expected, 1e-12 * (1 + std::fabs(expected))) << "output " << o;
    }
  }
}

TEST(SmallDegrees, LinearizationDividesByTheTrueSum) {
  std::mt19937 rng(22);
  Clusters clusters(rng);
  int const q = kInputs - 2;
  for (std::vector<double> const& x : tiny_points(clusters, rng)) {
    std::vector<double> a(4), b(2 * q), y0(2);
    double* A[] = {&a[0], &a[2]};
    double* B[] = {&b[0], &b[q]};
    ASSERT_EQ(linearization(clusters.model, x.data(), x.data() + 2, A, B, y0.data()), 1);
    for (int o = 0; o < 2; ++o) {
      double const expected = clusters.output(o, x);
      EXPECT_NEAR(y0[o], expected, 1e-12 * (1 + std::fabs(expected)));
      for (int v = 0; v < kInputs; ++v) {
        double const entry = v < 2 ? A[o][v] : B[o][v - 2];
        double const slope = clusters.slope(o, v, x);
        EXPECT_NEAR(entry, slope, 1e-9 * (1 + std::fabs(slope)))
            << "output " << o << " input " << v;
      }
    }
  }
}

// The single rule: whatever its tiny degree, the output is its
// consequent and the derivatives its coefficients.
TEST(SmallDegrees, OneTinyRuleGivesItsConsequent) {
  System model = sized_model(2, {1});
  set_function(*model.read_Rule(0, 0), 0, GAUSSMF, {0.0, 0.1});
  set_function(*model.read_Rule(0, 0), 1, CONSTMF, {1e-5});
  set_consequent(*model.read_Rule(0, 0), {19.9999, 0.5, -2.0});
  double const x[] = {0.5, 0.25};  // degree exp(-25) * 1e-5, about 1.4e-16
  for (double scale : {1.0, 1e-9}) {
    SCOPED_TRACE(scale);
    model.read_Rule(0, 0)->read_function(1)->edit(0, 1e-5 * scale);
    double y;
    ASSERT_EQ(Evaluate(x, &y, model), 1);
    EXPECT_NEAR(y, 19.9999 + 0.25 - 0.5, 1e-13);
    double a, b, y0;
    double* A[] = {&a};
    double* B[] = {&b};
    ASSERT_EQ(linearization(model, x, x + 1, A, B, &y0), 1);
    EXPECT_EQ(y0, y);
    // The Gaussian's slope cancels in the quotient of a single rule.
    EXPECT_NEAR(a, 0.5, 1e-12);
    EXPECT_NEAR(b, -2.0, 1e-12);
  }
}

// A feeding model whose degrees are all tiny: its outputs are its weighted
// averages as they are, and so are those of the model it feeds.
TEST(SmallDegrees, FedEvaluationDividesByTheTrueSums) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<double> spot(-1.0, 1.0);
  // First model: one state input, two external ones; second: one input and
  // two outputs of two rules of constant degree 1e-20 and 3e-21.
  System first = sized_model(3, {3});
  std::vector<std::vector<double>> centre(3, std::vector<double>(3)), coefficient(3);
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      centre[r][k] = spot(rng);
      set_function(*first.read_Rule(r, 0), k, GAUSSMF, {centre[r][k], 0.3});
    }
    coefficient[r] = {spot(rng), spot(rng), spot(rng), spot(rng)};
    set_consequent(*first.read_Rule(r, 0), coefficient[r]);
  }
  System second = sized_model(1, {2, 2});
  double const degree[] = {1e-20, 3e-21};
  double const feed[2][2][2] = {{{0.5, 1.0}, {-0.25, 2.0}}, {{1.5, -1.0}, {0.0, 0.5}}};
  for (int k = 0; k < 2; ++k)
    for (int r = 0; r < 2; ++r) {
      set_function(*second.read_Rule(r, k), 0, CONSTMF, {degree[r]});
      set_consequent(*second.read_Rule(r, k), {feed[k][r][0], feed[k][r][1]});
    }

  double const x = 0.3;
  std::vector<double> point = {x, 0.0, 0.0};
  for (int k = 0; k < 2; ++k)
    point[k + 1] =
        (feed[k][0][0] + feed[k][0][1] * x) / 1.3 + (feed[k][1][0] + feed[k][1][1] * x) * 0.3 / 1.3;
  // The first model at (x, g) from the logarithms of its degrees.
  std::vector<double> logs(3);
  for (int r = 0; r < 3; ++r) {
    logs[r] = 0.0;
    for (int k = 0; k < 3; ++k) logs[r] -= std::pow((point[k] - centre[r][k]) / 0.3, 2);
  }
  double const top = *std::max_element(logs.begin(), logs.end());
  double num = 0.0, den = 0.0;
  for (int r = 0; r < 3; ++r) {
    double const share = std::exp(logs[r] - top);
    num += share * (coefficient[r][0] + coefficient[r][1] * point[0] +
                    coefficient[r][2] * point[1] + coefficient[r][3] * point[2]);
    den += share;
  }
  double y;
  ASSERT_EQ(Evaluate(&x, &y, first, second), 1);
  EXPECT_NEAR(y, num / den, 1e-9 * (1 + std::fabs(num / den)));
}

// Where no rule fires the outputs and the derivatives are 0, also when an
// infinite input would make 0 times infinity of the consequents.
TEST(SmallDegrees, NoRuleFiringGivesZero) {
  System model = sized_model(2, {2});
  for (int r = 0; r < 2; ++r) {
    set_function(*model.read_Rule(r, 0), 0, TRIMF, {0, 0.5, 1});
    set_function(*model.read_Rule(r, 0), 1, NOMF, {});
    set_consequent(*model.read_Rule(r, 0), {5, 5, 5});
  }
  for (double u : std::vector<double>{1.0, INFINITY}) {
    SCOPED_TRACE(u);
    double const x[] = {3.0, u};
    double y = -7.0;
    EXPECT_EQ(Evaluate(x, &y, model), 1);
    EXPECT_EQ(y, 0.0);
    double a = -7.0, b = -7.0, y0 = -7.0;
    double* A[] = {&a};
    double* B[] = {&b};
    EXPECT_EQ(linearization(model, x, x + 1, A, B, &y0), 1);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(y0, 0.0);
  }
}

}  // namespace
