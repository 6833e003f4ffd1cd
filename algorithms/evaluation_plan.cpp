// The prepared evaluation plan: building it, the per-point kernels, batches
// over lanes of points and threads.
//
// Exactness: every point goes through the same operations, in the same
// order, as Evaluate: the degree is 1.0 times each function value in input
// order (NOMF is a table entry of 1.0, and multiplying by 1.0 changes no
// value), each output's weight and position sums add the rules in rule
// order, and the sums are combined as Evaluate combines them. The batch
// kernels run several points side by side in the lanes of a vector, one
// lane per point, with no operation across lanes, so a point's result does
// not depend on its neighbours, its lane or the number of threads. This file
// is compiled without contraction of multiplies and adds (see CMakeLists).
#include "evaluation_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>

#include "../model/constants.h"
#include "../model/membership.h"
#include "../model/shapes.h"
#include "inference.h"

#ifdef TSK_HAVE_SLEEF
#include <emmintrin.h>
#include <sleef.h>
#endif

namespace {

// Points evaluated side by side in one pass of a batch.
constexpr int kLanes = 8;

// kLanes doubles, operated on element by element (GCC and clang vector
// extensions; lowered to the target's widest vectors, or to scalars). Kept in
// the scratch buffers below, which are aligned for it.
typedef double Lanes __attribute__((vector_size(kLanes * sizeof(double))));

double shape_value(int type, double const* p, double x) {
  return shapes::value(static_cast<TYPE_MF>(type), p, x);
}

using inference::is_too_large;
using inference::weighted_average;

}  // namespace

// The plan's work memory for one thread: the function values of one pass
// (entries * lanes), the position sums and, for the two-model form, the
// feeder's normalised sums and outputs. Small sizes live in the object
// itself, so that evaluating one point of an ordinary model allocates nothing.
struct EvaluationPlan::Scratch {
  double* values = nullptr;
  double* sums = nullptr;
  double* fed = nullptr;

  void size(std::size_t value_count, std::size_t sum_count, std::size_t fed_count) {
    std::size_t const total = value_count + sum_count + fed_count;
    double* base = local;
    if (total > kLocal) {
      heap.assign((total + kLanes - 1) / kLanes, Lanes{});
      base = reinterpret_cast<double*>(heap.data());
    }
    values = base;
    sums = values + value_count;
    fed = sums + sum_count;
  }

 private:
  // Whole lanes each: value_count and sum_count are multiples of kLanes for
  // the lane kernels, so every block of lanes stays aligned.
  static constexpr std::size_t kLocal = 512;
  alignas(64) double local[kLocal];
  std::vector<Lanes> heap;
};

// The loops, as static members so that they reach the plan's arrays.
struct PlanKernels {
  using Plan = EvaluationPlan;

  // Function values of the plan at `count` points (1 or kLanes): entry e of
  // point l at values[e * count + l]. column(l, k) is input k of point l.
  template <typename Column>
  static void function_values(Plan const& plan, int count, Plan::Exp exp, Column column,
                              double* values) {
    for (int k = 0; k < plan.n; ++k) {
      std::uint32_t const first = plan.function_begin[k], last = plan.function_begin[k + 1];
      for (int l = 0; l < count; ++l) values[first * count + l] = 1.0;
      for (std::uint32_t e = first + 1; e < last; ++e) {
        int const type = plan.function_type[e];
        double const* p = &plan.function_params[e * Plan::kMaxParams];
        double* out = &values[e * count];
        if (exp == Plan::Exp::Fast && type == GAUSSMF && fast_gaussians(p, count, column, k, out))
          continue;
        for (int l = 0; l < count; ++l) out[l] = shape_value(type, p, column(l, k));
      }
    }
  }

  // exp(-u*u), u = (x - c)/s, over the points with SLEEF's vector exp;
  // false when the mode is not built in.
  template <typename Column>
  static bool fast_gaussians(double const* p, int count, Column column, int k, double* out) {
#ifdef TSK_HAVE_SLEEF
    int l = 0;
    for (; l + 2 <= count; l += 2) {
      double arg[2];
      for (int i = 0; i < 2; ++i) {
        double const u = (column(l + i, k) - p[0]) / p[1];
        arg[i] = -u * u;
      }
      _mm_storeu_pd(out + l, Sleef_expd2_u10(_mm_loadu_pd(arg)));
    }
    for (; l < count; ++l) out[l] = shape_value(GAUSSMF, p, column(l, k));
    return true;
#else
    (void)p, (void)count, (void)column, (void)k, (void)out;
    return false;
#endif
  }

  // Weight and position sums of output o over its rules, from the values of
  // one pass: V is double (one point) or Lanes (kLanes points).
  template <typename V>
  static void output_sums(Plan const& plan, int o, V const* values, V* sums, V& weight) {
    int const n = plan.n;
    for (int p = 0; p <= n; ++p) sums[p] = V{} + 0.0;
    weight = V{} + 0.0;
    std::size_t const first = plan.rule_begin[o], last = plan.rule_begin[o + 1];
    std::uint32_t const* index = plan.index.data() + first * n;
    double const* a = plan.coefficients.data() + first * (n + 1);
    for (std::size_t j = first; j < last; ++j, index += n, a += n + 1) {
      V w = V{} + 1.0;
      for (int k = 0; k < n; ++k) w *= values[index[k]];
      weight += w;
      for (int p = 0; p <= n; ++p) sums[p] += a[p] * w;
    }
  }

  // Lane l of a V.
  static double lane(double v, int) { return v; }
  static double lane(Lanes const& v, int l) { return v[l]; }

  // One pass of the single-model form over `count` points of x (rows of n),
  // writing rows of m into y and each point's flag into flags.
  template <typename V>
  static void single(Plan const& plan, Plan::Exp exp, double const* x, double* y, int* flags,
                     Plan::Scratch& s) {
    constexpr int count = sizeof(V) / sizeof(double);
    int const n = plan.n, m = plan.m;
    function_values(
        plan, count, exp, [x, n](int l, int k) { return x[l * n + k]; }, s.values);
    V const* values = reinterpret_cast<V const*>(s.values);
    V* sums = reinterpret_cast<V*>(s.sums);
    for (int l = 0; l < count; ++l) flags[l] = 1;
    for (int o = 0; o < m; ++o) {
      V weight;
      output_sums(plan, o, values, sums, weight);
      for (int l = 0; l < count; ++l) {
        double const* row = x + l * n;
        // The regressor is 1 then the state values; the external terms follow.
        double num = 0.0;
        num += lane(sums[0], l) * 1.0;
        for (int p = 1; p <= n; ++p) num += lane(sums[p], l) * row[p - 1];
        double const out = weighted_average(num, lane(weight, l));
        y[l * m + o] = out;
        if (flags[l] == 1 && is_too_large(out)) flags[l] = -1;
      }
    }
  }

  // One pass of the two-model form: plan fed by feeder, x rows of m state values.
  template <typename V>
  static void fed(Plan const& plan, Plan const& feeder, Plan::Exp exp, double const* x, double* y,
                  int* flags, Plan::Scratch& s, Plan::Scratch& fs) {
    constexpr int count = sizeof(V) / sizeof(double);
    int const m = plan.m, q = feeder.m;
    // The feeder at the state values: F[(p * q + k) * count + l] and its outputs g.
    function_values(
        feeder, count, exp, [x, m](int l, int k) { return x[l * m + k]; }, fs.values);
    double* F = s.fed;
    double* g = F + (m + 1) * q * count;
    {
      V const* values = reinterpret_cast<V const*>(fs.values);
      V* sums = reinterpret_cast<V*>(fs.sums);
      for (int k = 0; k < q; ++k) {
        V weight;
        output_sums(feeder, k, values, sums, weight);
        for (int l = 0; l < count; ++l) {
          double const* z = x + l * m;  // z_0 = 1, then z_p = z[p - 1]
          double out = 0.0;
          for (int p = 0; p <= m; ++p) {
            double const f = weighted_average(lane(sums[p], l), lane(weight, l));
            F[(p * q + k) * count + l] = f;
            out += (p == 0 ? 1.0 : z[p - 1]) * f;
          }
          g[k * count + l] = out;
        }
      }
    }
    // This plan at the state values followed by the feeder's outputs.
    function_values(
        plan, count, exp,
        [x, m, g](int l, int k) { return k < m ? x[l * m + k] : g[(k - m) * count + l]; },
        s.values);
    V const* values = reinterpret_cast<V const*>(s.values);
    V* sums = reinterpret_cast<V*>(s.sums);
    for (int l = 0; l < count; ++l) flags[l] = 1;
    for (int i = 0; i < m; ++i) {
      V weight;
      output_sums(plan, i, values, sums, weight);
      for (int l = 0; l < count; ++l) {
        double const* z = x + l * m;
        double total = 0.0;
        for (int p = 0; p <= m; ++p) {
          double fed_sum = 0.0;
          for (int k = 0; k < q; ++k)
            fed_sum += lane(sums[m + 1 + k], l) * F[(p * q + k) * count + l];
          total += (lane(sums[p], l) + fed_sum) * (p == 0 ? 1.0 : z[p - 1]);
        }
        double const out = weighted_average(total, lane(weight, l));
        y[l * m + i] = out;
        if (flags[l] == 1 && is_too_large(out)) flags[l] = -1;
      }
    }
  }

  static void prepare(Plan const& plan, Plan const* feeder, int count, Plan::Scratch& s) {
    std::size_t const fed = feeder != nullptr ? (plan.m + 1) * feeder->m + feeder->m : 0;
    s.size(plan.entries() * count, (plan.n + 1) * count, fed * count);
  }

  // Rows first to last - 1 of a batch: whole passes of kLanes points, then
  // the rest one point at a time. in and out are the row widths of x and y.
  static void rows(Plan const& plan, Plan const* feeder, Plan::Exp exp, double const* x, double* y,
                   int* flags, std::size_t first, std::size_t last) {
    int const in = feeder != nullptr ? plan.m : plan.n, out = plan.m;
    Plan::Scratch lanes, one, feeder_lanes, feeder_one;
    prepare(plan, feeder, kLanes, lanes);
    prepare(plan, feeder, 1, one);
    if (feeder != nullptr) {
      prepare(*feeder, nullptr, kLanes, feeder_lanes);
      prepare(*feeder, nullptr, 1, feeder_one);
    }
    std::size_t r = first;
    for (; r + kLanes <= last; r += kLanes) {
      if (feeder != nullptr)
        fed<Lanes>(plan, *feeder, exp, x + r * in, y + r * out, flags + r, lanes, feeder_lanes);
      else
        single<Lanes>(plan, exp, x + r * in, y + r * out, flags + r, lanes);
    }
    for (; r < last; ++r) {
      if (feeder != nullptr)
        fed<double>(plan, *feeder, exp, x + r * in, y + r * out, flags + r, one, feeder_one);
      else
        single<double>(plan, exp, x + r * in, y + r * out, flags + r, one);
    }
  }

  // The batch on threads: contiguous shares of whole passes. A thread that
  // cannot be started leaves its share to the calling thread.
  static int batch(Plan const& plan, Plan const* feeder, double const* x, double* y,
                   std::size_t points, Plan::BatchOptions const& options) {
    std::vector<int> own_flags;
    int* flags = options.flags;
    if (flags == nullptr) {
      own_flags.resize(points);
      flags = own_flags.data();
    }
    unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
    std::size_t const passes = (points + kLanes - 1) / kLanes;
    threads =
        static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, passes)));
    std::vector<std::size_t> bounds(threads + 1);
    for (unsigned t = 0; t <= threads; ++t)
      bounds[t] = std::min(points, passes * t / threads * kLanes);
    std::vector<std::thread> workers;
    std::vector<unsigned> left_over;
    for (unsigned t = 1; t < threads; ++t) {
      try {
        workers.emplace_back(rows, std::cref(plan), feeder, options.exp, x, y, flags, bounds[t],
                             bounds[t + 1]);
      } catch (...) {
        left_over.push_back(t);
      }
    }
    rows(plan, feeder, options.exp, x, y, flags, bounds[0], bounds[1]);
    for (unsigned t : left_over)
      rows(plan, feeder, options.exp, x, y, flags, bounds[t], bounds[t + 1]);
    for (std::thread& worker : workers) worker.join();
    int result = 1;
    for (std::size_t r = 0; r < points; ++r)
      if (flags[r] == -1) result = -1;
    return result;
  }
};

bool EvaluationPlan::fast_exp_available() {
#ifdef TSK_HAVE_SLEEF
  return true;
#else
  return false;
#endif
}

EvaluationPlan::EvaluationPlan() : state(Status::Empty), n(0), m(0) {}

EvaluationPlan::EvaluationPlan(System const& model)
    : state(Status::Ready), n(model.inputs()), m(model.outputs()) {
  if (m <= 0) {
    m = 0;
    rule_begin.assign(1, 0);
    return;
  }
  if (n < m) {
    state = Status::FewerInputsThanOutputs;
    return;
  }
  // Distinct functions of each input, by type and parameter bits.
  using Key = std::array<std::uint64_t, 1 + kMaxParams>;
  std::vector<std::map<Key, std::uint32_t>> seen(n);
  std::vector<std::vector<Membership const*>> distinct(n);
  rule_begin.assign(m + 1, 0);
  for (int o = 0; o < m; ++o) rule_begin[o + 1] = rule_begin[o] + model.rule_count(o);
  std::size_t const total = rule_begin[m];
  index.resize(total * n);
  coefficients.resize(total * (n + 1));
  std::size_t j = 0;
  for (int o = 0; o < m; ++o)
    for (int r = 0; r < model.rule_count(o); ++r, ++j) {
      Rule const& rule = model.rules_of(o)[r];
      for (int k = 0; k < n; ++k) {
        Membership const* mf = rule.n_inputs() < n ? nullptr : rule.function(k);
        if (mf == nullptr) {
          *this = EvaluationPlan();
          state = Status::EmptySlot;
          return;
        }
        std::uint32_t id = 0;  // NOMF: the constant 1
        if (mf->type() != NOMF) {
          Key key{};
          key[0] = static_cast<std::uint64_t>(mf->type());
          for (int p = 0; p < mf->n_param() && p < kMaxParams; ++p) {
            std::memcpy(&key[1 + p], mf->parameters() + p, sizeof(double));
          }
          auto found = seen[k].emplace(key, static_cast<std::uint32_t>(distinct[k].size() + 1));
          if (found.second) distinct[k].push_back(mf);
          id = found.first->second;
        }
        index[j * n + k] = id;  // made absolute below
      }
      std::copy(rule.coefficients(), rule.coefficients() + n + 1, &coefficients[j * (n + 1)]);
    }
  // The value table: per input, the constant 1 and then its distinct functions.
  std::uint64_t entries = 0;
  function_begin.resize(n + 1);
  for (int k = 0; k < n; ++k) {
    function_begin[k] = static_cast<std::uint32_t>(entries);
    entries += 1 + distinct[k].size();
    if (entries > UINT32_MAX / kLanes) {
      *this = EvaluationPlan();
      state = Status::TooLarge;
      return;
    }
  }
  function_begin[n] = static_cast<std::uint32_t>(entries);
  function_type.assign(entries, NOMF);
  function_params.assign(entries * kMaxParams, 0.0);
  for (int k = 0; k < n; ++k) {
    for (std::size_t f = 0; f < distinct[k].size(); ++f) {
      Membership const* mf = distinct[k][f];
      std::size_t const e = function_begin[k] + 1 + f;
      function_type[e] = mf->type();
      for (int p = 0; p < mf->n_param() && p < kMaxParams; ++p)
        function_params[e * kMaxParams + p] = mf->parameters()[p];
    }
  }
  for (std::size_t r = 0; r < total; ++r)
    for (int k = 0; k < n; ++k) index[r * n + k] += function_begin[k];
}

EvaluationPlan::EvaluationPlan(EvaluationPlan&& other) noexcept : EvaluationPlan() { swap(other); }

EvaluationPlan& EvaluationPlan::operator=(EvaluationPlan&& other) noexcept {
  EvaluationPlan taken(std::move(other));
  swap(taken);
  return *this;
}

void EvaluationPlan::swap(EvaluationPlan& other) noexcept {
  std::swap(state, other.state);
  std::swap(n, other.n);
  std::swap(m, other.m);
  function_begin.swap(other.function_begin);
  function_type.swap(other.function_type);
  function_params.swap(other.function_params);
  rule_begin.swap(other.rule_begin);
  index.swap(other.index);
  coefficients.swap(other.coefficients);
}

std::size_t EvaluationPlan::functions() const {
  return function_begin.empty() ? 0 : function_begin.back() - n;
}

// The value table's size: the distinct functions and one constant per input.
std::size_t EvaluationPlan::entries() const {
  return function_begin.empty() ? 0 : function_begin.back();
}

int EvaluationPlan::evaluate(double const* x, double* y) const {
  if (!ready()) return 0;
  if (m == 0) return 1;
  // The outputs go through the scratch's spare room first: y may overlap x.
  Scratch s;
  s.size(entries(), n + 1, m);
  int flag;
  PlanKernels::single<double>(*this, Exp::Exact, x, s.fed, &flag, s);
  std::copy(s.fed, s.fed + m, y);
  return flag;
}

int EvaluationPlan::evaluate(double const* x, double* y, std::size_t points,
                             BatchOptions const& options) const {
  if (!ready()) return 0;
  if (m == 0 || points == 0) {
    if (options.flags != nullptr) std::fill(options.flags, options.flags + points, 1);
    return 1;
  }
  return PlanKernels::batch(*this, nullptr, x, y, points, options);
}

int EvaluationPlan::evaluate_fed(EvaluationPlan const& feeder, double const* x, double* y) const {
  BatchOptions options;
  int flag = 0;
  options.flags = &flag;
  std::vector<double> out(m > 0 ? m : 0);
  int const result = evaluate_fed(feeder, x, out.data(), 1, options);
  if (result != 0) std::copy(out.begin(), out.end(), y);
  return result;
}

int EvaluationPlan::evaluate_fed(EvaluationPlan const& feeder, double const* x, double* y,
                                 std::size_t points, BatchOptions const& options) const {
  if (!ready() || !feeder.ready() || feeder.n != m || n != m + feeder.m) return 0;
  if (m == 0 || points == 0) {
    if (options.flags != nullptr) std::fill(options.flags, options.flags + points, 1);
    return 1;
  }
  return PlanKernels::batch(*this, &feeder, x, y, points, options);
}
