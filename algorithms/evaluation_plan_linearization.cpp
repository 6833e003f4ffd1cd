// The one-pass linearization through the evaluation plan's tables: each
// distinct function's value and slope once at the point, then each output's
// passes over its rules' entries, as the model's form computes them.
#include "evaluation_plan.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

#include <cmath>
#include <vector>

#include "../model/constants.h"
#include "../model/shapes.h"
#include "inference.h"
#include "one_pass_form.h"

namespace {

// A rule's factors read from the plan's tables at its entries.
struct TableFactors {
  const double* values;
  const double* slopes;
  const std::uint32_t* at;    // the rule's n entries
  const std::uint32_t* nomf;  // each input's first entry, NOMF's
  const double* a;
  // Whether the rule adds nothing (one_pass::adds_nothing_from_factors),
  // found from the table.
  bool nothing;
  double value(int k) const { return values[at[k]]; }
  double slope(int k) const { return slopes[at[k]]; }
  bool is_tested(int k) const { return at[k] != nomf[k]; }
  bool adds_nothing(int) const { return nothing; }
};

}  // namespace

int EvaluationPlan::linearize(const double* x, const double* u, double** A, double** B,
                              double* y0) const {
  if (!ready()) return 0;
  if (m == 0) return 1;
  const int q = n - m;
  // The point (state values, then external values) and the regressor 1, point.
  std::vector<double> z(n + 1);
  z[0] = 1.0;
  for (int t = 0; t < m; ++t) z[t + 1] = x[t];
  for (int l = 0; l < q; ++l) z[m + 1 + l] = u[l];

  // Every entry's value and slope; the first of each input's is NOMF's.
  const std::size_t count = entries();
  std::vector<double> value(count), slope(count);
  for (int k = 0; k < n; ++k) {
    const std::uint32_t first = function_begin[k], last = function_begin[k + 1];
    value[first] = 1.0;
    slope[first] = 0.0;
    for (std::uint32_t e = first + 1; e < last; ++e) {
      const shapes::ValueSlope f = shapes::value_and_derivative(
          static_cast<TYPE_MF>(function_type[e]), &function_params[e * kMaxParams], z[k + 1]);
      value[e] = f.value;
      slope[e] = f.slope;
    }
  }

  std::vector<unsigned char> zero(count);
  bool finite = true;
  for (std::size_t e = 0; e < count; ++e) {
    finite = finite && std::isfinite(value[e]) && std::isfinite(slope[e]);
    zero[e] = value[e] == 0.0 && slope[e] == 0.0;
  }

  int flag = 1;
  std::vector<double> e(n);
  one_pass::OutputPass pass(n);
  for (int i = 0; i < m; ++i) {
    const std::size_t begin = rule_begin[i];
    // With every value and slope finite, a rule adds nothing when one of its
    // entries has value and slope 0, and so do the rules after it that share
    // its entries up to that one (shared). dead_prefix: 1 + the input of
    // that entry in the rule before, or 0.
    int dead_prefix = 0;
    pass.derivatives(
        rule_begin[i + 1] - begin, z.data(), conjunction_,
        [&](std::size_t r) {
          const std::size_t j = begin + r;
          TableFactors rule{value.data(),
                            slope.data(),
                            &index[j * n],
                            function_begin.data(),
                            &coefficients[j * (n + 1)],
                            false};
          if (!finite) {
            rule.nothing = one_pass::adds_nothing_from_factors(rule, n);
          } else if (r > 0 && dead_prefix > 0 && shared[j] >= dead_prefix) {
            rule.nothing = true;  // the entry of value and slope 0 of the rule before
          } else {
            dead_prefix = 0;
            for (int k = 0; k < n && dead_prefix == 0; ++k)
              if (zero[rule.at[k]]) dead_prefix = k + 1;
            rule.nothing = dead_prefix > 0;
          }
          return rule;
        },
        e.data());
    for (int v = 0; v < n; ++v)
      if (flag == 1 && inference::is_too_large(e[v])) flag = 0;
    for (int l = 0; l < q; ++l) B[i][l] = e[m + l];
    for (int t = 0; t < m; ++t) A[i][t] = e[t];
  }
  if (y0 != nullptr && evaluate(z.data() + 1, y0) != 1) flag = 0;
  return flag;
}
