// The prepared evaluation plan against the declared evaluations: the same
// bits at every point, alone, in batches on any number of threads, and fed by
// a second model.
#include "algorithms/evaluation_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#include "algorithms/conjunction.h"
#include "algorithms/one_pass_linearization.h"
#include "algorithms/utilities.h"
#include "grid_models.h"
#include "model_fixtures.h"

namespace {

double const kInf = std::numeric_limits<double>::infinity();
double const kNaN = std::numeric_limits<double>::quiet_NaN();

std::uint64_t bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The same double, NaN included (every NaN here is the one the shapes pass on).
::testing::AssertionResult same_bits(double expected, double actual) {
  if (bits(expected) == bits(actual) || (std::isnan(expected) && std::isnan(actual)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << expected << " (bits " << std::hex << bits(expected) << "), got "
         << actual << " (bits " << bits(actual) << ")";
}

std::vector<TYPE_MF> with_nomf() {
  std::vector<TYPE_MF> types = smooth_types();
  types.push_back(NOMF);
  return types;
}

// Rows of n values: uniform in [-2, 2], with some coordinates on the shapes'
// corners, at the infinities, NaN or huge.
std::vector<double> points(std::mt19937& rng, int n, int count, bool special) {
  std::uniform_real_distribution<double> spot(-2.0, 2.0);
  double const specials[] = {0.0, -1.5, 1.5, 0.1, kInf, -kInf, kNaN, 1e300, -1e300};
  std::vector<double> x(static_cast<std::size_t>(n) * count);
  for (double& v : x) v = spot(rng);
  if (special)
    for (double& v : x)
      if (rng() % 6 == 0) v = specials[rng() % (sizeof specials / sizeof specials[0])];
  return x;
}

struct Case {
  std::string name;
  System model;
  bool special;  // points with special values
};

// Models of every kind the plan flattens: grids sharing few functions, rules
// with their own functions of every shape and NOMF, outputs without rules,
// several outputs with external inputs.
std::vector<Case> cases() {
  std::vector<Case> all;
  for (char const* name : {"M1", "M2", "M3"})
    all.push_back({name, grid_system(make_grid_model(*find_grid_model_spec(name))), false});
  std::mt19937 rng(7);
  all.push_back({"every shape, 3 outputs", random_model(rng, 5, {13, 4, 9}, with_nomf()), true});
  all.push_back({"one input", random_model(rng, 1, {6}, with_nomf()), true});
  // More inputs than the one-point form keeps its sums in registers for.
  all.push_back({"10 inputs, 2 outputs", random_model(rng, 10, {40, 7}, with_nomf()), true});
  // More function values than fit in the plan's small work memory.
  all.push_back({"300 rules, own functions", random_model(rng, 3, {300}, smooth_types()), true});
  all.push_back({"output without rules", random_model(rng, 3, {5, 0}, smooth_types()), true});
  // All-NOMF rules fire with degree 1.
  all.push_back({"NOMF only", random_model(rng, 2, {3, 2}, {NOMF}), true});
  return all;
}

// What Evaluate writes and returns at each row.
void declared(System& model, std::vector<double> const& x, int count, std::vector<double>& y,
              std::vector<int>& flags) {
  int const n = model.inputs(), m = model.outputs();
  y.assign(static_cast<std::size_t>(m) * count, 0.0);
  flags.assign(count, 0);
  for (int r = 0; r < count; ++r) flags[r] = Evaluate(&x[r * n], &y[r * m], model);
}

TEST(EvaluationPlan, OnePointEqualsEvaluateBitForBit) {
  std::mt19937 rng(11);
  for (Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EvaluationPlan const plan(c.model);
    ASSERT_TRUE(plan.ready());
    int const n = c.model.inputs(), m = c.model.outputs();
    int const count = 200;
    std::vector<double> x = points(rng, n, count, c.special), expected;
    std::vector<int> flags;
    declared(c.model, x, count, expected, flags);
    for (int r = 0; r < count; ++r) {
      std::vector<double> y(m, -7.0);
      ASSERT_EQ(plan.evaluate(&x[r * n], y.data()), flags[r]) << "row " << r;
      for (int o = 0; o < m; ++o) ASSERT_TRUE(same_bits(expected[r * m + o], y[o])) << "row " << r;
    }
  }
}

using Kernel = EvaluationPlan::Kernel;

// Every batch kernel the build has; those the processor lacks give way to
// narrower ones, which these tests then check twice.
Kernel const kKernels[] = {Kernel::Baseline, Kernel::Avx2, Kernel::Avx512, Kernel::Widest};

std::string kernel_name(Kernel kernel) {
  switch (kernel) {
    case Kernel::Baseline:
      return "baseline";
    case Kernel::Avx2:
      return "AVX2";
    case Kernel::Avx512:
      return "AVX-512";
    case Kernel::Widest:
      break;
  }
  return "widest";
}

// Batches of sizes around the passes' widths (8, 16 and 32 points, and the
// short last pass of 1 to 3 vectors), on 1 to 8 threads and on the machine's
// count, with every kernel: each row as Evaluate computes it.
TEST(EvaluationPlan, BatchesEqualEvaluateOnAnyNumberOfThreads) {
  std::mt19937 rng(12);
  for (Case& c : cases()) {
    EvaluationPlan const plan(c.model);
    int const n = c.model.inputs();
    for (int count : {1, 3, 7, 8, 9, 17, 31, 32, 45, 64, 133}) {
      std::vector<double> x = points(rng, n, count, c.special), expected;
      std::vector<int> expected_flags;
      declared(c.model, x, count, expected, expected_flags);
      int expected_result = 1;
      for (int f : expected_flags)
        if (f == -1) expected_result = -1;
      for (Kernel kernel : kKernels)
        for (unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
          SCOPED_TRACE(c.name + ", " + std::to_string(count) + " rows, " + std::to_string(threads) +
                       " threads, " + kernel_name(kernel));
          std::vector<double> y(expected.size(), -7.0);
          std::vector<int> flags(count, 7);
          EvaluationPlan::BatchOptions options;
          options.threads = threads;
          options.kernel = kernel;
          options.flags = flags.data();
          ASSERT_EQ(plan.evaluate(x.data(), y.data(), count, options), expected_result);
          EXPECT_EQ(flags, expected_flags);
          for (std::size_t k = 0; k < y.size(); ++k)
            ASSERT_TRUE(same_bits(expected[k], y[k])) << "value " << k;
        }
    }
  }
}

// The threads a batch of threads 0 starts follow the affinity: a thread
// pinned to some of the processors it may run on counts those alone.
TEST(EvaluationPlan, AvailableThreadsFollowTheAffinity) {
  EXPECT_GE(EvaluationPlan::available_threads(), 1u);
#ifdef __linux__
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_EQ(EvaluationPlan::available_threads(), static_cast<unsigned>(CPU_COUNT(&allowed)));
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  for (std::size_t keep : {std::size_t{1}, std::size_t{2}}) {
    if (keep > cpus.size()) break;
    unsigned seen = 0;
    std::thread pinned([&] {
      cpu_set_t some;
      CPU_ZERO(&some);
      for (std::size_t k = 0; k < keep; ++k) CPU_SET(cpus[k], &some);
      if (sched_setaffinity(0, sizeof some, &some) == 0) seen = EvaluationPlan::available_threads();
    });
    pinned.join();
    EXPECT_EQ(seen, keep);
  }
#endif
}

// The batch kernels' work memory is on the heap, whose blocks may start on
// any multiple of 8 bytes (they do on 32-bit Windows, where vectors of
// doubles need 16): the kernels are right wherever the heap puts it, the
// heap's layout moved between batches by held blocks of different sizes.
TEST(EvaluationPlan, WorkMemoryOnTheHeapServesTheLanesWhereverItLies) {
  std::mt19937 rng(13);
  System model = random_model(rng, 3, {300}, smooth_types());
  EvaluationPlan const plan(model);
  int const count = 16;
  std::vector<double> x = points(rng, 3, count, false), expected;
  std::vector<int> expected_flags;
  declared(model, x, count, expected, expected_flags);
  std::vector<std::unique_ptr<char[]>> held;
  for (int shift = 0; shift < 32; ++shift) {
    SCOPED_TRACE(std::to_string(shift) + " blocks held");
    std::vector<double> y(expected.size(), -7.0);
    EvaluationPlan::BatchOptions options;
    options.threads = 1;
    ASSERT_EQ(plan.evaluate(x.data(), y.data(), count, options), 1);
    for (std::size_t k = 0; k < y.size(); ++k)
      ASSERT_TRUE(same_bits(expected[k], y[k])) << "value " << k;
    held.emplace_back(new char[8 + 8 * (shift % 5) + 4096 * (shift % 3)]);
  }
}

// The flag of a row turns -1 when one of its outputs is huge, and the batch
// reports -1 when any row does; rows stay independent of each other.
TEST(EvaluationPlan, HugeOutputsFlagTheirRowOnly) {
  System model = sized_model(1, {1});
  set_function(*model.read_Rule(0, 0), 0, CONSTMF, {1.0});
  set_consequent(*model.read_Rule(0, 0), {0.0, 1.0});  // y = x
  EvaluationPlan const plan(model);
  std::vector<double> x = {1.0, 9007199254740992.0, -kInf, 3.0, kNaN, 2.0, 1.0, 1.0, 5.0};
  std::vector<double> y(x.size());
  std::vector<int> flags(x.size());
  EvaluationPlan::BatchOptions options;
  options.flags = flags.data();
  EXPECT_EQ(plan.evaluate(x.data(), y.data(), x.size(), options), -1);
  EXPECT_EQ(flags, (std::vector<int>{1, -1, -1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(y[3], 3.0);
  EXPECT_TRUE(std::isnan(y[4]));
  std::vector<double> ordinary = {1.0, 2.0};
  EXPECT_EQ(plan.evaluate(ordinary.data(), y.data(), 2, EvaluationPlan::BatchOptions()), 1);
}

TEST(EvaluationPlan, WeightedAverageOfTwoConstantRules) {
  System model = sized_model(1, {2});
  set_function(*model.read_Rule(0, 0), 0, CONSTMF, {0.25});
  set_consequent(*model.read_Rule(0, 0), {1, 2});
  set_function(*model.read_Rule(1, 0), 0, CONSTMF, {0.75});
  set_consequent(*model.read_Rule(1, 0), {3, 0});
  EvaluationPlan const plan(model);
  double const x = 2.0;
  double y = 0.0;
  EXPECT_EQ(plan.evaluate(&x, &y), 1);
  EXPECT_EQ(y, 3.5);
}

// Functions equal in type and parameters are kept once per input, however
// many rules hold a copy; NOMF is never counted.
TEST(EvaluationPlan, KeepsEachDistinctFunctionOnce) {
  System grid = grid_system(make_grid_model(*find_grid_model_spec("M3")));
  EXPECT_EQ(EvaluationPlan(grid).functions(), 24u);
  System model = sized_model(2, {3, 2});
  for (int o = 0; o < 2; ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      set_function(*model.read_Rule(r, o), 0, GAUSSMF, {0.5, 1.0});
      set_function(*model.read_Rule(r, o), 1, NOMF, {});
    }
  set_function(*model.read_Rule(1, 0), 1, GAUSSMF, {0.5, 1.0});  // same as input 0's, other input
  set_function(*model.read_Rule(2, 0), 1, GAUSSMF, {0.5, 2.0});
  set_function(*model.read_Rule(0, 1), 1, SIGMF, {0.5, 1.0});  // same parameters, other type
  EvaluationPlan const plan(model);
  EXPECT_EQ(plan.functions(), 4u);
  EXPECT_EQ(plan.rules(), 5u);
}

TEST(EvaluationPlan, RefusesWhatEvaluateRefuses) {
  std::mt19937 rng(13);
  System fewer = random_model(rng, 1, {2, 2}, smooth_types());
  System holed = random_model(rng, 3, {2, 2}, smooth_types());
  clear_slot(holed, 1, 1, 2);
  struct Refusal {
    char const* name;
    System* model;
    EvaluationPlan::Status status;
  } const refusals[] = {
      {"fewer inputs than outputs", &fewer, EvaluationPlan::Status::FewerInputsThanOutputs},
      {"empty slot", &holed, EvaluationPlan::Status::EmptySlot},
  };
  for (Refusal const& r : refusals) {
    SCOPED_TRACE(r.name);
    EvaluationPlan const plan(*r.model);
    EXPECT_EQ(plan.status(), r.status);
    std::vector<double> x(3 * 9, 0.5), y(2 * 9, -7.0);
    EXPECT_EQ(plan.evaluate(x.data(), y.data()), 0);
    EXPECT_EQ(plan.evaluate(x.data(), y.data(), 9, EvaluationPlan::BatchOptions()), 0);
    EXPECT_EQ(y, std::vector<double>(2 * 9, -7.0));
  }
  EvaluationPlan const none;
  EXPECT_EQ(none.status(), EvaluationPlan::Status::Empty);
  double x = 0.0, y = -7.0;
  EXPECT_EQ(none.evaluate(&x, &y), 0);
  // No outputs: 1 and nothing written, as Evaluate.
  System empty;
  EvaluationPlan const nothing(empty);
  EXPECT_TRUE(nothing.ready());
  EXPECT_EQ(nothing.evaluate(&x, &y), 1);
  EXPECT_EQ(y, -7.0);
}

// A plan is a value: it outlives its model, copies evaluate alike, and a
// plan moved from is empty.
TEST(EvaluationPlan, IsAValueOfItsOwn) {
  std::mt19937 rng(14);
  System* model = new System(random_model(rng, 3, {4, 3}, with_nomf()));
  std::vector<double> x = points(rng, 3, 1, false), expected(2);
  ASSERT_EQ(Evaluate(x.data(), expected.data(), *model), 1);
  EvaluationPlan plan(*model);
  delete model;
  EvaluationPlan copy = plan;
  EvaluationPlan moved = std::move(plan);
  EXPECT_EQ(plan.status(), EvaluationPlan::Status::Empty);
  for (EvaluationPlan const* p : {&copy, &moved}) {
    std::vector<double> y(2);
    ASSERT_EQ(p->evaluate(x.data(), y.data()), 1);
    EXPECT_TRUE(same_bits(expected[0], y[0]));
    EXPECT_TRUE(same_bits(expected[1], y[1]));
  }
}

// A first model of m outputs and m + q inputs fed by a second of m inputs and q outputs.
struct FedPair {
  System first, second;
};

TEST(EvaluationPlan, FedFormEqualsEvaluateOfTwoModels) {
  std::mt19937 rng(15);
  std::vector<FedPair> pairs;
  pairs.push_back(
      {random_model(rng, 3, {5, 4}, with_nomf()), random_model(rng, 2, {3}, with_nomf())});
  pairs.push_back(
      {random_model(rng, 4, {6, 2}, smooth_types()), random_model(rng, 2, {4, 0}, smooth_types())});
  pairs.push_back({random_model(rng, 2, {7}, with_nomf()), random_model(rng, 1, {5}, with_nomf())});
  // Rules in grid order share their leading functions with the rule before.
  pairs.push_back({grid_system(make_grid_model(*find_grid_model_spec("M1"))),
                   random_model(rng, 1, {5}, with_nomf())});
  for (FedPair& pair : pairs) {
    int const m = pair.first.outputs();
    EvaluationPlan const first(pair.first), second(pair.second);
    for (bool special : {false, true}) {
      int const count = 41;
      std::vector<double> x = points(rng, m, count, special);
      std::vector<double> expected(static_cast<std::size_t>(m) * count);
      std::vector<int> expected_flags(count);
      for (int r = 0; r < count; ++r)
        expected_flags[r] = Evaluate(&x[r * m], &expected[r * m], pair.first, pair.second);
      for (int r = 0; r < count; ++r) {
        std::vector<double> y(m);
        ASSERT_EQ(first.evaluate_fed(second, &x[r * m], y.data()), expected_flags[r]);
        for (int o = 0; o < m; ++o) ASSERT_TRUE(same_bits(expected[r * m + o], y[o]));
      }
      for (Kernel kernel : kKernels)
        for (unsigned threads : {1u, 3u}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, " + kernel_name(kernel));
          std::vector<double> y(expected.size());
          std::vector<int> flags(count);
          EvaluationPlan::BatchOptions options;
          options.threads = threads;
          options.kernel = kernel;
          options.flags = flags.data();
          EXPECT_NE(first.evaluate_fed(second, x.data(), y.data(), count, options), 0);
          EXPECT_EQ(flags, expected_flags);
          for (std::size_t k = 0; k < y.size(); ++k) ASSERT_TRUE(same_bits(expected[k], y[k]));
        }
    }
  }
}

TEST(EvaluationPlan, FedFormRefusesModelsThatDoNotFit) {
  std::mt19937 rng(16);
  System first = random_model(rng, 3, {2, 2}, smooth_types());
  System wrong_inputs = random_model(rng, 3, {2}, smooth_types());
  System wrong_outputs = random_model(rng, 2, {2, 2}, smooth_types());
  for (System* second : {&wrong_inputs, &wrong_outputs}) {
    EvaluationPlan const a(first), b(*second);
    double x[2] = {0.1, 0.2}, y[2] = {-7.0, -7.0};
    EXPECT_EQ(Evaluate(x, y, first, *second), 0);
    EXPECT_EQ(a.evaluate_fed(b, x, y), 0);
    EXPECT_EQ(a.evaluate_fed(b, x, y, 1, EvaluationPlan::BatchOptions()), 0);
    EXPECT_EQ(y[0], -7.0);
    EXPECT_EQ(y[1], -7.0);
  }
}

// The linearization through the plan's tables is the model's one pass under
// either conjunction, bit for bit: entries, outputs and flag, at points of every kind (the special
// values included, where entries are NaN or flagged).
TEST(EvaluationPlan, LinearizationEqualsTheOnePassBitForBit) {
  std::mt19937 rng(31);
  for (Case& c : cases())
    for (const tskfuzzy::Conjunction conjunction :
         {tskfuzzy::Conjunction::Product, tskfuzzy::Conjunction::Minimum}) {
      const EvaluationPlan plan(c.model, conjunction);
      const int n = c.model.inputs(), m = c.model.outputs(), q = n - m;
      const std::vector<double> x = points(rng, n, 6, c.special);
      for (int p = 0; p < 6; ++p) {
        SCOPED_TRACE(c.name + ", point " + std::to_string(p) +
                     (conjunction == tskfuzzy::Conjunction::Minimum ? ", least" : ", product"));
        const double* point = &x[static_cast<std::size_t>(p) * n];
        std::vector<std::vector<double>> a(2 * m, std::vector<double>(m, -7.0)),
            b(2 * m, std::vector<double>(q, -7.0));
        std::vector<double*> A, B;
        for (auto& row : a) A.push_back(row.data());
        for (auto& row : b) B.push_back(row.data());
        std::vector<double> y(m, -7.0), y_plan(m, -7.0);
        const int expected = linearize_system_one_pass(c.model, point, point + m, A.data(),
                                                       B.data(), y.data(), conjunction);
        ASSERT_EQ(plan.linearize(point, point + m, A.data() + m, B.data() + m, y_plan.data()),
                  expected);
        for (int i = 0; i < m; ++i) {
          for (int t = 0; t < m; ++t) EXPECT_TRUE(same_bits(a[i][t], a[m + i][t])) << i << "," << t;
          for (int l = 0; l < q; ++l) EXPECT_TRUE(same_bits(b[i][l], b[m + i][l])) << i << "," << l;
          EXPECT_TRUE(same_bits(y[i], y_plan[i])) << "output " << i;
        }
      }
    }
  EXPECT_EQ(EvaluationPlan().linearize(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Models for the product's pass over the plan's tables beside cases(), with
// points for each: grids of triangles and Gaussians, whose rules go silent
// at every depth of the rules' shared entries, at random spots, at the
// functions' centres (where the neighbouring triangles have value 0 and a
// slope) and far outside, where no rule fires; 8 inputs, the most the pass
// takes in fixed arrays, and 9; degrees past the largest double beside zero
// coefficients, negative degrees and coefficients of either zero, and an
// infinite coefficient.
struct LinearizationCase {
  std::string name;
  System model;
  std::vector<std::vector<double>> points;
};

std::vector<LinearizationCase> product_cases() {
  std::vector<LinearizationCase> all;
  std::mt19937 rng(41);
  const GridModelSpec grids[] = {{"4 by 4 by 4, triangles", {4, 4, 4}, 1, true, 3},
                                 {"8 inputs, 2 outputs", {2, 3, 2, 2, 3, 2, 2, 2}, 2, true, 4},
                                 {"9 inputs", {2, 2, 3, 2, 2, 2, 2, 2, 2}, 1, true, 5}};
  for (const GridModelSpec& spec : grids) {
    const GridModel grid = make_grid_model(spec);
    LinearizationCase c{spec.name, grid_system(grid), grid_check_points(grid, 4, 6)};
    for (int p = 0; p < 4; ++p) {
      std::vector<double> centre;
      for (const auto& functions : grid.functions)
        centre.push_back(functions[rng() % functions.size()].params[1]);
      c.points.push_back(centre);
    }
    std::vector<double> outside;
    for (int i = 0; i < grid.inputs; ++i) outside.push_back(grid.in_max[i] + 100.0 * (i + 1));
    c.points.push_back(outside);
    all.push_back(std::move(c));
  }
  const std::vector<std::vector<double>> spots = {
      {0.1, -0.4, 0.7}, {-1.2, 0.3, 0.0}, {0.5, 1.5, -0.9}, {0.0, 0.0, 0.0}};
  // Constants of 1e200, 1e300 and 1e200 (or Gaussians): degrees of
  // infinity, while every value and slope and the products of the values
  // before and after input 1 are finite; input 1, of slope 0, has
  // coefficient 0 in every rule, so that its entries stay 0.
  System huge = random_model(rng, 3, {4}, smooth_types());
  for (int r = 0; r < 4; ++r) {
    Rule& rule = *huge.read_Rule(r, 0);
    for (int i : {0, 2}) {
      if ((r + i / 2) % 2 == 0) {
        set_function(rule, i, CONSTMF, {1e200 * (r + 1)});
      } else {
        set_function(rule, i, GAUSSMF, {0.4, 0.3 + 0.2 * i});
      }
    }
    set_function(rule, 1, CONSTMF, {1e300});
    set_consequent(rule, {0.5 * r, r == 1 ? 0.0 : 1.0, r == 2 ? -0.0 : 0.0, 0.25});
  }
  // Negative constants: negative degrees, beside coefficients of 0 and -0.
  System negative = random_model(rng, 3, {5, 3}, smooth_types());
  for (int o = 0; o < 2; ++o)
    for (int r = 0; r < negative.rules(o); ++r) {
      Rule& rule = *negative.read_Rule(r, o);
      set_function(rule, r % 3, CONSTMF, {-0.5 - r});
      set_consequent(rule, {r % 2 == 0 ? -0.0 : 0.3, 0.0, -0.0, 0.1 * r});
    }
  // An infinite coefficient: consequents and their weighted mean infinite;
  // input 1 untested in every rule, so its slopes are 0 against them.
  System infinite = random_model(rng, 3, {4}, smooth_types());
  for (int r = 0; r < 4; ++r) {
    Rule& rule = *infinite.read_Rule(r, 0);
    set_function(rule, 1, NOMF, {});
    if (r == 2) {
      EXPECT_EQ(rule.write_TSK(kInf, 3), 1);
    }
  }
  all.push_back({"degrees past the largest double", std::move(huge), spots});
  all.push_back({"negative degrees, zero coefficients", std::move(negative), spots});
  all.push_back({"an infinite coefficient", std::move(infinite), spots});
  return all;
}

// The product's pass through the tables is the model's one pass bit for bit
// with every kernel, on the models and points that take its shortcuts.
TEST(EvaluationPlan, LinearizationEqualsTheOnePassWithEveryKernel) {
  for (LinearizationCase& c : product_cases()) {
    const EvaluationPlan plan(c.model);
    const int n = c.model.inputs(), m = c.model.outputs(), q = n - m;
    for (std::size_t p = 0; p < c.points.size(); ++p) {
      const double* point = c.points[p].data();
      std::vector<std::vector<double>> a(m, std::vector<double>(m, -7.0)),
          b(m, std::vector<double>(q, -7.0));
      std::vector<double*> A, B;
      for (auto& row : a) A.push_back(row.data());
      for (auto& row : b) B.push_back(row.data());
      std::vector<double> y(m, -7.0);
      const int expected = linearize_system_one_pass(c.model, point, point + m, A.data(), B.data(),
                                                     y.data(), tskfuzzy::Conjunction::Product);
      for (Kernel kernel : kKernels) {
        SCOPED_TRACE(c.name + ", point " + std::to_string(p) + ", " + kernel_name(kernel));
        std::vector<std::vector<double>> a_plan(m, std::vector<double>(m, -7.0)),
            b_plan(m, std::vector<double>(q, -7.0));
        std::vector<double*> A_plan, B_plan;
        for (auto& row : a_plan) A_plan.push_back(row.data());
        for (auto& row : b_plan) B_plan.push_back(row.data());
        std::vector<double> y_plan(m, -7.0);
        ASSERT_EQ(
            plan.linearize(point, point + m, A_plan.data(), B_plan.data(), y_plan.data(), kernel),
            expected);
        for (int i = 0; i < m; ++i) {
          for (int t = 0; t < m; ++t)
            EXPECT_TRUE(same_bits(a[i][t], a_plan[i][t])) << "A " << i << "," << t;
          for (int l = 0; l < q; ++l)
            EXPECT_TRUE(same_bits(b[i][l], b_plan[i][l])) << "B " << i << "," << l;
          EXPECT_TRUE(same_bits(y[i], y_plan[i])) << "output " << i;
        }
      }
    }
  }
}

// The fast exp differs from std::exp by at most a few units in the last
// place of each Gaussian degree; the outputs stay within a few ulps of the
// output's scale, with every kernel, and do not depend on the number of
// threads. Without SLEEF the fast mode computes exactly.
TEST(EvaluationPlan, FastExpStaysCloseToExact) {
  std::mt19937 rng(17);
  for (Case& c : cases()) {
    if (c.special) continue;
    EvaluationPlan const plan(c.model);
    int const n = c.model.inputs(), m = c.model.outputs(), count = 99;
    std::vector<double> x = points(rng, n, count, false), exact;
    std::vector<int> flags;
    declared(c.model, x, count, exact, flags);
    for (Kernel kernel : kKernels) {
      SCOPED_TRACE(c.name + ", " + kernel_name(kernel));
      std::vector<double> fast(m * count), threaded(m * count);
      EvaluationPlan::BatchOptions options;
      options.exp = EvaluationPlan::Exp::Fast;
      options.kernel = kernel;
      ASSERT_EQ(plan.evaluate(x.data(), fast.data(), count, options), 1);
      options.threads = 3;
      ASSERT_EQ(plan.evaluate(x.data(), threaded.data(), count, options), 1);
      for (std::size_t k = 0; k < fast.size(); ++k) {
        ASSERT_TRUE(same_bits(fast[k], threaded[k])) << "value " << k;
        if (!EvaluationPlan::fast_exp_available()) {
          EXPECT_TRUE(same_bits(exact[k], fast[k]));
          continue;
        }
        EXPECT_NEAR(fast[k], exact[k], 1e-13 * (1.0 + std::fabs(exact[k]))) << "value " << k;
      }
    }
  }
}

}  // namespace
