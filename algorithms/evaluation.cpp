// Rule activation and model evaluation, alone and with a feeding model.
#include <cstddef>

#include "conjunction.h"
#include "inference.h"
#include "mex.h"
#include "model_walk.h"
#include "utilities.h"

using inference::WorkArray;
using tskfuzzy::Conjunction;

int activation(System& model, int o, int r, double* x, double* degree) {
  return activation(model, o, r, x, degree, nullptr);
}

int activation(System& model, int o, int r, double* x, double* degree, double* gradient) {
  if (o < 0 || o >= model.outputs()) {
    mexPrintf("%s\n", E_OutputExceded);
    return 1;
  }
  return rule_activation(model, o, r, x, degree, gradient, Conjunction::Product);
}

// Activation reads one rule alone, so it needs no state/external layout of
// the model's inputs.
int rule_activation(System const& model, int o, int r, double const* x, double* degree,
                    double* gradient, Conjunction conjunction) {
  if (o < 0 || o >= model.outputs() || r < 0 || r >= model.rule_count(o)) return 1;
  Rule const& rule = model.rules_of(o)[r];
  int const n = model.inputs();
  if (n == 0) {
    *degree = 1.0;
    return 0;
  }
  WorkArray value(n), slope(n);
  if (!inference::rule_factors(rule, n, x, value.data(), slope.data())) return 1;
  *degree = inference::degree_of(value.data(), n, conjunction);
  if (gradient != nullptr)
    inference::degree_slopes(rule, value.data(), slope.data(), n, conjunction, gradient);
  return 0;
}

namespace {

// How many rules ahead of its use a walk fetches a rule's block.
constexpr int kFetchAhead = 4;
// A walk fetches rules ahead only when their blocks take more bytes than
// this: a smaller model's stay in the cache from one call to the next.
constexpr std::size_t kFetchedModelBytes = 256 * 1024;

// Asks the processor to fetch bytes of the rule's block: the coefficients and
// the copy of the functions that the walk reads, which it would otherwise
// wait for block by block.
inline void fetch_ahead(Rule const& rule, std::size_t bytes) {
#if defined(__GNUC__)
  char const* const p = static_cast<char const*>(rule.data());
  if (p == nullptr) return;
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
#else
  (void)rule;
  (void)bytes;
#endif
}

// The degree-weighted sums of the coefficients of count rules at the n values
// x (sums[p] for position p = 0 to n) and the sum of the degrees; false for an
// empty slot. An input count N > 0 fixed when compiled unrolls the loops and
// keeps the sums in a local array, which no coefficient can alias; N = 0
// takes the count n_any. known holds the degrees at x computed so far.
template <Conjunction C, int N>
bool sums_over(Rule const* rules, int count, int n_any, double const* x,
               inference::DegreesAtX& known, double* sums, double& weight) {
  int const n = N > 0 ? N : n_any;
  double fixed[N + 1];
  double* const s = N > 0 ? fixed : sums;
  for (int p = 0; p <= n; ++p) s[p] = 0.0;
  double total = 0.0;
  std::size_t const bytes = Rule::copy_bytes(n);
  int const fetched = static_cast<std::size_t>(count) * bytes > kFetchedModelBytes ? count : 0;
  for (int j = 0; j < fetched && j < kFetchAhead; ++j) fetch_ahead(rules[j], bytes);
  for (int j = 0; j < count; ++j) {
    if (j + kFetchAhead < fetched) fetch_ahead(rules[j + kFetchAhead], bytes);
    double w;
    if (!inference::firing_degree<C>(rules[j], n, x, known, w)) return false;
    total += w;
    double const* a = rules[j].coefficients();
    for (int p = 0; p <= n; ++p) s[p] += a[p] * w;
  }
  if (N > 0)
    for (int p = 0; p <= n; ++p) sums[p] = s[p];
  weight = total;
  return true;
}

// The sums of output o's rules; the ordinary input counts each have a loop
// of their own.
template <Conjunction C>
bool weighted_sums(System const& model, int o, int n, double const* x, inference::DegreesAtX& known,
                   double* sums, double& weight) {
  Rule const* rules = model.rules_of(o);
  int const count = model.rule_count(o);
  switch (n) {
    case 1:
      return sums_over<C, 1>(rules, count, n, x, known, sums, weight);
    case 2:
      return sums_over<C, 2>(rules, count, n, x, known, sums, weight);
    case 3:
      return sums_over<C, 3>(rules, count, n, x, known, sums, weight);
    case 4:
      return sums_over<C, 4>(rules, count, n, x, known, sums, weight);
    case 5:
      return sums_over<C, 5>(rules, count, n, x, known, sums, weight);
    case 6:
      return sums_over<C, 6>(rules, count, n, x, known, sums, weight);
    case 7:
      return sums_over<C, 7>(rules, count, n, x, known, sums, weight);
    case 8:
      return sums_over<C, 8>(rules, count, n, x, known, sums, weight);
    default:
      return sums_over<C, 0>(rules, count, n, x, known, sums, weight);
  }
}

// The sums of output o's rules under the conjunction.
bool weighted_sums(System const& model, Conjunction conjunction, int o, int n, double const* x,
                   inference::DegreesAtX& known, double* sums, double& weight) {
  if (conjunction == Conjunction::Minimum)
    return weighted_sums<Conjunction::Minimum>(model, o, n, x, known, sums, weight);
  return weighted_sums<Conjunction::Product>(model, o, n, x, known, sums, weight);
}

}  // namespace

int Evaluate(double const* x, double* y, System& model) {
  return evaluate_system(x, y, model, Conjunction::Product);
}

int Evaluate(double const* x, double* y, System& first, System& second) {
  return evaluate_fed_system(x, y, first, Conjunction::Product, second, Conjunction::Product);
}

int evaluate_system(double const* x, double* y, System const& model, Conjunction conjunction) {
  int const m = model.outputs();
  int const n = model.inputs();
  if (m <= 0) return 1;
  if (n < m) return 0;

  WorkArray sums(static_cast<std::size_t>(n) + 1), out(m);
  inference::DegreesAtX known;
  int flag = 1;
  for (int o = 0; o < m; ++o) {
    double weight;
    if (!weighted_sums(model, conjunction, o, n, x, known, sums.data(), weight)) return 0;
    // The regressor is 1 then the state values; the external terms follow,
    // each paired with its own input value.
    double num = 0.0;
    num += sums[0] * 1.0;
    for (int p = 1; p <= n; ++p) num += sums[p] * x[p - 1];
    out[o] = inference::weighted_average(num, weight);
    if (flag == 1 && inference::is_too_large(out[o])) flag = -1;
  }
  for (int o = 0; o < m; ++o) y[o] = out[o];
  return flag;
}

int evaluate_fed_system(double const* x, double* y, System const& first,
                        Conjunction first_conjunction, System const& second,
                        Conjunction second_conjunction) {
  int const m = first.outputs();
  int const q = second.outputs();
  if (second.inputs() != m || first.inputs() != m + q) return 0;
  std::size_t const positions = static_cast<std::size_t>(m) + 1;

  WorkArray z(positions);
  z[0] = 1.0;
  for (int t = 0; t < m; ++t) z[t + 1] = x[t];

  // Second model: F[p * q + k] is its coefficient sum at position p,
  // normalised by output k's degrees; v holds x then its outputs g.
  WorkArray F(positions * q), v(static_cast<std::size_t>(m) + q),
      sums(static_cast<std::size_t>(m) + q + 1);
  for (int t = 0; t < m; ++t) v[t] = x[t];
  inference::DegreesAtX at_x;
  for (int k = 0; k < q; ++k) {
    double weight;
    if (!weighted_sums(second, second_conjunction, k, m, x, at_x, sums.data(), weight)) return 0;
    double g = 0.0;
    for (int p = 0; p <= m; ++p) {
      F[p * q + k] = inference::weighted_average(sums[p], weight);
      g += z[p] * F[p * q + k];
    }
    v[m + k] = g;
  }

  WorkArray out(m);
  inference::DegreesAtX at_v;
  int flag = 1;
  for (int i = 0; i < m; ++i) {
    double weight;
    if (!weighted_sums(first, first_conjunction, i, m + q, v.data(), at_v, sums.data(), weight))
      return 0;
    double total = 0.0;
    for (int p = 0; p <= m; ++p) {
      double fed = 0.0;
      for (int k = 0; k < q; ++k) fed += sums[m + 1 + k] * F[p * q + k];
      total += (sums[p] + fed) * z[p];
    }
    out[i] = inference::weighted_average(total, weight);
    if (flag == 1 && inference::is_too_large(out[i])) flag = -1;
  }
  for (int i = 0; i < m; ++i) y[i] = out[i];
  return flag;
}
