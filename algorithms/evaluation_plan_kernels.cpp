// The evaluation plan's kernels: one point at a time, and passes of points
// side by side in the lanes of vectors, for each instruction set.
//
// Exactness: every point goes through the same operations, in the same
// order, as Evaluate: the degree is 1.0 times each function value in input
// order (NOMF is a table entry of 1.0, and multiplying by 1.0 changes no
// value), each output's weight and position sums add the rules in rule
// order, and the sums are combined as Evaluate combines them. The batch
// kernels run several points side by side in the lanes of vectors, one lane
// per point, with no operation across lanes, so a point's result does not
// depend on its neighbours, its lane, the kernel's width or the number of
// threads. Multiplies and adds are never contracted into fused ones, also
// in the kernels built for wider instruction sets (AVX-512F has FMA): the
// pragmas below say so to every compiler that builds this file, MEX builds
// made with mkoctfile or mex included, beside the flag CMakeLists gives.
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

#include "../model/constants.h"
#include "../model/shapes.h"
#include "evaluation_plan_parts.h"
#include "inference.h"

// Kernels for AVX2 and AVX-512F beside the baseline one, chosen when the
// processor runs them (GCC and clang function targets; not on Windows, whose
// 64-bit ABI GCC cannot keep wide vectors aligned on).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define TSK_PLAN_WIDE_KERNELS 1
#define TSK_TARGET_AVX2 __attribute__((target("avx2")))
#define TSK_TARGET_AVX512 __attribute__((target("avx512f")))
#include <immintrin.h>
#endif

#ifdef TSK_HAVE_SLEEF
#include <emmintrin.h>
#include <sleef.h>
#if defined(TSK_PLAN_WIDE_KERNELS) && !defined(__AVX512F__)
// sleef.h declares its wider functions only to code built for them.
extern "C" TSK_TARGET_AVX2 __m256d Sleef_expd4_u10avx2(__m256d);
extern "C" TSK_TARGET_AVX512 __m512d Sleef_expd8_u10avx512f(__m512d);
#endif
#endif

#define TSK_INLINE inline __attribute__((always_inline))

namespace {

using inference::is_too_large;
using inference::weighted_average;

double shape_value(int type, double const* p, double x) {
  return shapes::value(static_cast<TYPE_MF>(type), p, x);
}

using plan_parts::kMaxLanes;
using plan_parts::kRuleBlock;
using plan_parts::PassMemory;
using plan_parts::PlanView;
using plan_parts::RowsKernel;

// exp in place over count values (a whole number of the function's vectors).
using VectorExp = void (*)(double* v, int count);

#ifdef TSK_HAVE_SLEEF
void exp_sse2(double* v, int count) {
  for (int l = 0; l < count; l += 2) _mm_storeu_pd(v + l, Sleef_expd2_u10(_mm_loadu_pd(v + l)));
}
constexpr VectorExp kExpSse2 = exp_sse2;
#ifdef TSK_PLAN_WIDE_KERNELS
TSK_TARGET_AVX2 void exp_avx2(double* v, int count) {
  for (int l = 0; l < count; l += 4)
    _mm256_storeu_pd(v + l, Sleef_expd4_u10avx2(_mm256_loadu_pd(v + l)));
}
TSK_TARGET_AVX512 void exp_avx512(double* v, int count) {
  for (int l = 0; l < count; l += 8)
    _mm512_storeu_pd(v + l, Sleef_expd8_u10avx512f(_mm512_loadu_pd(v + l)));
}
constexpr VectorExp kExpAvx2 = exp_avx2;
constexpr VectorExp kExpAvx512 = exp_avx512;
#endif
#else
// Without SLEEF the fast mode computes exactly.
constexpr VectorExp kExpSse2 = nullptr;
#ifdef TSK_PLAN_WIDE_KERNELS
constexpr VectorExp kExpAvx2 = nullptr;
constexpr VectorExp kExpAvx512 = nullptr;
#endif
#endif

// A pass of Vectors vectors of Width doubles: kLanes points side by side.
// Every function is inlined into the entry points below, which compile it
// for their instruction sets.
// c = a * b + c over the lanes, fused into one rounding where Fused says
// the kernel runs FMA (only the fast form asks for it). Always inlined into
// the kernel of its instruction set, so that the wide vectors the builtins
// return never cross a call (GCC's -Wpsabi says they would change its ABI).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
template <bool Fused, typename V>
TSK_INLINE void multiply_add(V const& a, V const& b, V& c) {
#if defined(TSK_PLAN_WIDE_KERNELS) && !defined(__clang__)
  if constexpr (Fused && sizeof(V) == 32) {
    c = __builtin_ia32_vfmaddpd256(a, b, c);
    return;
  }
  if constexpr (Fused && sizeof(V) == 64) {
    c = __builtin_ia32_vfmaddpd512_mask(a, b, c, static_cast<__mmask8>(-1),
                                        _MM_FROUND_CUR_DIRECTION);
    return;
  }
#endif
  c = a * b + c;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <int Width, int Vectors, bool Fused = false>
struct Lanes {
  typedef double V __attribute__((vector_size(Width * sizeof(double))));
  static constexpr int kVectors = Vectors;
  static constexpr int kLanes = Width * kVectors;
  static_assert(kLanes <= kMaxLanes, "passes must fit the work memory");

  // Function values of the pass: entry e of lane l at values[e * kLanes + l].
  // column(l, k) is input k of lane l.
  template <typename Column>
  static TSK_INLINE void function_values(PlanView const& plan, VectorExp fast_exp, Column column,
                                         double* values) {
    for (int k = 0; k < plan.n; ++k) {
      std::uint32_t const first = plan.function_begin[k], last = plan.function_begin[k + 1];
      for (int l = 0; l < kLanes; ++l) values[first * kLanes + l] = 1.0;
      for (std::uint32_t e = first + 1; e < last; ++e) {
        int const type = plan.function_type[e];
        double const* p = &plan.function_params[e * EvaluationPlan::kMaxParams];
        double* out = &values[e * kLanes];
        if (fast_exp != nullptr && type == GAUSSMF) {
          // exp(-u*u), u = (x - c)/s, over the lanes at once.
          for (int l = 0; l < kLanes; ++l) {
            double const u = (column(l, k) - p[0]) / p[1];
            out[l] = -u * u;
          }
          fast_exp(out, kLanes);
          continue;
        }
        for (int l = 0; l < kLanes; ++l) out[l] = shape_value(type, p, column(l, k));
      }
    }
  }

  // The degrees of count rules from rule b (of an output whose rules end
  // before last) into degrees, kVectors vectors a rule.
  static TSK_INLINE void block_degrees(PlanView const& plan, std::size_t b, int count,
                                       std::size_t last, double const* values, double* degrees,
                                       double* products) {
    int const n = plan.n;
    std::uint32_t const* index = plan.index + b * n;
    for (int r = 0; r < count; ++r, index += n) {
      std::size_t const j = b + r;
      int const c = plan.shared[j];
      int const keep = j + 1 < last ? plan.shared[j + 1] : 0;
      V w[kVectors];
      if (c == 0) {
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) w[i] = V{} + 1.0;
      } else {
        V const* from = reinterpret_cast<V const*>(products + c * kLanes);
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) w[i] = from[i];
      }
      for (int k = c; k < n; ++k) {
        V const* v = reinterpret_cast<V const*>(values + index[k] * kLanes);
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) w[i] *= v[i];
        if (k < keep) {
          V* to = reinterpret_cast<V*>(products + (k + 1) * kLanes);
#pragma GCC unroll 4
          for (int i = 0; i < kVectors; ++i) to[i] = w[i];
        }
      }
      V* out = reinterpret_cast<V*>(degrees) + r * kVectors;
#pragma GCC unroll 4
      for (int i = 0; i < kVectors; ++i) out[i] = w[i];
    }
  }

  // Weight and position sums of output o over its rules: sums[p * kLanes + l]
  // for position p, weight[l]. A block of rules at a time: first their
  // degrees, then each sum over the block, held in registers. A rule that
  // shares its first c entries with the rule before it starts from that
  // rule's product of those c factors, the same value in the same order, kept
  // at level c of products by the rule that computed it when the next rule
  // takes it over.
  static TSK_INLINE void output_sums(PlanView const& plan, int o, double const* values,
                                     double* sums, double* weight, double* degrees,
                                     double* products) {
    int const n = plan.n;
    V* s = reinterpret_cast<V*>(sums);
    V* wsum = reinterpret_cast<V*>(weight);
    V const* d = reinterpret_cast<V const*>(degrees);
    for (int i = 0; i < (n + 1) * kVectors; ++i) s[i] = V{} + 0.0;
    for (int i = 0; i < kVectors; ++i) wsum[i] = V{} + 0.0;
    std::size_t const first = plan.rule_begin[o], last = plan.rule_begin[o + 1];
    for (std::size_t b = first; b < last; b += kRuleBlock) {
      int const count = static_cast<int>(std::min<std::size_t>(kRuleBlock, last - b));
      block_degrees(plan, b, count, last, values, degrees, products);
      {
        V acc[kVectors];
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) acc[i] = wsum[i];
        for (int r = 0; r < count; ++r)
#pragma GCC unroll 4
          for (int i = 0; i < kVectors; ++i) acc[i] += d[r * kVectors + i];
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) wsum[i] = acc[i];
      }
      double const* a = plan.coefficients + b * (n + 1);
      for (int p = 0; p <= n; ++p) {
        V acc[kVectors];
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) acc[i] = s[p * kVectors + i];
        for (int r = 0; r < count; ++r) {
          double const c = a[r * (n + 1) + p];
#pragma GCC unroll 4
          for (int i = 0; i < kVectors; ++i) acc[i] += c * d[r * kVectors + i];
        }
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) s[p * kVectors + i] = acc[i];
      }
    }
  }

  // Output o in the fast form: each rule's consequent at the lanes' inputs
  // first, z = a0 + sum of a_k x_k (input k of lane l at xt[k * kLanes + l]),
  // then num += w z and weight += w, the rules in order.
  static TSK_INLINE void output_fast(PlanView const& plan, int o, double const* values,
                                     double const* xt, double* num, double* weight, double* degrees,
                                     double* products) {
    int const n = plan.n;
    V const* xv = reinterpret_cast<V const*>(xt);
    V const* d = reinterpret_cast<V const*>(degrees);
    V nsum[kVectors], wsum[kVectors];
#pragma GCC unroll 4
    for (int i = 0; i < kVectors; ++i) nsum[i] = wsum[i] = V{} + 0.0;
    std::size_t const first = plan.rule_begin[o], last = plan.rule_begin[o + 1];
    for (std::size_t b = first; b < last; b += kRuleBlock) {
      int const count = static_cast<int>(std::min<std::size_t>(kRuleBlock, last - b));
      block_degrees(plan, b, count, last, values, degrees, products);
      double const* a = plan.coefficients + b * (n + 1);
      for (int r = 0; r < count; ++r, a += n + 1) {
        V z[kVectors];
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) z[i] = V{} + a[0];
        for (int k = 0; k < n; ++k) {
          V const c = V{} + a[k + 1];
#pragma GCC unroll 4
          for (int i = 0; i < kVectors; ++i) multiply_add<Fused>(c, xv[k * kVectors + i], z[i]);
        }
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i) {
          V const w = d[r * kVectors + i];
          multiply_add<Fused>(w, z[i], nsum[i]);
          wsum[i] += w;
        }
      }
    }
    V* to_num = reinterpret_cast<V*>(num);
    V* to_weight = reinterpret_cast<V*>(weight);
#pragma GCC unroll 4
    for (int i = 0; i < kVectors; ++i) {
      to_num[i] = nsum[i];
      to_weight[i] = wsum[i];
    }
  }

  // One pass of the single-model form over the count (1 to kLanes) rows of x
  // (rows of n), writing rows of m into y and each row's flag into flags.
  // Lanes past count repeat the last row and are not written.
  static TSK_INLINE void single(PlanView const& plan, VectorExp fast_exp, bool fast_form,
                                double const* x, double* y, int* flags, int count, PassMemory& s) {
    int const n = plan.n, m = plan.m;
    auto input = [x, n, count](int l, int k) { return x[std::min(l, count - 1) * n + k]; };
    function_values(plan, fast_exp, input, s.values);
    for (int l = 0; l < count; ++l) flags[l] = 1;
    if (fast_form) {
      // The inputs by lanes in the sums' room, the numerators after them.
      double* xt = s.sums;
      double* num = s.sums + n * kLanes;
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < kLanes; ++l) xt[k * kLanes + l] = input(l, k);
      for (int o = 0; o < m; ++o) {
        output_fast(plan, o, s.values, xt, num, s.weight, s.degrees, s.products);
        for (int l = 0; l < count; ++l) {
          double const out = weighted_average(num[l], s.weight[l]);
          y[l * m + o] = out;
          if (flags[l] == 1 && is_too_large(out)) flags[l] = -1;
        }
      }
      return;
    }
    for (int o = 0; o < m; ++o) {
      output_sums(plan, o, s.values, s.sums, s.weight, s.degrees, s.products);
      for (int l = 0; l < count; ++l) {
        double const* row = x + l * n;
        // The regressor is 1 then the state values; the external terms follow.
        double num = 0.0;
        num += s.sums[l] * 1.0;
        for (int p = 1; p <= n; ++p) num += s.sums[p * kLanes + l] * row[p - 1];
        double const out = weighted_average(num, s.weight[l]);
        y[l * m + o] = out;
        if (flags[l] == 1 && is_too_large(out)) flags[l] = -1;
      }
    }
  }

  // One pass of the two-model form: plan fed by feeder, x rows of m state values.
  static TSK_INLINE void fed(PlanView const& plan, PlanView const& feeder, VectorExp fast_exp,
                             double const* x, double* y, int* flags, int count, PassMemory& s) {
    int const m = plan.m, q = feeder.m;
    auto state = [x, m, count](int l, int k) { return x[std::min(l, count - 1) * m + k]; };
    // The feeder at the state values: F[(p * q + k) * kLanes + l] and its outputs g.
    function_values(feeder, fast_exp, state, s.feeder_values);
    double* F = s.F;
    double* g = s.g;
    double* feeder_weight = s.feeder_sums + (m + 1) * kLanes;
    for (int k = 0; k < q; ++k) {
      output_sums(feeder, k, s.feeder_values, s.feeder_sums, feeder_weight, s.degrees, s.products);
      for (int l = 0; l < kLanes; ++l) {
        double const* z = x + std::min(l, count - 1) * m;  // z_0 = 1, then z_p = z[p - 1]
        double out = 0.0;
        for (int p = 0; p <= m; ++p) {
          double const f = weighted_average(s.feeder_sums[p * kLanes + l], feeder_weight[l]);
          F[(p * q + k) * kLanes + l] = f;
          out += (p == 0 ? 1.0 : z[p - 1]) * f;
        }
        g[k * kLanes + l] = out;
      }
    }
    // This plan at the state values followed by the feeder's outputs.
    function_values(
        plan, fast_exp,
        [state, m, g](int l, int k) { return k < m ? state(l, k) : g[(k - m) * kLanes + l]; },
        s.values);
    for (int l = 0; l < count; ++l) flags[l] = 1;
    for (int i = 0; i < m; ++i) {
      output_sums(plan, i, s.values, s.sums, s.weight, s.degrees, s.products);
      for (int l = 0; l < count; ++l) {
        double const* z = x + l * m;
        double total = 0.0;
        for (int p = 0; p <= m; ++p) {
          double fed_sum = 0.0;
          for (int k = 0; k < q; ++k)
            fed_sum += s.sums[(m + 1 + k) * kLanes + l] * F[(p * q + k) * kLanes + l];
          total += (s.sums[p * kLanes + l] + fed_sum) * (p == 0 ? 1.0 : z[p - 1]);
        }
        double const out = weighted_average(total, s.weight[l]);
        y[l * m + i] = out;
        if (flags[l] == 1 && is_too_large(out)) flags[l] = -1;
      }
    }
  }

  static TSK_INLINE void pass(PlanView const& plan, PlanView const* feeder, VectorExp fast_exp,
                              bool fast_form, double const* x, double* y, int* flags, int count,
                              PassMemory& s) {
    if (feeder != nullptr)
      fed(plan, *feeder, fast_exp, x, y, flags, count, s);
    else
      single(plan, fast_exp, fast_form, x, y, flags, count, s);
  }
};

// Rows first to last - 1 of a batch in passes of four vectors of Width
// doubles; the last, short pass takes only the vectors its rows fill.
template <int Width, bool Fused = false>
TSK_INLINE void rows(PlanView const& plan, PlanView const* feeder, VectorExp fast_exp,
                     bool fast_form, double const* x, double* y, int* flags, std::size_t first,
                     std::size_t last, PassMemory& s) {
  constexpr int kLanes = Lanes<Width, 4, Fused>::kLanes;
  static_assert(kMaxLanes % kLanes == 0, "passes must tile the widest pass");
  int const in = feeder != nullptr ? plan.m : plan.n, out = plan.m;
  std::size_t r = first;
  for (; r + kLanes <= last; r += kLanes)
    Lanes<Width, 4, Fused>::pass(plan, feeder, fast_exp, fast_form, x + r * in, y + r * out,
                                 flags + r, kLanes, s);
  if (r == last) return;
  int const count = static_cast<int>(last - r);
  x += r * in, y += r * out, flags += r;
  switch ((count + Width - 1) / Width) {
    case 1:
      Lanes<Width, 1, Fused>::pass(plan, feeder, fast_exp, fast_form, x, y, flags, count, s);
      break;
    case 2:
      Lanes<Width, 2, Fused>::pass(plan, feeder, fast_exp, fast_form, x, y, flags, count, s);
      break;
    case 3:
      Lanes<Width, 3, Fused>::pass(plan, feeder, fast_exp, fast_form, x, y, flags, count, s);
      break;
    default:
      Lanes<Width, 4, Fused>::pass(plan, feeder, fast_exp, fast_form, x, y, flags, count, s);
      break;
  }
}

// The entry points, one per instruction set, each with its exp for the
// fast mode; the fast form goes with the fast exp (without SLEEF, the fast
// mode computes exactly).
bool has_exp(VectorExp exp) { return exp != nullptr; }

void rows_baseline(PlanView const& plan, PlanView const* feeder, bool fast, double const* x,
                   double* y, int* flags, std::size_t first, std::size_t last, PassMemory& s) {
  rows<2>(plan, feeder, fast ? kExpSse2 : nullptr, fast && has_exp(kExpSse2), x, y, flags, first,
          last, s);
}

#ifdef TSK_PLAN_WIDE_KERNELS
TSK_TARGET_AVX2 void rows_avx2(PlanView const& plan, PlanView const* feeder, bool fast,
                               double const* x, double* y, int* flags, std::size_t first,
                               std::size_t last, PassMemory& s) {
  rows<4>(plan, feeder, fast ? kExpAvx2 : nullptr, fast && has_exp(kExpAvx2), x, y, flags, first,
          last, s);
}

// The AVX2 kernel with FMA, for the fast mode where the processor has it.
__attribute__((target("avx2,fma"))) void rows_avx2_fma(PlanView const& plan, PlanView const* feeder,
                                                       bool fast, double const* x, double* y,
                                                       int* flags, std::size_t first,
                                                       std::size_t last, PassMemory& s) {
  rows<4, true>(plan, feeder, fast ? kExpAvx2 : nullptr, fast && has_exp(kExpAvx2), x, y, flags,
                first, last, s);
}

TSK_TARGET_AVX512 void rows_avx512(PlanView const& plan, PlanView const* feeder, bool fast,
                                   double const* x, double* y, int* flags, std::size_t first,
                                   std::size_t last, PassMemory& s) {
  rows<8, true>(plan, feeder, fast ? kExpAvx512 : nullptr, fast && has_exp(kExpAvx512), x, y, flags,
                first, last, s);
}
#endif

}  // namespace

namespace plan_parts {

using Kernel = EvaluationPlan::Kernel;

Kernel widest() {
#ifdef TSK_PLAN_WIDE_KERNELS
  static Kernel const kernel = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return Kernel::Avx512;
    if (__builtin_cpu_supports("avx2")) return Kernel::Avx2;
    return Kernel::Baseline;
  }();
  return kernel;
#else
  return Kernel::Baseline;
#endif
}

Kernel usable(Kernel asked) {
  Kernel const best = widest();
  if (asked == Kernel::Widest) return best;
  return static_cast<int>(asked) < static_cast<int>(best) ? asked : best;
}

RowsKernel rows_of(Kernel kernel, bool fast) {
#ifdef TSK_PLAN_WIDE_KERNELS
  if (kernel == Kernel::Avx512) return rows_avx512;
  if (kernel == Kernel::Avx2) {
    static bool const fma = [] {
      __builtin_cpu_init();
      return __builtin_cpu_supports("fma") != 0;
    }();
    return fast && fma ? rows_avx2_fma : rows_avx2;
  }
#endif
  (void)kernel;
  (void)fast;
  return rows_baseline;
}

}  // namespace plan_parts

PlanView PlanKernels::view(Plan const& plan) {
  PlanView v;
  v.n = plan.n;
  v.m = plan.m;
  v.function_begin = plan.function_begin.data();
  v.function_type = plan.function_type.data();
  v.function_params = plan.function_params.data();
  v.rule_begin = plan.rule_begin.data();
  v.index = plan.index.data();
  v.coefficients = plan.coefficients.data();
  v.shared = plan.shared.data();
  v.entries = plan.entries();
  v.minimum = plan.conjunction_ == tskfuzzy::Conjunction::Minimum;
  return v;
}

namespace {

// One point of a plan under Minimum, as evaluate_system computes it: each
// rule's degree the least of its values from 1.0 in input order (the NOMF
// entry of 1.0 leaves it as it is), NaN taken at once; values and sums are
// work memory of entries and n + 1 doubles.
int minimum_point(PlanView const& plan, double const* x, double* y, double* values, double* sums) {
  int const n = plan.n, m = plan.m;
  for (int k = 0; k < n; ++k) {
    std::uint32_t const first = plan.function_begin[k], last = plan.function_begin[k + 1];
    values[first] = 1.0;
    for (std::uint32_t e = first + 1; e < last; ++e)
      values[e] = shape_value(plan.function_type[e],
                              &plan.function_params[e * EvaluationPlan::kMaxParams], x[k]);
  }
  int flag = 1;
  for (int o = 0; o < m; ++o) {
    for (int p = 0; p <= n; ++p) sums[p] = 0.0;
    double weight = 0.0;
    std::size_t const first = plan.rule_begin[o], last = plan.rule_begin[o + 1];
    std::uint32_t const* index = plan.index + first * n;
    double const* a = plan.coefficients + first * (n + 1);
    for (std::size_t j = first; j < last; ++j, index += n, a += n + 1) {
      double w = 1.0;
      for (int k = 0; k < n; ++k) {
        double const v = values[index[k]];
        if (v < w || std::isnan(v)) w = v;
      }
      weight += w;
      for (int p = 0; p <= n; ++p) sums[p] += a[p] * w;
    }
    double num = 0.0;
    num += sums[0] * 1.0;
    for (int p = 1; p <= n; ++p) num += sums[p] * x[p - 1];
    double const out = weighted_average(num, weight);
    y[o] = out;
    if (flag == 1 && is_too_large(out)) flag = -1;
  }
  return flag;
}

// Output o's weight and position sums at one point, from the function
// values in s.values: the rules in order, each rule's degree 1.0 times its
// factors in input order. s.products[k] holds the product of the last rule's
// first k factors: a rule that shares its first c entries with the rule
// before it starts from s.products[c], the value the same multiplications
// gave, and multiplies in only the factors after them. Sums is n + 1 when
// known at compile time (the sums then stay in registers), or 0 for any n.
template <int Sums>
TSK_INLINE void point_sums(PlanView const& plan, int o, EvaluationPlan::Scratch& s,
                           double& weight) {
  int const n = Sums > 0 ? Sums - 1 : plan.n;
  int const width = Sums > 0 ? Sums : n + 1;
  constexpr int kHeld = Sums > 0 ? Sums : 1;
  double held[kHeld] = {};
  double* __restrict const sums = Sums > 0 ? held : s.sums;
  double* __restrict const products = s.products;
  double const* const values = s.values;
  if (Sums == 0)
    for (int p = 0; p < width; ++p) sums[p] = 0.0;
  std::size_t const first = plan.rule_begin[o], last = plan.rule_begin[o + 1];
  std::uint32_t const* index = plan.index + first * n;
  double const* a = plan.coefficients + first * width;
  double total = 0.0;
  for (std::size_t j = first; j < last; ++j, index += n, a += width) {
    int const c = plan.shared[j];
    double w = products[c];
    for (int k = c; k < n; ++k) {
      w *= values[index[k]];
      products[k + 1] = w;
    }
    total += w;
#pragma GCC unroll 16
    for (int p = 0; p < width; ++p) sums[p] += a[p] * w;
  }
  weight = total;
  if (Sums > 0) std::copy(held, held + width, s.sums);
}

}  // namespace

void plan_parts::rows_minimum(PlanView const& plan, PlanView const*, bool, double const* x,
                              double* y, int* flags, std::size_t first, std::size_t last,
                              PassMemory& s) {
  for (std::size_t r = first; r < last; ++r)
    flags[r] = minimum_point(plan, x + r * plan.n, y + r * plan.m, s.values, s.sums);
}

namespace {

// The function values of a plan at one point whose input k is input(k).
template <typename Input>
void point_values(PlanView const& plan, Input input, double* values) {
  for (int k = 0; k < plan.n; ++k) {
    std::uint32_t const first = plan.function_begin[k], last = plan.function_begin[k + 1];
    values[first] = 1.0;
    for (std::uint32_t e = first + 1; e < last; ++e)
      values[e] = shape_value(plan.function_type[e],
                              &plan.function_params[e * EvaluationPlan::kMaxParams], input(k));
  }
}

// Output o's sums into s.sums and its weight, by the point_sums of the
// plan's number of inputs: with few, the sums stay in registers.
double output_point_sums(PlanView const& plan, int o, EvaluationPlan::Scratch& s) {
  double weight = 0.0;
  switch (plan.n) {
    case 1:
      point_sums<2>(plan, o, s, weight);
      break;
    case 2:
      point_sums<3>(plan, o, s, weight);
      break;
    case 3:
      point_sums<4>(plan, o, s, weight);
      break;
    case 4:
      point_sums<5>(plan, o, s, weight);
      break;
    case 5:
      point_sums<6>(plan, o, s, weight);
      break;
    case 6:
      point_sums<7>(plan, o, s, weight);
      break;
    case 7:
      point_sums<8>(plan, o, s, weight);
      break;
    case 8:
      point_sums<9>(plan, o, s, weight);
      break;
    default:
      point_sums<0>(plan, o, s, weight);
      break;
  }
  return weight;
}

}  // namespace

int PlanKernels::point(Plan const& plan, double const* x, double* y, Plan::Scratch& s) {
  if (plan.conjunction_ == tskfuzzy::Conjunction::Minimum)
    return minimum_point(view(plan), x, y, s.values, s.sums);
  PlanView const v = view(plan);
  int const n = plan.n, m = plan.m;
  point_values(
      v, [x](int k) { return x[k]; }, s.values);
  int flag = 1;
  s.products[0] = 1.0;
  for (int o = 0; o < m; ++o) {
    double const weight = output_point_sums(v, o, s);
    double const* const sums = s.sums;
    // The regressor is 1 then the state values; the external terms follow.
    double num = 0.0;
    num += sums[0] * 1.0;
    for (int p = 1; p <= n; ++p) num += sums[p] * x[p - 1];
    double const out = weighted_average(num, weight);
    y[o] = out;
    if (flag == 1 && is_too_large(out)) flag = -1;
  }
  return flag;
}

int PlanKernels::fed_point(Plan const& plan, Plan const& feeder, double const* x, double* y,
                           Plan::Scratch& s, Plan::Scratch& f) {
  PlanView const v = view(plan), w = view(feeder);
  int const m = plan.m, q = feeder.m;
  // The feeder at the state values: its consequents' weighted averages F
  // (position p, output k at F[p * q + k]) and its outputs g.
  double* const F = f.out;
  double* const g = f.out + (m + 1) * q;
  point_values(
      w, [x](int k) { return x[k]; }, f.values);
  f.products[0] = 1.0;
  for (int k = 0; k < q; ++k) {
    double const weight = output_point_sums(w, k, f);
    double out = 0.0;
    for (int p = 0; p <= m; ++p) {
      double const value = weighted_average(f.sums[p], weight);
      F[p * q + k] = value;
      out += (p == 0 ? 1.0 : x[p - 1]) * value;
    }
    g[k] = out;
  }
  // This plan at the state values followed by the feeder's outputs.
  point_values(
      v, [x, m, g](int k) { return k < m ? x[k] : g[k - m]; }, s.values);
  s.products[0] = 1.0;
  int flag = 1;
  for (int i = 0; i < m; ++i) {
    double const weight = output_point_sums(v, i, s);
    double total = 0.0;
    for (int p = 0; p <= m; ++p) {
      double fed_sum = 0.0;
      for (int k = 0; k < q; ++k) fed_sum += s.sums[m + 1 + k] * F[p * q + k];
      total += (s.sums[p] + fed_sum) * (p == 0 ? 1.0 : x[p - 1]);
    }
    double const out = weighted_average(total, weight);
    y[i] = out;
    if (flag == 1 && is_too_large(out)) flag = -1;
  }
  return flag;
}

bool EvaluationPlan::fast_exp_available() {
#ifdef TSK_HAVE_SLEEF
  return true;
#else
  return false;
#endif
}

EvaluationPlan::Kernel EvaluationPlan::widest_kernel() { return plan_parts::widest(); }

int EvaluationPlan::evaluate(double const* x, double* y) const {
  if (!ready()) return 0;
  if (m == 0) return 1;
  // The outputs go through the scratch's spare room first: y may overlap x.
  Scratch s;
  s.size(entries(), n + 1, m, n + 1);
  int const flag = PlanKernels::point(*this, x, s.out, s);
  std::copy(s.out, s.out + m, y);
  return flag;
}

int EvaluationPlan::evaluate_fed(EvaluationPlan const& feeder, double const* x, double* y) const {
  if (!ready() || !feeder.ready() || feeder.n != m || n != m + feeder.m) return 0;
  if (conjunction_ != tskfuzzy::Conjunction::Product ||
      feeder.conjunction_ != tskfuzzy::Conjunction::Product)
    return 0;
  if (m == 0) return 1;
  // As the one-point form, each model's work memory of its own; the outputs
  // go through the spare room first, as y may overlap x.
  std::size_t const q = static_cast<std::size_t>(feeder.m);
  Scratch s, f;
  s.size(entries(), n + 1, m, n + 1);
  f.size(feeder.entries(), feeder.n + 1, (m + 1) * q + q, feeder.n + 1);
  int const flag = PlanKernels::fed_point(*this, feeder, x, s.out, s, f);
  std::copy(s.out, s.out + m, y);
  return flag;
}
