// The one-pass linearization: its drift from the declared closed form within
// the stated bound, its own error against an extended-precision reference,
// and the declared form's results, flags and refusals.
#include "algorithms/one_pass_linearization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "grid_models.h"
#include "model_fixtures.h"

namespace {

double const kUnitRoundoff = std::numeric_limits<double>::epsilon() / 2;

// A and B of a model as rows, with the row pointers the operations take.
struct Jacobians {
  Jacobians(int m, int q, double fill)
      : a(m, std::vector<double>(m, fill)), b(m, std::vector<double>(q, fill)) {
    for (auto& row : a) A.push_back(row.data());
    for (auto& row : b) B.push_back(row.data());
  }
  std::vector<std::vector<double>> a, b;
  std::vector<double*> A, B;
  // Entry of output i for input k (state inputs first, then external).
  double at(int i, int k) const {
    int const m = static_cast<int>(a.size());
    return k < m ? a[i][k] : b[i][k - m];
  }
};

// The derivative of output i with respect to input v, and its error scale M,
// from the definition of the weighted average in long double: the pairwise
// sum over rules j and k of dw_j/dv * w_k * (y_j - y_k) / S^2, plus the
// weighted coefficients of v over S.
struct Reference {
  long double value;
  double scale;
};

// The references of output i for every input v at the point.
std::vector<Reference> reference(System& model, int i, std::vector<double> const& point) {
  int const n = model.inputs(), count = model.rules(i);
  std::vector<long double> w(count), y(count), magnitude(count), d(count * n);
  long double S = 0;
  for (int j = 0; j < count; ++j) {
    Rule& rule = *model.read_Rule(j, i);
    long double degree = 1, yj = rule.read_TSK(0), Y = std::fabs(rule.read_TSK(0));
    for (int v = 0; v < n; ++v) d[j * n + v] = 1;
    for (int k = 0; k < n; ++k) {
      Membership* mf = rule.read_function(k);
      bool const used = mf->type() != NOMF;
      long double const value = used ? mf->eval(point[k]) : 1.0;
      degree *= value;
      for (int v = 0; v < n; ++v)
        d[j * n + v] *= k == v ? (used ? mf->evalder(point[k]) : 0.0) : value;
      yj += static_cast<long double>(rule.read_TSK(k + 1)) * point[k];
      Y += std::fabs(rule.read_TSK(k + 1) * point[k]);
    }
    w[j] = degree;
    y[j] = yj;
    magnitude[j] = Y;
    S += degree;
  }
  std::vector<Reference> refs(n, Reference{0.0L, 0.0});
  if (S == 0) return refs;
  // spread_j = sum over k of w_k (y_j - y_k), pair by pair.
  std::vector<long double> spread(count, 0.0L);
  long double weighted_magnitude = 0;
  for (int k = 0; k < count; ++k) weighted_magnitude += w[k] * magnitude[k];
  for (int j = 0; j < count; ++j)
    for (int k = 0; k < count; ++k) spread[j] += w[k] * (y[j] - y[k]);
  for (int v = 0; v < n; ++v) {
    long double N = 0, MN = 0, pairs = 0, MD = 0;
    for (int j = 0; j < count; ++j) {
      double const a = model.read_Rule(j, i)->read_TSK(v + 1);
      N += a * w[j];
      MN += std::fabs(a) * w[j];
      pairs += d[j * n + v] * spread[j];
      MD += std::fabs(d[j * n + v]) * (magnitude[j] + weighted_magnitude / S);
    }
    refs[v] = {N / S + pairs / (S * S), static_cast<double>((MN + MD) / S)};
  }
  return refs;
}

// The sum of output i's firing degrees at the point.
double weight_at(System& model, int i, std::vector<double> const& point) {
  double S = 0.0;
  for (int j = 0; j < model.rules(i); ++j) {
    double w;
    std::vector<double> x = point;
    if (activation(model, i, j, x.data(), &w) == 0) S += w;
  }
  return S;
}

struct Case {
  std::string name;
  System model;
  int points;
  bool grid;
};

std::vector<Case> cases() {
  std::vector<Case> all;
  for (char const* name : {"M1", "M2"})
    all.push_back({name, grid_system(make_grid_model(*find_grid_model_spec(name))), 8, true});
  all.push_back({"M3", grid_system(make_grid_model(*find_grid_model_spec("M3"))), 1, true});
  std::mt19937 rng(21);
  std::vector<TYPE_MF> with_nomf = smooth_types();
  with_nomf.push_back(NOMF);
  all.push_back(
      {"every shape, 2 outputs, 2 external", random_model(rng, 4, {30, 17}, with_nomf), 8, false});
  all.push_back({"3 outputs, no external", random_model(rng, 3, {40, 1, 12}, with_nomf), 8, false});
  all.push_back({"Gaussians, 300 rules", random_model(rng, 3, {300}, {GAUSSMF}), 4, false});
  return all;
}

// A point inside the inputs' ranges (grid models) or in [-1, 1], where the
// random models' functions lie, at which every output's rules fire with a total of at
// least 1e-3 (where almost nothing fires, derivatives of the average are huge).
std::vector<double> point_for(System& model, bool in_ranges, std::mt19937& rng) {
  std::vector<double> point(model.inputs());
  for (int attempt = 0; attempt < 1000; ++attempt) {
    for (int k = 0; k < model.inputs(); ++k) {
      double const lo = in_ranges ? model.in_min(k) : -1.0, hi = in_ranges ? model.in_max(k) : 1.0;
      point[k] = std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    bool fires = true;
    for (int i = 0; i < model.outputs(); ++i) fires = fires && weight_at(model, i, point) >= 1e-3;
    if (fires) break;
  }
  return point;
}

TEST(LinearizationOnePass, StaysWithinItsBoundOfTheDeclaredForm) {
  std::mt19937 rng(22);
  bool const extended = std::numeric_limits<long double>::digits >= 64;
  for (Case& c : cases()) {
    System& model = c.model;
    int const m = model.outputs(), n = model.inputs(), q = n - m;
    for (int p = 0; p < c.points; ++p) {
      std::vector<double> const point = point_for(model, c.grid, rng);
      Jacobians declared(m, q, 0.0), one_pass(m, q, 0.0);
      std::vector<double> y_declared(m), y_one_pass(m);
      ASSERT_EQ(linearization(model, point.data(), point.data() + m, declared.A.data(),
                              declared.B.data(), y_declared.data()),
                1);
      ASSERT_EQ(linearization_one_pass(model, point.data(), point.data() + m, one_pass.A.data(),
                                       one_pass.B.data(), y_one_pass.data()),
                1);
      EXPECT_EQ(y_one_pass, y_declared);
      for (int i = 0; i < m; ++i) {
        std::vector<Reference> const refs = reference(model, i, point);
        for (int v = 0; v < n; ++v) {
          SCOPED_TRACE(c.name + ", point " + std::to_string(p) + ", output " + std::to_string(i) +
                       ", input " + std::to_string(v));
          Reference const& ref = refs[v];
          double const r = model.rules(i);
          double const drift = (r * r + 4 * n + 22) * kUnitRoundoff * ref.scale;
          EXPECT_LE(std::fabs(one_pass.at(i, v) - declared.at(i, v)), drift);
          if (extended) {
            EXPECT_LE(std::fabs(one_pass.at(i, v) - static_cast<double>(ref.value)),
                      (2 * n + 10) * kUnitRoundoff * ref.scale);
          }
        }
      }
    }
  }
}

TEST(LinearizationOnePass, LinearConsequentOfConstantFunctions) {
  // One state input, one external input, both functions CONSTMF 1.0, y = 0.5 + 2x + 3u.
  System model = sized_model(2, {1});
  set_function(*model.read_Rule(0, 0), 0, CONSTMF, {1.0});
  set_function(*model.read_Rule(0, 0), 1, CONSTMF, {1.0});
  set_consequent(*model.read_Rule(0, 0), {0.5, 2.0, 3.0});
  double const x = 0.25, u = -2.0;
  Jacobians j(1, 1, -7.0);
  double y0 = 0.0;
  EXPECT_EQ(linearization_one_pass(model, &x, &u, j.A.data(), j.B.data(), &y0), 1);
  EXPECT_EQ(j.a[0][0], 2.0);
  EXPECT_EQ(j.b[0][0], 3.0);
  EXPECT_EQ(y0, 0.5 + 2 * x + 3 * u);
}

// Rules with one consequent: the output is that linear function wherever
// anything fires, so the derivatives are its coefficients, however the
// degrees vary.
TEST(LinearizationOnePass, SharedConsequentGivesItsCoefficients) {
  std::mt19937 rng(23);
  System model = random_model(rng, 3, {50}, {GAUSSMF, GAUSS2MF, SIGMF});
  for (int r = 0; r < 50; ++r) set_consequent(*model.read_Rule(r, 0), {1e6, -0.75, 0.5, 2.25});
  std::vector<double> const point = {0.1, -0.3, 0.4};
  Jacobians j(1, 2, 0.0);
  ASSERT_EQ(linearization_one_pass(model, point.data(), point.data() + 1, j.A.data(), j.B.data(),
                                   nullptr),
            1);
  // The consequents' common value 1e6 leaves rounding of about 1e6 * 2^-53 in y_j - ybar.
  EXPECT_NEAR(j.a[0][0], -0.75, 1e-9);
  EXPECT_NEAR(j.b[0][0], 0.5, 1e-9);
  EXPECT_NEAR(j.b[0][1], 2.25, 1e-9);
}

TEST(LinearizationOnePass, NoFiringRuleGivesZeroDerivatives) {
  System model = sized_model(2, {2});
  for (int r = 0; r < 2; ++r) {
    set_function(*model.read_Rule(r, 0), 0, TRIMF, {0.0, 0.5, 1.0});
    set_function(*model.read_Rule(r, 0), 1, GAUSSMF, {0.0, 1.0});
    set_consequent(*model.read_Rule(r, 0), {1.0 + r, 2.0, 3.0});
  }
  double const x = 2.0, u = 0.0;  // outside the triangle
  Jacobians declared(1, 1, -7.0), one_pass(1, 1, -7.0);
  double y0 = -7.0;
  EXPECT_EQ(linearization(model, &x, &u, declared.A.data(), declared.B.data(), nullptr), 1);
  EXPECT_EQ(linearization_one_pass(model, &x, &u, one_pass.A.data(), one_pass.B.data(), &y0), 1);
  EXPECT_EQ(one_pass.a, declared.a);
  EXPECT_EQ(one_pass.b, declared.b);
  EXPECT_EQ(one_pass.a[0][0], 0.0);
  EXPECT_EQ(y0, 0.0);
}

TEST(LinearizationOnePass, FlagsHugeEntriesAndWritesThemAll) {
  // y = 1e300 * x on a Gaussian: dy/dx is about 1e300, and the external entry is 0.
  System model = sized_model(2, {1, 1});
  for (int o = 0; o < 2; ++o) {
    set_function(*model.read_Rule(0, o), 0, GAUSSMF, {0.0, 1.0});
    set_function(*model.read_Rule(0, o), 1, GAUSSMF, {0.0, 1.0});
  }
  set_consequent(*model.read_Rule(0, 0), {0.0, 1e300, 0.0});
  set_consequent(*model.read_Rule(0, 1), {0.0, 0.0, 1.0});
  double const x[2] = {0.5, 0.25};
  Jacobians j(2, 0, -7.0);
  std::vector<double> y0(2, -7.0);
  EXPECT_EQ(linearization_one_pass(model, x, nullptr, j.A.data(), j.B.data(), y0.data()), 0);
  EXPECT_NEAR(j.a[0][0], 1e300, 1e286);
  EXPECT_NEAR(j.a[1][1], 1.0, 1e-15);
  EXPECT_NEAR(j.a[1][0], 0.0, 1e-15);
  EXPECT_NEAR(y0[1], 0.25, 1e-15);
}

TEST(LinearizationOnePass, RefusesWhatTheDeclaredFormRefuses) {
  std::mt19937 rng(24);
  System fewer = random_model(rng, 1, {2, 2}, smooth_types());
  System holed = random_model(rng, 3, {2, 2}, smooth_types());
  clear_slot(holed, 0, 1, 2);
  for (System* model : {&fewer, &holed}) {
    double const x[2] = {0.1, 0.2}, u[1] = {0.3};
    Jacobians declared(2, 1, -7.0), one_pass(2, 1, -7.0);
    std::vector<double> y0(2, -7.0);
    EXPECT_EQ(linearization(*model, x, u, declared.A.data(), declared.B.data(), y0.data()), 0);
    EXPECT_EQ(linearization_one_pass(*model, x, u, one_pass.A.data(), one_pass.B.data(), y0.data()),
              0);
    EXPECT_EQ(one_pass.a, declared.a);
    EXPECT_EQ(one_pass.a[0][0], -7.0);
    EXPECT_EQ(y0, std::vector<double>(2, -7.0));
  }
}

}  // namespace
