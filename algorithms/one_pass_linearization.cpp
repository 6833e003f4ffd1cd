// The closed-form linearization in one pass over each output's rules.
#include "one_pass_linearization.h"

#include <cmath>
#include <vector>

#include "conjunction.h"
#include "inference.h"
#include "model_walk.h"
#include "utilities.h"

using tskfuzzy::Conjunction;

namespace {

// Neumaier's compensated sum: the rounding error of each addition is kept
// apart and added back at the end. Infinities and NaN pass through plainly.
class CompensatedSum {
 public:
  void add(double v) {
    double const t = sum + v;
    if (std::fabs(sum) >= std::fabs(v))
      carry += (sum - t) + v;
    else
      carry += (v - t) + sum;
    sum = t;
  }
  double value() const { return std::isfinite(sum) ? sum + carry : sum; }

 private:
  double sum = 0.0;
  double carry = 0.0;
};

}  // namespace

int linearization_one_pass(System& model, double const* x, double const* u, double** A, double** B,
                           double* y0) {
  return linearize_system_one_pass(model, x, u, A, B, y0, Conjunction::Product);
}

int linearize_system_one_pass(System const& model, double const* x, double const* u, double** A,
                              double** B, double* y0, Conjunction conjunction) {
  int const m = model.outputs();
  int const n = model.inputs();
  int const q = n - m;
  if (m > 0 && (q < 0 || !evaluable(model))) return 0;

  // The point (state values, then external values) and the regressor 1, point.
  std::vector<double> z(n + 1);
  z[0] = 1.0;
  for (int t = 0; t < m; ++t) z[t + 1] = x[t];
  for (int l = 0; l < q; ++l) z[m + 1 + l] = u[l];

  int flag = 1;
  // Per input k of a rule: the function's value f and slope g (1 and 0 for
  // NOMF), and the products of the values before and after it.
  std::vector<double> f(n), g(n), before(n + 1), after(n + 1);
  std::vector<double> w, d;  // per rule: degree, and its slopes (n each)
  std::vector<double> mean(n + 1);
  for (int i = 0; i < m; ++i) {
    int const count = model.rule_count(i);
    Rule const* rules = model.rules_of(i);
    w.resize(count);
    d.resize(static_cast<std::size_t>(count) * n);
    // First pass: degrees, their slopes, S and P[c] = sum of w_j a_j[c].
    CompensatedSum S;
    std::vector<CompensatedSum> P(n + 1);
    for (int j = 0; j < count; ++j) {
      Rule const& rule = rules[j];
      inference::rule_factors(rule, n, z.data() + 1, f.data(), g.data());
      double* dj = &d[static_cast<std::size_t>(j) * n];
      if (conjunction == Conjunction::Minimum) {
        w[j] = inference::degree_of(f.data(), n, conjunction);
        inference::degree_slopes(rule, f.data(), g.data(), n, conjunction, dj);
      } else {
        before[0] = 1.0;
        for (int k = 0; k < n; ++k) before[k + 1] = before[k] * f[k];
        after[n] = 1.0;
        for (int k = n - 1; k >= 0; --k) after[k] = f[k] * after[k + 1];
        for (int k = 0; k < n; ++k) dj[k] = g[k] * before[k] * after[k + 1];
        w[j] = before[n];
      }
      S.add(w[j]);
      for (int c = 0; c <= n; ++c) P[c].add(rule.coefficients()[c] * w[j]);
    }
    double const s = S.value();
    // No rule fires: the output is the constant 0 around the point.
    if (s == 0.0) {
      for (int l = 0; l < q; ++l) B[i][l] = 0.0;
      for (int t = 0; t < m; ++t) A[i][t] = 0.0;
      continue;
    }
    // Second pass: spread[v][c] = sum of dw_j/dv (a_j[c] - mean[c]), the
    // coefficients' weighted means taken out before the products.
    for (int c = 0; c <= n; ++c) mean[c] = P[c].value() / s;
    std::vector<CompensatedSum> spread(static_cast<std::size_t>(n) * (n + 1));
    for (int j = 0; j < count; ++j) {
      double const* a = rules[j].coefficients();
      double const* dj = &d[static_cast<std::size_t>(j) * n];
      for (int v = 0; v < n; ++v) {
        if (dj[v] == 0.0) continue;
        CompensatedSum* row = &spread[static_cast<std::size_t>(v) * (n + 1)];
        for (int c = 0; c <= n; ++c) row[c].add(dj[v] * (a[c] - mean[c]));
      }
    }
    auto entry = [&](int v) {
      CompensatedSum T;
      for (int c = 0; c <= n; ++c)
        T.add(spread[static_cast<std::size_t>(v) * (n + 1) + c].value() * z[c]);
      double const e = mean[v + 1] + T.value() / s;
      if (flag == 1 && inference::is_too_large(e)) flag = 0;
      return e;
    };
    for (int l = 0; l < q; ++l) B[i][l] = entry(m + l);
    for (int t = 0; t < m; ++t) A[i][t] = entry(t);
  }

  if (y0 != nullptr && evaluate_system(z.data() + 1, y0, model, conjunction) != 1) flag = 0;
  return flag;
}
