// The evaluation engine's figures, side by side in one run: nanoseconds per
// rule evaluation of every evaluator on the grid models, as ratios to the
// plain per-rule loop and to fuzzylite; the plan's batch kernels one by one;
// the plan's speed-up on T threads and the processor time it takes; the two
// closed-form linearizations and their drift; the errors in ulps of the fast
// mode's exp. Every figure is the median of repeated timings. Single-thread figures
// are taken with the thread pinned to one core (Linux).
//
//   engine_bench [--quick] [--scaling] [--threads] [--linearization] [--floor]
//                [--evaluate]
//
// --quick takes fewer repetitions; --scaling adds the 100k- and 1M-rule
// models; --threads, --linearization, --floor and --evaluate give that table
// alone (--evaluate: Evaluate against the plain loop on M1 to M4 and on the
// generated grids of 16k, 100k and 1M rules).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "algorithms/evaluation_plan.h"
#include "algorithms/one_pass_linearization.h"
#include "algorithms/utilities.h"
#include "bench_models.h"
#include "floor_kernel.h"
#include "grid_models.h"
#include "matlab/aux_matlab.h"
#include "mex_host.h"

#ifdef TSK_BENCH_FUZZYLITE
#include <fl/Headers.h>
#endif

#ifdef TSK_HAVE_SLEEF
#include <immintrin.h>
#include <sleef.h>
#endif

namespace {

int repetitions = 11;

// Median over repetitions of the seconds one call of work takes; each
// repetition runs work often enough to last about 20 ms.
double median_seconds(std::function<void()> const& work) {
  using clock = std::chrono::steady_clock;
  long calls = 1;
  for (;;) {
    auto const start = clock::now();
    for (long k = 0; k < calls; ++k) work();
    double const took = std::chrono::duration<double>(clock::now() - start).count();
    if (took >= 0.02 || calls >= (1L << 30)) break;
    calls = took <= 0.0 ? calls * 16 : std::max(calls + 1, static_cast<long>(calls * 0.025 / took));
  }
  std::vector<double> times;
  for (int r = 0; r < repetitions; ++r) {
    auto const start = clock::now();
    for (long k = 0; k < calls; ++k) work();
    times.push_back(std::chrono::duration<double>(clock::now() - start).count() / calls);
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Times the works side by side: each repetition runs every work in turn, each
// for about 20 ms, so that a change in the machine's load falls on all of
// them alike. seconds: each work's median seconds per call; ratio: the median
// over repetitions of work 0's time over each work's (how many times faster
// than work 0 it is in the same repetition).
struct Race {
  std::vector<double> seconds, ratio;
};

Race race(std::vector<std::function<void()>> const& works) {
  using clock = std::chrono::steady_clock;
  std::size_t const count = works.size();
  std::vector<long> calls(count, 1);
  for (std::size_t w = 0; w < count; ++w)
    for (;;) {
      auto const start = clock::now();
      for (long k = 0; k < calls[w]; ++k) works[w]();
      double const took = std::chrono::duration<double>(clock::now() - start).count();
      if (took >= 0.02 || calls[w] >= (1L << 30)) break;
      calls[w] = took <= 0.0 ? calls[w] * 16
                             : std::max(calls[w] + 1, static_cast<long>(calls[w] * 0.025 / took));
    }
  std::vector<std::vector<double>> times(count), ratios(count);
  for (int r = 0; r < repetitions; ++r) {
    std::vector<double> t(count);
    for (std::size_t w = 0; w < count; ++w) {
      auto const start = clock::now();
      for (long k = 0; k < calls[w]; ++k) works[w]();
      t[w] = std::chrono::duration<double>(clock::now() - start).count() / calls[w];
      times[w].push_back(t[w]);
    }
    for (std::size_t w = 0; w < count; ++w) ratios[w].push_back(t[0] / t[w]);
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  Race result;
  for (std::size_t w = 0; w < count; ++w) {
    result.seconds.push_back(median(times[w]));
    result.ratio.push_back(median(ratios[w]));
  }
  return result;
}

// Pins the calling thread to one core for the single-thread figures, and
// frees it again.
class Pinned {
 public:
  Pinned() {
#ifdef __linux__
    if (sched_getaffinity(0, sizeof saved, &saved) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = CPU_SETSIZE - 1; c >= 0; --c)
      if (CPU_ISSET(c, &saved)) {
        CPU_SET(c, &one);
        break;
      }
    pinned = sched_setaffinity(0, sizeof one, &one) == 0;
#endif
  }
  ~Pinned() {
#ifdef __linux__
    if (pinned) sched_setaffinity(0, sizeof saved, &saved);
#endif
  }
  Pinned(Pinned const&) = delete;
  Pinned& operator=(Pinned const&) = delete;

 private:
#ifdef __linux__
  cpu_set_t saved;
#endif
  bool pinned = false;
};

volatile double sink;

struct Bench {
  std::string name;
  System system;
  FlatModel flat;
  EvaluationPlan plan;
  int n = 0, m = 0;
  std::vector<double> points;  // rows of n
  int count = 0;
#ifdef TSK_BENCH_FUZZYLITE
  std::unique_ptr<fl::Engine> engine;
#endif
};

// A model of the generated files (through readfis and the FIS reader, as a
// user reads it) or, for the scaling models, built in memory.
bool load(Bench& b, std::string const& name, bool from_file, int count) {
  b.name = name;
  GridModel const grid = make_grid_model(*find_grid_model_spec(name));
  if (from_file) {
    std::string const path = std::string(TSK_BENCH_MODELS) + "/" + name + ".fis";
    MxArrayPtr source(mxCreateString(path.c_str()));
    if (!readModel(source.get(), b.system) || !read_flat_model(path, b.flat)) {
      std::fprintf(stderr, "%s: cannot read %s\n", name.c_str(), path.c_str());
      return false;
    }
#ifdef TSK_BENCH_FUZZYLITE
    b.engine = load_fuzzylite(path);
#endif
  } else {
    b.system = grid_system(grid);
    b.flat = flat_model_of(grid);
  }
  b.plan = EvaluationPlan(b.system);
  b.n = b.system.inputs();
  b.m = b.system.outputs();
  b.count = count;
  for (auto const& point : grid_check_points(grid, count, 99))
    b.points.insert(b.points.end(), point.begin(), point.end());
  return b.plan.ready();
}

double ns_per_rule(Bench const& b, double seconds_per_point) {
  return seconds_per_point * 1e9 / static_cast<double>(b.plan.rules());
}

std::string fixed(double v, int digits = 2) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, v);
  return text;
}

// One core: every evaluator on the model, in ns per rule evaluation, and
// how many times faster than the plain loop and than fuzzylite each is.
enum Evaluator { kLoop, kEvaluate, kPlanPoint, kPlanExact, kPlanFast, kFuzzylite };

struct Row {
  std::vector<double> ns, vs_loop, vs_fuzzylite;
  bool fuzzylite = false;
};

Row single_core(Bench& b) {
  Pinned pinned;
  std::vector<double> y(static_cast<std::size_t>(b.m) * b.count);
  EvaluationPlan::BatchOptions exact, fast;
  fast.exp = EvaluationPlan::Exp::Fast;
  std::vector<std::function<void()>> works = {
      [&] {
        for (int r = 0; r < b.count; ++r)
          reference_evaluate(b.flat, &b.points[r * b.n], &y[r * b.m]);
        sink = y[0];
      },
      [&] {
        for (int r = 0; r < b.count; ++r) Evaluate(&b.points[r * b.n], &y[r * b.m], b.system);
        sink = y[0];
      },
      [&] {
        for (int r = 0; r < b.count; ++r) b.plan.evaluate(&b.points[r * b.n], &y[r * b.m]);
        sink = y[0];
      },
      [&] {
        b.plan.evaluate(b.points.data(), y.data(), b.count, exact);
        sink = y[0];
      },
      [&] {
        b.plan.evaluate(b.points.data(), y.data(), b.count, fast);
        sink = y[0];
      },
  };
  Row row;
#ifdef TSK_BENCH_FUZZYLITE
  if (b.engine) {
    row.fuzzylite = true;
    fl::Engine& engine = *b.engine;
    works.push_back([&b, &engine] {
      for (int r = 0; r < b.count; ++r) {
        for (int i = 0; i < b.n; ++i) engine.getInputVariable(i)->setValue(b.points[r * b.n + i]);
        engine.process();
        sink = engine.getOutputVariable(0)->getValue();
      }
    });
  }
#endif
  Race const by_loop = race(works);
  for (std::size_t w = 0; w < works.size(); ++w) {
    row.ns.push_back(ns_per_rule(b, by_loop.seconds[w] / b.count));
    row.vs_loop.push_back(by_loop.ratio[w]);
  }
  if (row.fuzzylite) {
    // The same race with fuzzylite first, for the ratios to it.
    std::rotate(works.rbegin(), works.rbegin() + 1, works.rend());
    Race const by_fuzzylite = race(works);
    for (std::size_t w = 1; w < works.size(); ++w)
      row.vs_fuzzylite.push_back(by_fuzzylite.ratio[w]);
    row.vs_fuzzylite.push_back(1.0);
  }
  return row;
}

// Largest gap between the evaluators' outputs, relative to 1 + |y|, and
// whether the plan's exact mode equals Evaluate bit for bit.
void agreement(Bench& b) {
  std::vector<double> evaluate(static_cast<std::size_t>(b.m) * b.count), plan(evaluate.size()),
      fast(evaluate.size()), loop(evaluate.size());
  for (int r = 0; r < b.count; ++r) {
    Evaluate(&b.points[r * b.n], &evaluate[r * b.m], b.system);
    reference_evaluate(b.flat, &b.points[r * b.n], &loop[r * b.m]);
  }
  EvaluationPlan::BatchOptions options;
  options.threads = 0;
  b.plan.evaluate(b.points.data(), plan.data(), b.count, options);
  options.exp = EvaluationPlan::Exp::Fast;
  b.plan.evaluate(b.points.data(), fast.data(), b.count, options);
  bool same = true;
  double fast_gap = 0, loop_gap = 0, fast_ulps = 0;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    same = same && std::memcmp(&plan[k], &evaluate[k], sizeof(double)) == 0;
    fast_gap = std::max(fast_gap, std::fabs(fast[k] - plan[k]) / (1 + std::fabs(plan[k])));
    loop_gap = std::max(loop_gap, std::fabs(loop[k] - plan[k]) / (1 + std::fabs(plan[k])));
    double const ulp = std::nextafter(std::fabs(plan[k]), INFINITY) - std::fabs(plan[k]);
    fast_ulps = std::max(fast_ulps, std::fabs(fast[k] - plan[k]) / ulp);
  }
  std::printf("| %s | %s | %.1e | %.1e | %.0f |\n", b.name.c_str(), same ? "yes" : "NO", loop_gap,
              fast_gap, fast_ulps);
}

// Speed-up of the exact batch on T threads over one thread, for T up to the cores.
void threads(Bench& b, int points) {
  std::vector<double> x, y(static_cast<std::size_t>(b.m) * points);
  for (int r = 0; r < points; ++r)
    x.insert(x.end(), b.points.begin() + (r % b.count) * b.n,
             b.points.begin() + (r % b.count + 1) * b.n);
  unsigned const cores = EvaluationPlan::available_threads();
  std::vector<unsigned> counts;
  for (unsigned t = 1; t < cores; t *= 2) counts.push_back(t);
  counts.push_back(cores);
  std::vector<std::function<void()>> works;
  std::vector<EvaluationPlan::BatchOptions> options(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) {
    options[k].threads = counts[k];
    works.push_back([&, k] {
      b.plan.evaluate(x.data(), y.data(), points, options[k]);
      sink = y[0];
    });
  }
  Race const r = race(works);
  // The processor time of a call on T threads over one thread's: above 1
  // when threads slow each other down (shared caches, memory) or wait for
  // work (oneTBB's workers spin a moment before they sleep), whatever the
  // machine's other load does to the elapsed time.
  std::vector<double> cpu(counts.size());
  for (std::size_t k = 0; k < counts.size(); ++k) {
    std::clock_t const start = std::clock();
    int const calls = 5;
    for (int c = 0; c < calls; ++c) works[k]();
    cpu[k] = static_cast<double>(std::clock() - start) / calls;
  }
  for (std::size_t k = 0; k < counts.size(); ++k) {
    unsigned const t = counts[k];
    double const speedup = r.ratio[k];
    std::printf("| %s | %u | %s | %s | %s | %s | %s |\n", b.name.c_str(), t,
                fixed(ns_per_rule(b, r.seconds[k] / points), 3).c_str(), fixed(speedup).c_str(),
                fixed(speedup / t).c_str(), speedup >= 0.7 * t ? "met" : "missed",
                fixed(cpu[k] / cpu[0]).c_str());
  }
}

char const* kernel_name(EvaluationPlan::Kernel kernel) {
  switch (kernel) {
    case EvaluationPlan::Kernel::Avx512:
      return "AVX-512F, 32 points a pass";
    case EvaluationPlan::Kernel::Avx2:
      return "AVX2, 16 points a pass";
    default:
      break;
  }
  return "baseline, 8 points a pass";
}

// The exact batch with each kernel this processor runs, in ns per rule
// evaluation and as times faster than the plain loop, on one core.
void kernels(Bench& b) {
  Pinned pinned;
  std::vector<double> y(static_cast<std::size_t>(b.m) * b.count);
  std::vector<std::function<void()>> works = {[&] {
    for (int r = 0; r < b.count; ++r) reference_evaluate(b.flat, &b.points[r * b.n], &y[r * b.m]);
    sink = y[0];
  }};
  std::vector<EvaluationPlan::Kernel> used;
  for (EvaluationPlan::Kernel kernel :
       {EvaluationPlan::Kernel::Baseline, EvaluationPlan::Kernel::Avx2,
        EvaluationPlan::Kernel::Avx512})
    if (static_cast<int>(kernel) <= static_cast<int>(EvaluationPlan::widest_kernel()))
      used.push_back(kernel);
  std::vector<EvaluationPlan::BatchOptions> options(used.size());
  for (std::size_t k = 0; k < used.size(); ++k) {
    options[k].kernel = used[k];
    works.push_back([&, k] {
      b.plan.evaluate(b.points.data(), y.data(), b.count, options[k]);
      sink = y[0];
    });
  }
  Race const r = race(works);
  for (std::size_t k = 0; k < used.size(); ++k)
    std::printf("| %s | %s | %s | %sx |\n", b.name.c_str(), kernel_name(used[k]),
                fixed(ns_per_rule(b, r.seconds[k + 1] / b.count)).c_str(),
                fixed(r.ratio[k + 1], 1).c_str());
}

std::string load_average();

// The fast mode against the AVX2 floor (floor_kernel.h), fused and not, on
// one core: ns per rule evaluation and times the fused floor's; and the
// largest gaps of the fast mode and of the floor from the exact outputs,
// relative to 1 + |y|.
void fast_against_floor(Bench& b) {
  if (!floor_available()) return;
  Pinned pinned;
  const FloorModel floor = floor_model_of(b.flat);
  std::vector<double> y(static_cast<std::size_t>(b.m) * b.count), exact(y.size());
  EvaluationPlan::BatchOptions fast_avx2, fast_widest, exact_avx2;
  fast_avx2.exp = fast_widest.exp = EvaluationPlan::Exp::Fast;
  fast_avx2.kernel = exact_avx2.kernel = EvaluationPlan::Kernel::Avx2;
  auto plan = [&](const EvaluationPlan::BatchOptions& options) {
    return [&b, &y, &options] {
      b.plan.evaluate(b.points.data(), y.data(), b.count, options);
      sink = y[0];
    };
  };
  const Race r = race({[&] {
                         floor_evaluate(floor, b.points.data(), y.data(), b.count, true);
                         sink = y[0];
                       },
                       [&] {
                         floor_evaluate(floor, b.points.data(), y.data(), b.count, false);
                         sink = y[0];
                       },
                       plan(fast_avx2), plan(fast_widest), plan(exact_avx2)});
  b.plan.evaluate(b.points.data(), exact.data(), b.count, EvaluationPlan::BatchOptions{});
  auto gap = [&exact](const std::vector<double>& v) {
    double largest = 0;
    for (std::size_t k = 0; k < v.size(); ++k)
      largest = std::max(largest, std::fabs(v[k] - exact[k]) / (1 + std::fabs(exact[k])));
    return largest;
  };
  b.plan.evaluate(b.points.data(), y.data(), b.count, fast_avx2);
  const double fast_gap = gap(y);
  floor_evaluate(floor, b.points.data(), y.data(), b.count, true);
  const double floor_gap = gap(y);
  std::printf("| %s | %s | %s | %s (%sx) | %s (%sx) | %s (%sx) | %.1e | %.1e |\n", b.name.c_str(),
              fixed(ns_per_rule(b, r.seconds[0] / b.count)).c_str(),
              fixed(ns_per_rule(b, r.seconds[1] / b.count)).c_str(),
              fixed(ns_per_rule(b, r.seconds[2] / b.count)).c_str(), fixed(1 / r.ratio[2]).c_str(),
              fixed(ns_per_rule(b, r.seconds[3] / b.count)).c_str(), fixed(1 / r.ratio[3]).c_str(),
              fixed(ns_per_rule(b, r.seconds[4] / b.count)).c_str(), fixed(1 / r.ratio[4]).c_str(),
              fast_gap, floor_gap);
}

void floor_table(std::vector<std::unique_ptr<Bench>>& models) {
  std::printf(
      "\n## Fast mode against the AVX2 floor, one core (load %s)\n\n"
      "ns per rule evaluation; in brackets, times the fused floor's. Gaps: largest |y - exact| / "
      "(1 + |exact|).\n\n"
      "| model | floor, fused | floor, mul + add | fast, AVX2 | fast, widest | exact, AVX2 | "
      "fast gap | floor gap |\n|---|---|---|---|---|---|---|---|\n",
      load_average().c_str());
  for (auto& b : models) fast_against_floor(*b);
}

// The machine's load averages over 1, 5 and 15 minutes, when it tells them.
std::string load_average() {
#ifdef __linux__
  double load[3];
  if (getloadavg(load, 3) == 3)
    return fixed(load[0]) + ", " + fixed(load[1]) + ", " + fixed(load[2]);
#endif
  return "unknown";
}

// Both closed forms at the first point: milliseconds, and the largest drift
// between them relative to 1 + |entry|.
void linearizations(Bench& b, bool declared_too) {
  Pinned pinned;
  int const m = b.m, q = b.n - b.m;
  std::vector<std::vector<double>> a1(m, std::vector<double>(m)), b1(m, std::vector<double>(q)),
      a2 = a1, b2 = b1;
  auto rows = [](std::vector<std::vector<double>>& v) {
    std::vector<double*> p;
    for (auto& r : v) p.push_back(r.data());
    return p;
  };
  std::vector<double*> A1 = rows(a1), B1 = rows(b1), A2 = rows(a2), B2 = rows(b2);
  double const* x = b.points.data();
  double const one_pass = median_seconds([&] {
    linearization_one_pass(b.system, x, x + m, A1.data(), B1.data(), nullptr);
    sink = a1[0][0];
  });
  double declared = std::numeric_limits<double>::quiet_NaN(), drift = 0;
  if (declared_too) {
    int const saved = repetitions;
    repetitions = b.plan.rules() > 5000 ? 1 : std::min(repetitions, 3);  // seconds per call
    declared = median_seconds([&] {
      linearization(b.system, x, x + m, A2.data(), B2.data(), nullptr);
      sink = a2[0][0];
    });
    repetitions = saved;
    for (int i = 0; i < m; ++i) {
      for (int t = 0; t < m; ++t)
        drift = std::max(drift, std::fabs(a1[i][t] - a2[i][t]) / (1 + std::fabs(a2[i][t])));
      for (int l = 0; l < q; ++l)
        drift = std::max(drift, std::fabs(b1[i][l] - b2[i][l]) / (1 + std::fabs(b2[i][l])));
    }
  }
  std::printf("| %s | %zu | %s | %s | %s | %.1e |\n", b.name.c_str(), b.plan.rules(),
              fixed(one_pass * 1e3, 3).c_str(),
              declared_too ? fixed(declared * 1e3, 1).c_str() : "-",
              declared_too ? fixed(declared / one_pass, 0).c_str() : "-", drift);
}

// The linearizations at the first point, side by side: the one pass
// through the plan's tables (its sums in the widest vectors, and in the
// baseline's), the model's one pass (each rule's functions of its own) and
// forward differences (linearaprox, one evaluation per input), in
// microseconds and as times the plan's.
void linearization_race(Bench& b) {
  Pinned pinned;
  const int m = b.m, q = b.n - b.m;
  std::vector<std::vector<double>> a(m, std::vector<double>(m)), bm(m, std::vector<double>(q));
  std::vector<double*> A, B;
  for (auto& r : a) A.push_back(r.data());
  for (auto& r : bm) B.push_back(r.data());
  const double* x = b.points.data();
  const Race r = race({
      [&] {
        b.plan.linearize(x, x + m, A.data(), B.data(), nullptr);
        sink = a[0][0];
      },
      [&] {
        b.plan.linearize(x, x + m, A.data(), B.data(), nullptr, EvaluationPlan::Kernel::Baseline);
        sink = a[0][0];
      },
      [&] {
        linearization_one_pass(b.system, x, x + m, A.data(), B.data(), nullptr);
        sink = a[0][0];
      },
      [&] {
        linearaprox(b.system, x, x + m, A.data(), B.data(), 1e-6, nullptr);
        sink = a[0][0];
      },
  });
  std::printf("| %s | %zu | %s | %s | %s | %s | %sx | %sx |\n", b.name.c_str(), b.plan.rules(),
              fixed(r.seconds[0] * 1e6, 1).c_str(), fixed(r.seconds[1] * 1e6, 1).c_str(),
              fixed(r.seconds[2] * 1e6, 1).c_str(), fixed(r.seconds[3] * 1e6, 1).c_str(),
              fixed(1 / r.ratio[2], 1).c_str(), fixed(1 / r.ratio[3], 1).c_str());
}

#ifdef TSK_HAVE_SLEEF
// SLEEF's exp of each batch kernel, on one argument (sleef.h declares the
// wider ones only to code built for them).
double sleef_exp_sse2(double v) {
  double out[2];
  _mm_storeu_pd(out, Sleef_expd2_u10(_mm_set1_pd(v)));
  return out[0];
}
#if defined(__x86_64__) && !defined(_WIN32)
#define TSK_BENCH_WIDE_EXP 1
extern "C" __attribute__((target("avx2"))) __m256d Sleef_expd4_u10avx2(__m256d);
extern "C" __attribute__((target("avx512f"))) __m512d Sleef_expd8_u10avx512f(__m512d);
__attribute__((target("avx2"))) double sleef_exp_avx2(double v) {
  double out[4];
  _mm256_storeu_pd(out, Sleef_expd4_u10avx2(_mm256_set1_pd(v)));
  return out[0];
}
__attribute__((target("avx512f"))) double sleef_exp_avx512(double v) {
  double out[8];
  _mm512_storeu_pd(out, Sleef_expd8_u10avx512f(_mm512_set1_pd(v)));
  return out[0];
}
#endif
#endif

// Largest error in ulps of the fast mode's exp of each kernel this processor
// runs, and of std::exp, against long double expl, over the arguments of
// Gaussian degrees, -745 to 0.
void exp_errors() {
#ifdef TSK_HAVE_SLEEF
  struct Variant {
    char const* name;
    double (*exp)(double);
    EvaluationPlan::Kernel kernel;
    double worst = 0;
  };
  std::vector<Variant> variants = {
      {"std::exp (exact mode)", [](double v) { return std::exp(v); },
       EvaluationPlan::Kernel::Baseline},
      {"Sleef_expd2_u10 (baseline kernel)", sleef_exp_sse2, EvaluationPlan::Kernel::Baseline},
#ifdef TSK_BENCH_WIDE_EXP
      {"Sleef_expd4_u10avx2 (AVX2 kernel)", sleef_exp_avx2, EvaluationPlan::Kernel::Avx2},
      {"Sleef_expd8_u10avx512f (AVX-512F kernel)", sleef_exp_avx512,
       EvaluationPlan::Kernel::Avx512},
#endif
  };
  int const widest = static_cast<int>(EvaluationPlan::widest_kernel());
  variants.erase(
      std::remove_if(variants.begin(), variants.end(),
                     [widest](Variant const& v) { return static_cast<int>(v.kernel) > widest; }),
      variants.end());
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> spread(-745.0, 0.0), near_zero(-1.0, 0.0);
  auto ulps = [](double got, long double exact) {
    double const e = static_cast<double>(exact);
    double const ulp = std::nextafter(e, INFINITY) - e;
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
  };
  for (int k = 0; k < 2000000; ++k) {
    double const v = k % 2 ? spread(rng) : near_zero(rng);
    long double const exact = expl(static_cast<long double>(v));
    if (static_cast<double>(exact) < std::numeric_limits<double>::min()) continue;  // subnormal
    for (Variant& variant : variants)
      variant.worst = std::max(variant.worst, ulps(variant.exp(v), exact));
  }
  std::printf(
      "Largest error over 2e6 arguments in [-745, 0] (normal results), against expl:\n\n"
      "| exp | largest error, ulp |\n|---|---|\n");
  for (Variant const& variant : variants)
    std::printf("| %s | %.3f |\n", variant.name, variant.worst);
  std::printf("\n");
#else
  std::printf("Built without SLEEF: the fast mode computes exactly.\n\n");
#endif
}

// Points of the threads table's batches: one thread takes 0.2 to 1 s for a
// batch of M3 or M4, so that starting the threads weighs as little as it
// does for the batches the threads are for.
constexpr int kThreadBatchPoints = 65536;

// The threads table of M3 and M4, with the machine's load before and after.
void thread_scaling(std::vector<std::unique_ptr<Bench>>& models) {
  std::printf(
      "## Threads: exact batch of %d points (median of %d; target speed-up >= 0.7 T)\n\n"
      "Load averages before: %s (%u threads available, of %u hardware threads).\n\n"
      "| model | T | ns per rule evaluation | speed-up | per thread | target | processor time "
      "over one thread's |\n"
      "|---|---|---|---|---|---|---|\n",
      kThreadBatchPoints, repetitions, load_average().c_str(), EvaluationPlan::available_threads(),
      std::thread::hardware_concurrency());
  for (auto& b : models)
    if (b->name == "M3" || b->name == "M4") threads(*b, kThreadBatchPoints);
  std::printf("\nLoad averages after: %s.\n", load_average().c_str());
}

// Evaluate against the plain loop on one core, raced side by side: ns per
// rule evaluation and the median of Evaluate's time over the loop's.
void evaluate_against_loop(Bench& b) {
  Pinned pinned;
  std::vector<double> y(static_cast<std::size_t>(b.m) * b.count);
  const Race r = race({[&] {
                         for (int k = 0; k < b.count; ++k)
                           reference_evaluate(b.flat, &b.points[k * b.n], &y[k * b.m]);
                         sink = y[0];
                       },
                       [&] {
                         for (int k = 0; k < b.count; ++k)
                           Evaluate(&b.points[k * b.n], &y[k * b.m], b.system);
                         sink = y[0];
                       }});
  const double over_loop = 1 / r.ratio[1];
  std::printf("| %s | %zu | %s | %s | %s | %s |\n", b.name.c_str(), b.plan.rules(),
              fixed(ns_per_rule(b, r.seconds[0] / b.count)).c_str(),
              fixed(ns_per_rule(b, r.seconds[1] / b.count)).c_str(), fixed(over_loop).c_str(),
              over_loop <= 1.0 ? "met" : "missed");
}

// The table of Evaluate against the plain loop: M1 to M4, then the grids
// built in memory (16 points each; the largest with fewer repetitions).
void evaluate_table(std::vector<std::unique_ptr<Bench>>& models, bool large_grids) {
  std::printf(
      "\n## Evaluate against the plain loop, one core (load %s)\n\n"
      "ns per rule evaluation; Evaluate / loop: the median over repetitions of Evaluate's time "
      "over the loop's (goal: at most 1.0).\n\n"
      "| model | rules | plain loop | Evaluate | Evaluate / loop | goal |\n"
      "|---|---|---|---|---|---|\n",
      load_average().c_str());
  for (auto& b : models) evaluate_against_loop(*b);
  std::vector<const char*> grids = {"Grid16k"};
  if (large_grids) grids.insert(grids.end(), {"Grid100k", "Grid1M"});
  for (const char* name : grids) {
    Bench b;
    if (!load(b, name, false, 16)) continue;
    const int saved = repetitions;
    if (b.plan.rules() > 100000) repetitions = std::min(repetitions, 5);
    evaluate_against_loop(b);
    repetitions = saved;
  }
  std::printf("\nLoad after: %s.\n", load_average().c_str());
}

}  // namespace

void linearization_table(std::vector<std::unique_ptr<Bench>>& models) {
  std::printf(
      "\n## Linearization side by side, one core (first check point; load %s)\n\n"
      "| model | rules | plan one pass, us | plan, baseline vectors, us | model one pass, us | "
      "differences, us | model / plan | differences / plan |\n|---|---|---|---|---|---|---|---|\n",
      load_average().c_str());
  for (auto& b : models) linearization_race(*b);
  Bench b16;
  if (load(b16, "Grid16k", false, 16)) linearization_race(b16);
}

int main(int argc, char** argv) {
  bool scaling = false, threads_only = false, linearization_only = false, floor_only = false,
       evaluate_only = false;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--quick") == 0) repetitions = 3;
    if (std::strcmp(argv[k], "--scaling") == 0) scaling = true;
    if (std::strcmp(argv[k], "--threads") == 0) threads_only = true;
    if (std::strcmp(argv[k], "--linearization") == 0) linearization_only = true;
    if (std::strcmp(argv[k], "--floor") == 0) floor_only = true;
    if (std::strcmp(argv[k], "--evaluate") == 0) evaluate_only = true;
  }
  std::vector<std::unique_ptr<Bench>> models;
  for (char const* name : {"M1", "M2", "M3", "M4"}) {
    models.push_back(std::make_unique<Bench>());
    if (!load(*models.back(), name, true, 256)) return 1;
  }
  if (threads_only) {
    thread_scaling(models);
    return 0;
  }
  if (floor_only) {
    floor_table(models);
    return 0;
  }
  if (linearization_only) {
    linearization_table(models);
    return 0;
  }
  if (evaluate_only) {
    evaluate_table(models, true);
    return 0;
  }
  std::printf(
      "## One core, ns per rule evaluation (medians of %d interleaved repetitions)\n\n"
      "The plan's batches run the %s kernel.\n\n",
      repetitions, kernel_name(EvaluationPlan::widest_kernel()));
  std::printf(
      "| model | rules | plain loop | Evaluate | plan, one point | plan batch exact | plan batch "
      "fast | fuzzylite |\n|---|---|---|---|---|---|---|---|\n");
  std::vector<Row> rows;
  for (auto& b : models) {
    rows.push_back(single_core(*b));
    Row const& r = rows.back();
    std::printf("| %s | %zu |", b->name.c_str(), b->plan.rules());
    for (int w = kLoop; w <= kFuzzylite; ++w)
      std::printf(" %s |", w < static_cast<int>(r.ns.size()) ? fixed(r.ns[w]).c_str() : "-");
    std::printf("\n");
  }
  std::printf(
      "\nTimes faster than the plain loop / than fuzzylite, in the same repetitions. The targets "
      "(exact <= 6 ns, fast <= 3 ns per rule evaluation on M3 and M4) as ratios to the loop's "
      "30.4 / 33.8 ns (M3 / M4) on the machine that set them: exact at least 5.1x / 5.6x, fast "
      "at least 10.1x / 11.3x faster than the loop.\n\n"
      "| model | Evaluate | plan, one point | plan batch exact | plan batch fast | exact target | "
      "fast target |\n|---|---|---|---|---|---|---|\n");
  for (std::size_t k = 0; k < models.size(); ++k) {
    Row const& r = rows[k];
    std::string const& name = models[k]->name;
    auto cell = [&r](int w) {
      std::string text = fixed(r.vs_loop[w], 1) + "x";
      if (r.fuzzylite) text += " / " + fixed(r.vs_fuzzylite[w], 0) + "x";
      return text;
    };
    double const exact_need = name == "M3" ? 30.4 / 6 : 33.8 / 6;
    double const fast_need = name == "M3" ? 30.4 / 3 : 33.8 / 3;
    bool const target = name == "M3" || name == "M4";
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(), cell(kEvaluate).c_str(),
                cell(kPlanPoint).c_str(), cell(kPlanExact).c_str(), cell(kPlanFast).c_str(),
                target ? (r.vs_loop[kPlanExact] >= exact_need ? "met" : "missed") : "-",
                target ? (r.vs_loop[kPlanFast] >= fast_need ? "met" : "missed") : "-");
  }
  std::printf(
      "\n## Agreement (256 points in the ranges)\n\n"
      "| model | plan exact == Evaluate, bit for bit | plain loop vs plan | fast vs exact | "
      "fast vs exact, ulps of the output |\n|---|---|---|---|---|\n");
  for (auto& b : models) agreement(*b);
  std::printf(
      "\n## Kernels: exact batch on one core\n\n"
      "| model | kernel | ns per rule evaluation | times faster than the plain loop |\n"
      "|---|---|---|---|\n");
  for (auto& b : models)
    if (b->name == "M3" || b->name == "M4") kernels(*b);
  evaluate_table(models, scaling);
  floor_table(models);
  std::printf("\n## Fast exp\n\n");
  exp_errors();
  thread_scaling(models);
  std::printf(
      "\n## Closed-form linearization at the first check point, one core\n\n"
      "| model | rules | one pass, ms | declared, ms | declared / one pass | largest drift, "
      "relative |\n|---|---|---|---|---|---|\n");
  for (auto& b : models)
    if (b->name != "M4") linearizations(*b, true);
  {
    Bench b16;
    if (load(b16, "Grid16k", false, 16)) linearizations(b16, true);
  }
  std::printf("\nTargets: M3 one pass <= 2 ms, 16k rules <= 10 ms.\n");
  linearization_table(models);
  if (scaling) {
    std::printf(
        "\n## Scaling, one core, ns per rule evaluation\n\n"
        "| model | rules | plain loop | Evaluate | plan batch exact | plan batch fast | "
        "one-pass linearization, ms |\n|---|---|---|---|---|---|---|\n");
    for (char const* name : {"Grid100k", "Grid1M"}) {
      Bench b;
      if (!load(b, name, false, 16)) return 1;
      int const saved = repetitions;
      repetitions = std::min(repetitions, 5);
      Row const r = single_core(b);
      Pinned pinned;
      std::vector<std::vector<double>> a(1, std::vector<double>(1)),
          bm(1, std::vector<double>(b.n - 1));
      double* A[] = {a[0].data()};
      double* B[] = {bm[0].data()};
      double const lin = median_seconds([&] {
        linearization_one_pass(b.system, b.points.data(), b.points.data() + 1, A, B, nullptr);
        sink = a[0][0];
      });
      repetitions = saved;
      std::printf("| %s | %zu | %s | %s | %s | %s | %s |\n", name, b.plan.rules(),
                  fixed(r.ns[kLoop]).c_str(), fixed(r.ns[kEvaluate]).c_str(),
                  fixed(r.ns[kPlanExact]).c_str(), fixed(r.ns[kPlanFast]).c_str(),
                  fixed(lin * 1e3, 1).c_str());
    }
  }
  return 0;
}
