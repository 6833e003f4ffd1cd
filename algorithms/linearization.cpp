// Linearization of a model at an operating point: the closed form and
// forward differences.
#include <cfloat>
#include <vector>

#include "conjunction.h"
#include "inference.h"
#include "model_walk.h"
#include "utilities.h"

using tskfuzzy::Conjunction;

namespace {

// v / (S·S) for a sum of degrees S that is not 0. Where S·S falls below the
// normal doubles, dividing by S twice keeps the quotient's precision.
double over_square(double v, double S) {
  double const square = S * S;
  if (square < DBL_MIN) return v / S / S;
  return v / square;
}

}  // namespace

int linearization(System& model, double const* x, double const* u, double** A, double** B,
                  double* y0) {
  return linearize_system(model, x, u, A, B, y0, Conjunction::Product);
}

int linearaprox(System& model, double const* x, double const* u, double** A, double** B, double h,
                double* y0) {
  return linearize_by_differences(model, x, u, A, B, h, y0, Conjunction::Product);
}

int linearize_system(System const& model, double const* x, double const* u, double** A, double** B,
                     double* y0, Conjunction conjunction) {
  int const m = model.outputs();
  int const n = model.inputs();
  int const q = n - m;
  if (m > 0 && (q < 0 || !evaluable(model))) return 0;

  // The point: state values, then external values.
  std::vector<double> point(n > 0 ? n : 0);
  for (int t = 0; t < m; ++t) point[t] = x[t];
  for (int l = 0; l < q; ++l) point[m + l] = u[l];

  int flag = 1;
  auto update = [&flag](double entry) {
    if (flag == 1 && inference::is_too_large(entry)) flag = 0;
  };

  std::vector<double> value(n > 0 ? n : 0), slope(n > 0 ? n : 0), slopes(n > 0 ? n : 0);
  for (int i = 0; i < m; ++i) {
    int const count = model.rule_count(i);
    Rule const* rules = model.rules_of(i);
    // Per rule j: degree w[j]; coefficient c at a[c * count + j]; slope of
    // the degree with respect to input k (state, then external) at
    // d[k * count + j]. Stored by position so the cross sums run over
    // contiguous values.
    std::vector<double> w(count), a(count * (n + 1)), d(count * n);
    double S = 0.0;
    for (int j = 0; j < count; ++j) {
      inference::rule_factors(rules[j], n, point.data(), value.data(), slope.data());
      w[j] = inference::degree_of(value.data(), n, conjunction);
      S += w[j];
      inference::degree_slopes(rules[j], value.data(), slope.data(), n, conjunction, slopes.data());
      for (int k = 0; k < n; ++k) d[k * count + j] = slopes[k];
      double const* coefficients = rules[j].coefficients();
      for (int c = 0; c <= n; ++c) a[c * count + j] = coefficients[c];
    }

    // Derivative of output i with respect to input v (consequent position
    // v+1). Where no rule fires (S is 0) the output is 0 about the point.
    auto derivative = [&](int v) {
      if (S == 0.0) return 0.0;
      double const* dv = &d[v * count];
      double N = 0.0;
      for (int j = 0; j < count; ++j) N += a[(v + 1) * count + j] * w[j];
      double T = 0.0;
      for (int c = 0; c <= n; ++c) {
        double const* ac = &a[c * count];
        double C = 0.0;
        for (int j = 0; j < count; ++j)
          for (int k = 0; k < count; ++k) C += (dv[j] * w[k]) * (ac[j] - ac[k]);
        // Positions 0..m pair with the regressor (1, x), the rest with u.
        double const factor = c == 0 ? 1.0 : point[c - 1];
        T = over_square(C * factor, S) + T;
      }
      return N / S + T;
    };

    for (int l = 0; l < q; ++l) {
      B[i][l] = derivative(m + l);
      update(B[i][l]);
    }
    for (int t = 0; t < m; ++t) {
      A[i][t] = derivative(t);
      update(A[i][t]);
    }
  }

  if (y0 != nullptr && evaluate_system(point.data(), y0, model, conjunction) != 1) flag = 0;
  return flag;
}

int linearize_by_differences(System const& model, double const* x, double const* u, double** A,
                             double** B, double h, double* y0, Conjunction conjunction) {
  int const m = model.outputs();
  int const n = model.inputs();
  int const q = n - m;
  if (q < 0) return 0;

  std::vector<double> z0(n);
  for (int t = 0; t < m; ++t) z0[t] = x[t];
  for (int l = 0; l < q; ++l) z0[m + l] = u[l];
  std::vector<double> z(z0);
  std::vector<double> f0(m), f1(m);

  if (evaluate_system(z0.data(), f0.data(), model, conjunction) != 1) return 0;
  for (int c = 0; c < n; ++c) {
    z[c] = h + z[c];
    if (evaluate_system(z.data(), f1.data(), model, conjunction) != 1) return 0;
    for (int i = 0; i < m; ++i) {
      double const entry = (f1[i] - f0[i]) / h;
      if (c < m)
        A[i][c] = entry;
      else
        B[i][c - m] = entry;
    }
    z[c] = z0[c];
  }
  if (y0 != nullptr && evaluate_system(z0.data(), y0, model, conjunction) != 1) return 0;
  return 1;
}
