// Linearization around an operating point: closed form and differences.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace {

// Caller-side matrix: rows of cols values, all starting at a sentinel.
struct Matrix {
  Matrix(int rows, int cols) : data(rows, std::vector<double>(cols, -7.0)) {
    for (auto& row : data) pointers.push_back(row.data());
  }
  double** rows() { return pointers.data(); }
  std::vector<std::vector<double>> data;
  std::vector<double*> pointers;
};

// One output, state x and external u, one rule with two CONSTMF 1.0 and the
// consequent 0.5 + 2x + 3u.
System constant_rule_model() {
  System model = sized_model(2, {1});
  set_function(*model.read_Rule(0, 0), 0, CONSTMF, {1.0});
  set_function(*model.read_Rule(0, 0), 1, CONSTMF, {1.0});
  set_consequent(*model.read_Rule(0, 0), {0.5, 2, 3});
  return model;
}

TEST(Linearization, ConstantDegreesGiveTheConsequentCoefficients) {
  System model = constant_rule_model();
  double const x = 1.5, u = -2.0;
  Matrix A(1, 1), B(1, 1);
  double y0 = 0.0;
  ASSERT_EQ(linearization(model, &x, &u, A.rows(), B.rows(), &y0), 1);
  EXPECT_EQ(A.data[0][0], 2.0);
  EXPECT_EQ(B.data[0][0], 3.0);
  EXPECT_EQ(y0, -2.5);

  Matrix Ad(1, 1), Bd(1, 1);
  double y0d = 0.0;
  ASSERT_EQ(linearaprox(model, &x, &u, Ad.rows(), Bd.rows(), 1e-3, &y0d), 1);
  EXPECT_NEAR(Ad.data[0][0], 2.0, 1e-12);
  EXPECT_NEAR(Bd.data[0][0], 3.0, 1e-12);
  EXPECT_EQ(y0d, -2.5);
}

// Points where a shape's first or second derivative jumps.
std::vector<double> corners(Membership const& mf) {
  std::vector<double> p;
  for (int k = 0; k < mf.n_param(); ++k) p.push_back(mf.read(k));
  switch (mf.type()) {
    case TRIMF:
    case TRAPMF:
    case TRAP2MF:
      return p;
    case SMF:
    case ZMF:
      return {p[0], p[1], 0.5 * (p[0] + p[1])};
    case PIMF:
      return {p[0], p[1], p[2], p[3], 0.5 * (p[0] + p[1]), 0.5 * (p[2] + p[3])};
    case GAUSS2MF:
      return {p[0], p[2]};
    default:
      return {};
  }
}

bool near_corner(System& model, std::vector<double> const& point, double margin) {
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      for (int k = 0; k < model.inputs(); ++k)
        for (double c : corners(*model.read_Rule(r, o)->read_function(k)))
          if (std::fabs(point[k] - c) < margin) return true;
  return false;
}

double weight_sum(System& model, int o, std::vector<double>& point) {
  double S = 0.0;
  for (int r = 0; r < model.rules(o); ++r) {
    double w;
    activation(model, o, r, point.data(), &w);
    S += w;
  }
  return S;
}

TEST(Linearization, AgreesWithCentralDifferencesOnRandomSmoothModels) {
  struct Size {
    int m, n, rules;
  };
  std::vector<Size> const sizes = {{1, 1, 3}, {1, 3, 5}, {2, 2, 4}, {2, 4, 6}, {3, 5, 8}};
  std::vector<TYPE_MF> types = smooth_types();
  types.push_back(NOMF);
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> spot(-1.0, 1.0);
  double const h = 1e-5;
  for (Size const& s : sizes) {
    int const q = s.n - s.m;
    System model = random_model(rng, s.n, std::vector<int>(s.m, s.rules), types);
    int tested = 0;
    for (int attempt = 0; attempt < 2000 && tested < 20; ++attempt) {
      std::vector<double> point(s.n);
      for (double& v : point) v = spot(rng);
      // Away from corners the stencil stays on one smooth piece of every
      // shape; where the degrees' sum is small the differences lose digits.
      if (near_corner(model, point, 1e-3)) continue;
      bool small = false;
      for (int o = 0; o < s.m; ++o) small = small || weight_sum(model, o, point) < 0.01;
      if (small) continue;
      ++tested;

      double const* x = point.data();
      double const* u = point.data() + s.m;
      Matrix A(s.m, s.m), B(s.m, q), Af(s.m, s.m), Bf(s.m, q), Ab(s.m, s.m), Bb(s.m, q);
      std::vector<double> y0(s.m), y(s.m);
      ASSERT_EQ(linearization(model, x, u, A.rows(), B.rows(), y0.data()), 1);
      ASSERT_EQ(linearaprox(model, x, u, Af.rows(), Bf.rows(), h, nullptr), 1);
      ASSERT_EQ(linearaprox(model, x, u, Ab.rows(), Bb.rows(), -h, nullptr), 1);
      ASSERT_EQ(Evaluate(point.data(), y.data(), model), 1);
      EXPECT_EQ(y0, y);
      // Forward and backward steps average to a central difference: its
      // truncation h^2/6 |y'''| and its rounding eps |y| / h both stay far
      // below 1e-6 for these shapes (slopes below 10, widths above 0.1).
      for (int i = 0; i < s.m; ++i) {
        for (int t = 0; t < s.m; ++t)
          EXPECT_NEAR(A.data[i][t], 0.5 * (Af.data[i][t] + Ab.data[i][t]),
                      1e-6 * (1.0 + std::fabs(A.data[i][t])))
              << "size " << s.m << "x" << s.n << " A " << i << "," << t;
        for (int l = 0; l < q; ++l)
          EXPECT_NEAR(B.data[i][l], 0.5 * (Bf.data[i][l] + Bb.data[i][l]),
                      1e-6 * (1.0 + std::fabs(B.data[i][l])))
              << "size " << s.m << "x" << s.n << " B " << i << "," << l;
      }
    }
    EXPECT_EQ(tested, 20) << "too few usable points for size " << s.m << "x" << s.n;
  }
}

TEST(Linearization, ModelWithoutExternalInputsLeavesBAlone) {
  std::mt19937 rng(37);
  System model = random_model(rng, 2, {3, 3}, {GAUSSMF, BELLMF});
  double const x[] = {0.1, -0.3};
  Matrix A(2, 2), Ad(2, 2);
  // No external input: u and B are never read.
  EXPECT_EQ(linearization(model, x, nullptr, A.rows(), nullptr, nullptr), 1);
  EXPECT_EQ(linearaprox(model, x, nullptr, Ad.rows(), nullptr, 1e-6, nullptr), 1);
  for (int i = 0; i < 2; ++i)
    for (int t = 0; t < 2; ++t) {
      EXPECT_NE(A.data[i][t], -7.0);
      EXPECT_NEAR(A.data[i][t], Ad.data[i][t], 1e-4);
    }
}

TEST(Linearization, OnePointArrayOrTwoArraysGiveTheSameResult) {
  std::mt19937 rng(41);
  System model = random_model(rng, 4, {5, 5}, {GAUSSMF, SIGMF, NOMF});
  std::vector<double> point = {0.2, -0.1, 0.4, 0.7};
  std::vector<double> x(point.begin(), point.begin() + 2), u(point.begin() + 2, point.end());
  Matrix A1(2, 2), B1(2, 2), A2(2, 2), B2(2, 2);
  std::vector<double> y1(2), y2(2);
  ASSERT_EQ(linearization(model, point.data(), point.data() + 2, A1.rows(), B1.rows(), y1.data()),
            1);
  ASSERT_EQ(linearization(model, x.data(), u.data(), A2.rows(), B2.rows(), y2.data()), 1);
  EXPECT_EQ(A1.data, A2.data);
  EXPECT_EQ(B1.data, B2.data);
  EXPECT_EQ(y1, y2);
  ASSERT_EQ(
      linearaprox(model, point.data(), point.data() + 2, A1.rows(), B1.rows(), 1e-6, y1.data()), 1);
  ASSERT_EQ(linearaprox(model, x.data(), u.data(), A2.rows(), B2.rows(), 1e-6, y2.data()), 1);
  EXPECT_EQ(A1.data, A2.data);
  EXPECT_EQ(B1.data, B2.data);
  EXPECT_EQ(y1, y2);
}

TEST(Linearization, FlagDropsOnHugeEntriesOrAHugeOutput) {
  double const big = 9007199254740992.0;  // 2^53
  double const nan_value = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    char const* what;
    std::vector<double> consequent;  // constant, x, u
    bool with_y0;
    int flag;
  };
  std::vector<Case> const cases = {
      {"ordinary", {0.5, 2, 3}, true, 1},
      {"A entry of 2^53", {0.5, big, 3}, false, 0},
      {"B entry of -2^53", {0.5, 2, -big}, false, 0},
      {"entry just below 2^53", {0.5, big - 1, 3}, false, 1},
      {"NaN entry", {0.5, nan_value, 3}, false, 1},
      {"huge output asked for", {big * 4, 2, 3}, true, 0},
      {"huge output not asked for", {big * 4, 2, 3}, false, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    System model = constant_rule_model();
    set_consequent(*model.read_Rule(0, 0), c.consequent);
    double const x = 0.25, u = 0.5;
    Matrix A(1, 1), B(1, 1);
    double y0 = -7.0;
    EXPECT_EQ(linearization(model, &x, &u, A.rows(), B.rows(), c.with_y0 ? &y0 : nullptr), c.flag);
    // Everything is written all the same.
    EXPECT_NE(A.data[0][0], -7.0);
    EXPECT_NE(B.data[0][0], -7.0);
    EXPECT_EQ(y0 != -7.0, c.with_y0);
  }
}

TEST(Linearization, DifferencesStopAtTheFirstFailedEvaluation) {
  System model = constant_rule_model();
  set_consequent(*model.read_Rule(0, 0), {std::numeric_limits<double>::infinity(), 2, 3});
  double const x = 0.25, u = 0.5;
  Matrix A(1, 1), B(1, 1);
  double y0 = -7.0;
  EXPECT_EQ(linearaprox(model, &x, &u, A.rows(), B.rows(), 1e-6, &y0), 0);
  EXPECT_EQ(A.data[0][0], -7.0);
  EXPECT_EQ(B.data[0][0], -7.0);
  EXPECT_EQ(y0, -7.0);

  // Output 0 (no rule fires, the triangle's foot is at u) at the point and at
  // x + h, infinite once the external input moves u into the triangle: A is
  // written, B is not.
  System late = sized_model(2, {1});
  set_function(*late.read_Rule(0, 0), 0, CONSTMF, {1.0});
  set_function(*late.read_Rule(0, 0), 1, TRIMF, {0.5, 1.0, 1.5});
  set_consequent(*late.read_Rule(0, 0), {std::numeric_limits<double>::infinity(), 0, 0});
  EXPECT_EQ(linearaprox(late, &x, &u, A.rows(), B.rows(), 0.25, &y0), 0);
  EXPECT_EQ(A.data[0][0], 0.0);
  EXPECT_EQ(B.data[0][0], -7.0);
  EXPECT_EQ(y0, -7.0);
}

TEST(Linearization, ZeroStepGivesNaNAndSuccess) {
  System model = constant_rule_model();
  double const x = 0.25, u = 0.5;
  Matrix A(1, 1), B(1, 1);
  EXPECT_EQ(linearaprox(model, &x, &u, A.rows(), B.rows(), 0.0, nullptr), 1);
  EXPECT_TRUE(std::isnan(A.data[0][0]));
  EXPECT_TRUE(std::isnan(B.data[0][0]));
}

TEST(Linearization, RuleWithoutFunctionStillWeighsInTheSums) {
  // Rule 0 ignores x (NOMF) but fires; rule 1 rises with x. The closed form
  // must count rule 0's degree in S and the cross sums.
  System model = sized_model(1, {2});
  set_function(*model.read_Rule(0, 0), 0, NOMF, {});
  set_consequent(*model.read_Rule(0, 0), {1.0, 0.0});
  set_function(*model.read_Rule(1, 0), 0, SIGMF, {3.0, 0.0});
  set_consequent(*model.read_Rule(1, 0), {-1.0, 0.0});
  double const x = 0.2;
  Matrix A(1, 1);
  ASSERT_EQ(linearization(model, &x, nullptr, A.rows(), nullptr, nullptr), 1);
  // y = (1 - s) / (1 + s) with s the sigmoid: dy/dx = -2 s' / (1 + s)^2.
  double const s = 1.0 / (std::exp(-3.0 * x) + 1.0);
  double const ds = 3.0 * s * (1.0 - s);
  EXPECT_NEAR(A.data[0][0], -2.0 * ds / ((1.0 + s) * (1.0 + s)), 1e-12);
}

TEST(Linearization, RefusesModelsWithoutALayoutOrWithAnEmptySlot) {
  System fewer_inputs = sized_model(1, {1, 1});
  for (int o = 0; o < 2; ++o) set_function(*fewer_inputs.read_Rule(0, o), 0, CONSTMF, {1.0});
  std::mt19937 rng(43);
  System empty_slot = random_model(rng, 3, {2, 2}, {GAUSSMF});
  clear_slot(empty_slot, 1, 1, 2);
  System short_rule = random_model(rng, 3, {2, 2}, {GAUSSMF});
  store_short_rule(short_rule, 1, 0);

  for (System* model : {&fewer_inputs, &empty_slot, &short_rule}) {
    double const x[] = {0.1, 0.2};
    double const u[] = {0.3};
    Matrix A(2, 2), B(2, 1);
    double y0[] = {-7.0, -7.0};
    std::string text = printed([&] {
      EXPECT_EQ(linearization(*model, x, u, A.rows(), B.rows(), y0), 0);
      EXPECT_EQ(linearaprox(*model, x, u, A.rows(), B.rows(), 1e-6, y0), 0);
    });
    EXPECT_EQ(text, "");
    EXPECT_EQ(A.data, Matrix(2, 2).data);
    EXPECT_EQ(B.data, Matrix(2, 1).data);
    EXPECT_EQ(y0[0], -7.0);
    EXPECT_EQ(y0[1], -7.0);
  }
}

}  // namespace
