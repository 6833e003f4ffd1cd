// The one-pass linearization's arithmetic, one output at a time, shared by
// the model's form (one_pass_linearization.cpp), which computes each rule's
// functions itself, and the evaluation plan's (evaluation_plan_linearization.cpp),
// which reads them from its table of distinct functions: both compute the
// same numbers. one_pass_linearization.h gives the formula and its error.
//
// A file that includes this turns contraction of multiplies and adds off:
// the compensated sums need each addition's rounding as it is.
#ifndef TSK_ALGORITHMS_ONE_PASS_FORM_H
#define TSK_ALGORITHMS_ONE_PASS_FORM_H

#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

#include "../model/conjunction.h"

namespace one_pass {

using tskfuzzy::Conjunction;

// Compensated sums side by side: each addition's rounding error, found
// exactly (Knuth's two-sum, no branch, so that a loop over sums runs in
// vectors), is kept apart and added back at the end. Infinities and NaN
// pass through plainly.
class CompensatedSums {
 public:
  void reset(std::size_t count) {
    sum.assign(count, 0.0);
    carry.assign(count, 0.0);
  }
  // Adds v[c] * factor to sum c, for c from 0 to count - 1; a v[c] of 0
  // adds 0 even when factor is infinite or NaN.
  void add_scaled(const double* v, double factor, int count) {
    double* s = sum.data();
    double* e = carry.data();
    for (int c = 0; c < count; ++c) {
      const double term = v[c] == 0.0 ? 0.0 : v[c] * factor;
      const double t = s[c] + term;
      const double z = t - s[c];
      e[c] += (s[c] - (t - z)) + (term - z);
      s[c] = t;
    }
  }
  void add(std::size_t c, double v) {
    const double t = sum[c] + v;
    const double z = t - sum[c];
    carry[c] += (sum[c] - (t - z)) + (v - z);
    sum[c] = t;
  }
  double value(std::size_t c) const { return std::isfinite(sum[c]) ? sum[c] + carry[c] : sum[c]; }

 private:
  std::vector<double> sum;
  std::vector<double> carry;
};

// The value of a compensated sum kept as (sum, carry) by a caller of its own,
// as CompensatedSums::value gives it.
inline double compensated_value(double sum, double carry) {
  return std::isfinite(sum) ? sum + carry : sum;
}

// Whether the rule r of n factors has a function of value and slope 0
// among finite ones: its product and the product's slopes are then 0, and
// it adds nothing to any sum (a sum plus 0 is the sum); most rules of a
// grid of triangles are such. Not so under the least, whose slope is that
// of the first input of value 0, which may have a slope.
template <typename Factors>
bool adds_nothing_from_factors(const Factors& r, int n) {
  bool finite = true, dead = false;
  for (int k = 0; k < n; ++k) {
    finite = finite && std::isfinite(r.value(k)) && std::isfinite(r.slope(k));
    dead = dead || (r.value(k) == 0.0 && r.slope(k) == 0.0);
  }
  return dead && finite;
}

// One rule's factors as the output's pass reads them: its n functions'
// values value(k) and slopes slope(k) (1.0 and 0.0 for NOMF), whether input
// k is tested (not NOMF), whether it adds nothing, and its n + 1
// coefficients a, the constant first.
// The model's form gives them in arrays of the rule's own.
struct RuleFactors {
  const double* f = nullptr;
  const double* g = nullptr;
  const unsigned char* tested = nullptr;
  const double* a = nullptr;
  double value(int k) const { return f[k]; }
  double slope(int k) const { return g[k]; }
  bool is_tested(int k) const { return tested[k] != 0; }
  // Whether the rule adds nothing to any sum: some function has value and
  // slope 0 and all are finite, so that its degree and slopes are all 0.
  bool adds_nothing(int n) const { return adds_nothing_from_factors(*this, n); }
};

// Work memory of the passes, kept from one output to the next.
class OutputPass {
 public:
  explicit OutputPass(int n) : n_(n), before(n + 1), after(n + 1) {}

  // The derivatives e[v] (v from 0 to n - 1) of an output of count rules,
  // whose rule j's factors rule(j) gives (a RuleFactors or a type with its
  // functions), at the regressor z (1, then the n
  // inputs); false, with e all 0, when no rule fires.
  //
  // First pass: each rule's degree w_j, its slopes dw_j/dv and its
  // consequent y_j at z; S, P[c] = sum of w_j a_j[c] and Y = sum of w_j y_j.
  // Second pass: T[v] = sum of dw_j/dv (y_j - Y/S). Then
  // e[v] = P[v + 1]/S + T[v]/S.
  template <typename Rules>
  bool derivatives(std::size_t count, const double* z, Conjunction conjunction, Rules rule,
                   double* e) {
    const int n = n_;
    if (count > capacity) {
      // Room for every rule, left unset: only the rules kept are written.
      d.reset(new double[count * n]);
      y.reset(new double[count]);
      capacity = count;
    }
    P.reset(n + 2);  // sums 0 to n - 1: P[1] to P[n]; n: S; n + 1: Y
    std::size_t kept = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const auto r = rule(j);
      if (conjunction == Conjunction::Product && r.adds_nothing(n)) continue;
      double* dj = &d[kept * n];
      double w;
      if (conjunction == Conjunction::Minimum) {
        w = least_and_slopes(r, dj);
      } else {
        before[0] = 1.0;
        for (int k = 0; k < n; ++k) before[k + 1] = before[k] * r.value(k);
        after[n] = 1.0;
        for (int k = n - 1; k >= 0; --k) after[k] = r.value(k) * after[k + 1];
        for (int k = 0; k < n; ++k) dj[k] = r.slope(k) * before[k] * after[k + 1];
        w = before[n];
      }
      double yj = 0.0;
      for (int c = 0; c <= n; ++c) yj += r.a[c] * z[c];
      y[kept++] = yj;
      if (w != 0.0) {
        P.add_scaled(r.a + 1, w, n);
        P.add(n, w);
        P.add(n + 1, w * yj);
      }
    }
    const double s = P.value(n);
    if (s == 0.0) {
      for (int v = 0; v < n; ++v) e[v] = 0.0;
      return false;
    }
    const double mean_y = P.value(n + 1) / s;
    T.reset(n);
    for (std::size_t j = 0; j < kept; ++j) {
      const double spread = y[j] - mean_y;
      T.add_scaled(&d[j * n], spread, n);
    }
    for (int v = 0; v < n; ++v) e[v] = P.value(v) / s + T.value(v) / s;
    return true;
  }

 private:
  // The least of the tested inputs' degrees, from 1.0 and in input order
  // (NaN propagating), into dj the slope of the input that gives it (ties
  // to the lowest index, a degree of 1.0 tying with the starting 1.0), 0
  // for the others.
  template <typename Factors>
  double least_and_slopes(const Factors& r, double* dj) const {
    double w = 1.0;
    int least = -1;
    for (int k = 0; k < n_; ++k) {
      dj[k] = 0.0;
      if (!r.is_tested(k) || std::isnan(w)) continue;
      const double v = r.value(k);
      if (v < w || std::isnan(v)) {
        w = v;
        least = k;
      } else if (least < 0 && v == w) {
        least = k;
      }
    }
    if (least >= 0) dj[least] = r.slope(least);
    return w;
  }

  int n_;
  std::vector<double> before, after;  // products of the values before and after each input
  // Per rule kept: its n slopes, its consequent at z.
  std::unique_ptr<double[]> d, y;
  std::size_t capacity = 0;
  CompensatedSums P, T;
};

}  // namespace one_pass

#endif
