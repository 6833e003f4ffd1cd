// The one-pass linearization through the evaluation plan's tables: each
// distinct function's value and slope once at the point, then each output's
// passes over its rules' entries, as the model's form computes them.
//
// Under the product with every value and slope finite, the first pass walks
// the rules as the plan lays them out: a rule with an entry of value and
// slope 0 adds nothing, and neither do the rules after it that share its
// entries up to that one, which a scan of the shared counts passes over.
// The rules kept are then summed with the sums side by side in vectors, a
// sum a lane. The numbers are the model's form's, bit for bit: the same
// products and sums, in the same order, whatever the vectors' width.
#include "evaluation_plan.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#elif defined(_MSC_VER)
#pragma fp_contract(off)
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "../model/constants.h"
#include "../model/shapes.h"
#include "evaluation_plan_parts.h"
#include "inference.h"
#include "one_pass_form.h"

// The product's pass in AVX2 vectors beside the baseline's, for processors
// that run them (as the batch kernels are).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define TSK_PLAN_WIDE_KERNELS 1
#define TSK_TARGET_AVX2 __attribute__((target("avx2")))
#endif

#define TSK_INLINE inline __attribute__((always_inline))

namespace {

// A rule's factors read from the plan's tables at its entries.
struct TableFactors {
  const shapes::ValueSlope* table;
  const std::uint32_t* at;    // the rule's n entries
  const std::uint32_t* nomf;  // each input's first entry, NOMF's
  const double* a;
  // Whether the rule adds nothing (one_pass::adds_nothing_from_factors),
  // found from the table.
  bool nothing;
  double value(int k) const { return table[at[k]].value; }
  double slope(int k) const { return table[at[k]].slope; }
  bool is_tested(int k) const { return at[k] != nomf[k]; }
  bool adds_nothing(int) const { return nothing; }
};

// The product's passes keep their sums in vectors of W lanes, one sum a
// lane, so that a rule's additions to the sums go side by side: each lane
// computes what the scalar form computes, in the same order, so the numbers
// do not depend on W. W = 1 is the scalar form. Vectors are passed by
// reference only, and every function is inlined into the entry points of
// each instruction set, so that no wide vector crosses a call.
template <int W>
struct Lanes {
  typedef double V __attribute__((vector_size(W * sizeof(double))));
  typedef std::int64_t Mask __attribute__((vector_size(W * sizeof(double))));
  static TSK_INLINE void load(V& v, const double* p) { std::memcpy(&v, p, sizeof v); }
  // Every lane x (x - 0 is x, -0 and NaN included).
  static TSK_INLINE void broadcast(V& v, double x) { v = x - V{}; }
  // v * factor, and 0 where v is 0 (whatever factor is).
  static TSK_INLINE void scale(V& v, const V& factor) {
    const Mask nonzero = v != V{};
    const V product = v * factor;
    v = reinterpret_cast<V>(reinterpret_cast<Mask>(product) & nonzero);
  }
};

template <>
struct Lanes<1> {
  using V = double;
  static TSK_INLINE void load(V& v, const double* p) { v = *p; }
  static TSK_INLINE void broadcast(V& v, double x) { v = x; }
  static TSK_INLINE void scale(V& v, const V& factor) { v = v == 0.0 ? 0.0 : v * factor; }
};

// Adds term to the compensated sum (sum, carry), lane by lane: the two-sum
// of one_pass::CompensatedSums.
template <typename V>
TSK_INLINE void add_compensated(V& sum, V& carry, const V& term) {
  const V t = sum + term;
  const V z = t - sum;
  carry += (sum - (t - z)) + (term - z);
  sum = t;
}

// The lanes of count vectors at v into out, each vector copied by value
// first, so that the sums' own vectors never have their address taken and
// stay in registers.
template <typename V>
TSK_INLINE void spill(const V* v, int count, double* out) {
  for (int i = 0; i < count; ++i) {
    const V copy = v[i];
    std::memcpy(out + i * (sizeof copy / sizeof(double)), &copy, sizeof copy);
  }
}

constexpr int rounded_up(int count, int width) { return (count + width - 1) / width * width; }

// Where one output's product pass keeps a rule's products and the sums:
// for N inputs fixed at compile time in arrays of its own, which the
// compiler keeps apart from the tables; for N = 0 (n at run time) in a
// vector. The sums of the coefficients weighted by the degrees (lane c:
// coefficient c, lane 0 unused) take Aw doubles, the sums T and each rule's
// row of slopes Tw, whole vectors of W lanes.
template <int N, int W>
struct ProductRoom {
  using V = typename Lanes<W>::V;
  static constexpr int Aw = rounded_up(N + 1, W), Tw = rounded_up(N, W);
  explicit ProductRoom(int) {}
  double before[N + 1], after[N + 1];  // products of the values before and after each input
  V sum[Aw / W], carry[Aw / W], t_sum[Tw / W], t_carry[Tw / W];
  double out[2 * Aw + 2 * Tw];  // the lanes of the sums at the end
};

template <>
struct ProductRoom<0, 1> {
  explicit ProductRoom(int n)
      : Aw(n + 1), Tw(n), room(2 * (n + 1) + 2 * (Aw + Tw) + 2 * (Aw + Tw)) {
    before = room.data();
    after = before + n + 1;
    sum = after + n + 1;
    carry = sum + Aw;
    t_sum = carry + Aw;
    t_carry = t_sum + Tw;
    out = t_carry + Tw;
  }
  int Aw, Tw;
  std::vector<double> room;
  double *before, *after, *sum, *carry, *t_sum, *t_carry, *out;
};

// One output's rules under the product, every value and slope finite:
// rule j's n entries at index[j * n] of table, its coefficients at
// coefficients[j * (n + 1)] (which may be read up to 7 doubles past the
// last rule's), shared[j] its leading entries equal to rule j - 1's (0 for
// j = 0); zero[e] whether entry e has value and slope 0.
struct ProductRules {
  std::size_t count;
  const std::uint32_t* index;
  const std::uint8_t* shared;
  const double* coefficients;
  const shapes::ValueSlope* table;
  const unsigned char* zero;
};

// What the first pass keeps of each rule that adds something, with room
// for every rule of an output: its slopes (a row of as many doubles as the
// pass's vectors hold n), degree, consequent at the point and place.
struct KeptRules {
  KeptRules(std::size_t rules, int row)
      : room(new double[rules * (row + 2)]),
        rule(new std::size_t[rules]),
        d(room.get()),
        w(d + rules * row),
        y(w + rules) {}
  std::unique_ptr<double[]> room;
  std::unique_ptr<std::size_t[]> rule;
  double *d, *w, *y;
};

// The derivatives e[v] of the output, as one_pass::OutputPass::derivatives
// gives them (false, with e all 0, when no rule fires): n inputs, or N when
// N is not 0.
template <int N, int W>
TSK_INLINE bool product_derivatives(const ProductRules& rules, int n_at_run_time, const double* z,
                                    KeptRules& kept_rules, double* e) {
  using L = Lanes<W>;
  using V = typename L::V;
  const int n = N > 0 ? N : n_at_run_time;
  ProductRoom<N, W> r(n);
  const int Aw = r.Aw, Tw = r.Tw;
  r.before[0] = 1.0;
  r.after[n] = 1.0;
  for (int i = 0; i < Aw / W; ++i) {
    L::broadcast(r.sum[i], 0.0);
    L::broadcast(r.carry[i], 0.0);
  }
  double s_sum = 0.0, s_carry = 0.0, y_sum = 0.0, y_carry = 0.0;  // S and Y
  std::size_t kept = 0;
  for (std::size_t j = 0; j < rules.count;) {
    const std::uint32_t* at = &rules.index[j * n];
    const int shared = rules.shared[j];
    // Entries before shared[j] have value or slope other than 0: the rule
    // before, which has them too, was computed or had its first such entry
    // later.
    int dead = -1;
    for (int k = shared; k < n; ++k)
      if (rules.zero[at[k]]) {
        dead = k;
        break;
      }
    if (dead >= 0) {
      for (++j; j < rules.count && rules.shared[j] > dead;) ++j;
      continue;
    }
    const shapes::ValueSlope* const table = rules.table;
    for (int k = 0; k < n; ++k) r.before[k + 1] = r.before[k] * table[at[k]].value;
    for (int k = n - 1; k >= 0; --k) r.after[k] = table[at[k]].value * r.after[k + 1];
    double* dj = &kept_rules.d[kept * Tw];
    for (int k = 0; k < n; ++k) dj[k] = table[at[k]].slope * r.before[k] * r.after[k + 1];
    for (int k = n; k < Tw; ++k) dj[k] = 0.0;
    const double* a = &rules.coefficients[j * (n + 1)];
    double yj = 0.0;
    for (int c = 0; c <= n; ++c) yj += a[c] * z[c];
    kept_rules.w[kept] = r.before[n];
    kept_rules.y[kept] = yj;
    kept_rules.rule[kept++] = j;
    ++j;
  }
  // S, Y and the coefficients' sums over the rules kept that fire, in
  // their order.
  for (std::size_t k = 0; k < kept; ++k) {
    const double w = kept_rules.w[k];
    if (w == 0.0) continue;
    const double* a = &rules.coefficients[kept_rules.rule[k] * (n + 1)];
    V weight;
    L::broadcast(weight, w);
    for (int i = 0; i < Aw / W; ++i) {
      V term;
      L::load(term, &a[i * W]);
      L::scale(term, weight);
      add_compensated(r.sum[i], r.carry[i], term);
    }
    add_compensated(s_sum, s_carry, w);
    add_compensated(y_sum, y_carry, w * kept_rules.y[k]);
  }
  const double s = one_pass::compensated_value(s_sum, s_carry);
  if (s == 0.0) {
    for (int v = 0; v < n; ++v) e[v] = 0.0;
    return false;
  }
  const double mean_y = one_pass::compensated_value(y_sum, y_carry) / s;
  // The second pass: T[v] = sum of dw_j/dv (y_j - Y/S).
  for (int i = 0; i < Tw / W; ++i) {
    L::broadcast(r.t_sum[i], 0.0);
    L::broadcast(r.t_carry[i], 0.0);
  }
  for (std::size_t j = 0; j < kept; ++j) {
    V spread;
    L::broadcast(spread, kept_rules.y[j] - mean_y);
    const double* dj = &kept_rules.d[j * Tw];
    for (int i = 0; i < Tw / W; ++i) {
      V term;
      L::load(term, &dj[i * W]);
      L::scale(term, spread);
      add_compensated(r.t_sum[i], r.t_carry[i], term);
    }
  }
  double* const sums = r.out;
  double* const carries = sums + Aw;
  double* const t_sums = carries + Aw;
  double* const t_carries = t_sums + Tw;
  spill(r.sum, Aw / W, sums);
  spill(r.carry, Aw / W, carries);
  spill(r.t_sum, Tw / W, t_sums);
  spill(r.t_carry, Tw / W, t_carries);
  for (int v = 0; v < n; ++v)
    e[v] = one_pass::compensated_value(sums[v + 1], carries[v + 1]) / s +
           one_pass::compensated_value(t_sums[v], t_carries[v]) / s;
  return true;
}

using ProductKernel = bool (*)(const ProductRules&, int, const double*, KeptRules&, double*);

template <int N>
bool product_baseline(const ProductRules& rules, int n, const double* z, KeptRules& kept,
                      double* e) {
  constexpr int kWidth = N == 0 ? 1 : 2;
  return product_derivatives<N, kWidth>(rules, n, z, kept, e);
}

#ifdef TSK_PLAN_WIDE_KERNELS
template <int N>
TSK_TARGET_AVX2 bool product_avx2(const ProductRules& rules, int n, const double* z,
                                  KeptRules& kept, double* e) {
  return product_derivatives<N, 4>(rules, n, z, kept, e);
}

#endif

// The product's pass for n inputs in the vectors of kernel (a kernel that
// runs here), with n fixed at compile time for up to 8 inputs and the
// scalar form beyond; and the lanes of its vectors.
struct ProductPass {
  ProductKernel kernel;
  int width;
};

ProductPass product_pass(int n, EvaluationPlan::Kernel kernel) {
  static constexpr ProductKernel baseline[] = {
      product_baseline<0>, product_baseline<1>, product_baseline<2>,
      product_baseline<3>, product_baseline<4>, product_baseline<5>,
      product_baseline<6>, product_baseline<7>, product_baseline<8>};
  constexpr int kFixed = sizeof baseline / sizeof baseline[0];
  if (n <= 0 || n >= kFixed) return {baseline[0], 1};
#ifdef TSK_PLAN_WIDE_KERNELS
  static constexpr ProductKernel avx2[] = {product_baseline<0>, product_avx2<1>, product_avx2<2>,
                                           product_avx2<3>,     product_avx2<4>, product_avx2<5>,
                                           product_avx2<6>,     product_avx2<7>, product_avx2<8>};
  // AVX-512F's wider vectors gain nothing on the few sums of a model.
  if (kernel != EvaluationPlan::Kernel::Baseline) return {avx2[n], 4};
#endif
  (void)kernel;
  return {baseline[n], 2};
}

}  // namespace

int EvaluationPlan::linearize(const double* x, const double* u, double** A, double** B,
                              double* y0) const {
  return linearize(x, u, A, B, y0, Kernel::Widest);
}

int EvaluationPlan::linearize(const double* x, const double* u, double** A, double** B, double* y0,
                              Kernel kernel) const {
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
  std::vector<shapes::ValueSlope> table(count);
  for (int k = 0; k < n; ++k) {
    const std::uint32_t first = function_begin[k], last = function_begin[k + 1];
    table[first] = {1.0, 0.0};
    for (std::uint32_t e = first + 1; e < last; ++e)
      table[e] = shapes::value_and_derivative(static_cast<TYPE_MF>(function_type[e]),
                                              &function_params[e * kMaxParams], z[k + 1]);
  }

  std::vector<unsigned char> zero(count);
  bool finite = true;
  for (std::size_t e = 0; e < count; ++e) {
    finite = finite && std::isfinite(table[e].value) && std::isfinite(table[e].slope);
    zero[e] = table[e].value == 0.0 && table[e].slope == 0.0;
  }

  int flag = 1;
  std::vector<double> e(n);
  const bool by_product = finite && conjunction_ == tskfuzzy::Conjunction::Product;
  std::size_t most_rules = 0;
  for (int i = 0; i < m && by_product; ++i)
    most_rules = std::max(most_rules, rule_begin[i + 1] - rule_begin[i]);
  const ProductPass product = product_pass(n, plan_parts::usable(kernel));
  KeptRules kept(most_rules, rounded_up(n, product.width));
  std::unique_ptr<one_pass::OutputPass> pass;
  if (!by_product) pass.reset(new one_pass::OutputPass(n));
  for (int i = 0; i < m; ++i) {
    const std::size_t begin = rule_begin[i];
    if (by_product) {
      const ProductRules rules{rule_begin[i + 1] - begin,      &index[begin * n], &shared[begin],
                               &coefficients[begin * (n + 1)], table.data(),      zero.data()};
      product.kernel(rules, n, z.data(), kept, e.data());
    } else {
      // The least, or a value or slope not finite: each rule's factors
      // looked at on their own.
      pass->derivatives(
          rule_begin[i + 1] - begin, z.data(), conjunction_,
          [&](std::size_t r) {
            const std::size_t j = begin + r;
            TableFactors rule{table.data(), &index[j * n], function_begin.data(),
                              &coefficients[j * (n + 1)], false};
            rule.nothing = conjunction_ == tskfuzzy::Conjunction::Product &&
                           one_pass::adds_nothing_from_factors(rule, n);
            return rule;
          },
          e.data());
    }
    for (int v = 0; v < n; ++v)
      if (flag == 1 && inference::is_too_large(e[v])) flag = 0;
    for (int l = 0; l < q; ++l) B[i][l] = e[m + l];
    for (int t = 0; t < m; ++t) A[i][t] = e[t];
  }
  if (y0 != nullptr && evaluate(z.data() + 1, y0) != 1) flag = 0;
  return flag;
}
