// Evaluation, activation, linearization and extraction on the benchmark
// models M1 to M4, beside a plain reference loop and, when it is installed,
// fuzzylite.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "bench_models.h"
#include "matlab/aux_matlab.h"
#include "mex_host.h"

#ifdef TSK_BENCH_FUZZYLITE
#include <fl/Headers.h>
#endif

namespace {

// Times the library's calls beside other evaluators of the same models and refuses to time a model
// whose evaluators disagree. Each benchmark gets its model from model(), which loads it on first
// use, compares the results on the check points and sets ok, and each tests ok before its timed
// loop. The library's system and the reference's flat copy come from the same file through
// separate readers, so the comparison covers reading as well as evaluation. The check points serve
// both comparison and timing, the random ones timing alone.
struct Model {
  bool ok = false;
  FlatModel flat;
  System system;
  std::vector<std::vector<double>> check, random;
#ifdef TSK_BENCH_FUZZYLITE
  std::unique_ptr<fl::Engine> engine;
#endif
};

#ifdef TSK_BENCH_FUZZYLITE
// The engine keeps the point in its own variables: inputs are set first, process() computes the
// outputs, and only then can they be read.
void fuzzylite_evaluate(fl::Engine& engine, double const* x, double* y) {
  for (std::size_t i = 0; i < engine.numberOfInputVariables(); ++i)
    engine.getInputVariable(i)->setValue(x[i]);
  engine.process();
  for (std::size_t o = 0; o < engine.numberOfOutputVariables(); ++o)
    y[o] = engine.getOutputVariable(o)->getValue();
}
#endif

// Largest |a - b| / (1 + |b|) over the outputs.
double gap(std::vector<double> const& a, std::vector<double> const& b) {
  // The 1 in the denominator makes the measure relative for large values and absolute near zero:
  // 1001 against 1000 gives 1/1001, about 0.001, and 0.001 against 0 gives 0.001. b must be at
  // least as long as a.
  double worst = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k)
    worst = std::max(worst, std::fabs(a[k] - b[k]) / (1.0 + std::fabs(b[k])));
  return worst;
}

// Loads the model once and checks that every evaluator agrees on its check points.
Model& model(std::string const& name) {
  // Entries are never removed, so the returned reference stays valid while later models are added.
  // Google Benchmark may call one benchmark function several times to settle its iteration count,
  // and those calls find the model here.
  static std::map<std::string, std::unique_ptr<Model>> models;
  std::unique_ptr<Model>& slot = models[name];
  if (slot) return *slot;
  // The slot is filled before loading, so a model that fails is not tried again: later calls
  // return it with ok still false.
  slot = std::make_unique<Model>();
  Model& m = *slot;
  std::string const dir = TSK_BENCH_MODELS;
  std::string const path = dir + "/" + name + ".fis";
  // The library's model comes through readfis and the FIS reader; the
  // reference loop's flat copy through the benchmark's own reader.
  MxArrayPtr source(mxCreateString(path.c_str()));
  if (!readModel(source.get(), m.system) || !read_flat_model(path, m.flat)) {
    std::fprintf(stderr, "%s: cannot read %s\n", name.c_str(), path.c_str());
    return m;
  }
  int const n = m.flat.inputs;
  std::size_t const outputs = m.flat.outputs.size();
  m.check = read_points(dir + "/check_" + name + ".txt", n);
  if (m.check.empty()) {
    std::fprintf(stderr, "%s: no check points\n", name.c_str());
    return m;
  }
  // The fixed seed repeats the same 256 points in each run of the program, which keeps timings of
  // separate runs comparable.
  std::mt19937 rng(2024);
  for (int k = 0; k < 256; ++k) {
    std::vector<double> point(n);
    for (int i = 0; i < n; ++i)
      point[i] = std::uniform_real_distribution<double>(m.flat.in_min[i], m.flat.in_max[i])(rng);
    m.random.push_back(point);
  }
#ifdef TSK_BENCH_FUZZYLITE
  m.engine = load_fuzzylite(path);
#endif
  // In a build without fuzzylite its gap stays 0 and passes the test below.
  double library_gap = 0.0, fuzzylite_gap = 0.0;
  for (auto const& point : m.check) {
    std::vector<double> mine(outputs), reference(outputs);
    if (Evaluate(point.data(), mine.data(), m.system) != 1) {
      std::fprintf(stderr, "%s: Evaluate failed\n", name.c_str());
      return m;
    }
    reference_evaluate(m.flat, point.data(), reference.data());
    library_gap = std::max(library_gap, gap(mine, reference));
#ifdef TSK_BENCH_FUZZYLITE
    std::vector<double> theirs(outputs);
    fuzzylite_evaluate(*m.engine, point.data(), theirs.data());
    fuzzylite_gap = std::max(fuzzylite_gap, gap(theirs, reference));
#endif
  }
  std::fprintf(stderr,
               "%s: %zu check points, largest relative gap to the reference: %.1e (Evaluate)",
               name.c_str(), m.check.size(), library_gap);
#ifdef TSK_BENCH_FUZZYLITE
  std::fprintf(stderr, ", %.1e (fuzzylite)", fuzzylite_gap);
#endif
  std::fprintf(stderr, "\n");
  // The earlier returns leave ok false, so this is reached only when Evaluate succeeded at every
  // check point. The limit leaves room for little more than rounding: about 1e-9 at an output of
  // 1000.
  m.ok = library_gap <= 1e-12 && fuzzylite_gap <= 1e-12;
  if (!m.ok) std::fprintf(stderr, "%s: the evaluators disagree\n", name.c_str());
  return m;
}

// Runs evaluate(point, y) over the points; one item is one point.
template <typename F>
void over_points(benchmark::State& state, Model& m, bool random, F evaluate) {
  if (!m.ok) {
    state.SkipWithError("model not loaded or evaluators disagree");
    return;
  }
  auto const& points = random ? m.random : m.check;
  std::vector<double> y(m.flat.outputs.size());
  for (auto _ : state)
    for (auto const& point : points) {
      evaluate(point.data(), y.data());
      // Nothing reads y, so these two calls keep the compiler from dropping the evaluation as dead
      // code.
      benchmark::DoNotOptimize(y.data());
      benchmark::ClobberMemory();
    }
  // One iteration covers the whole set: 10 iterations over the 256 random points count as 2560
  // items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

void evaluate_bench(benchmark::State& state, std::string const& name, bool random) {
  Model& m = model(name);
  over_points(state, m, random, [&m](double const* x, double* y) { Evaluate(x, y, m.system); });
}

void reference_bench(benchmark::State& state, std::string const& name, bool random) {
  Model& m = model(name);
  over_points(state, m, random,
              [&m](double const* x, double* y) { reference_evaluate(m.flat, x, y); });
}

#ifdef TSK_BENCH_FUZZYLITE
void fuzzylite_bench(benchmark::State& state, std::string const& name, bool random) {
  Model& m = model(name);
  over_points(state, m, random,
              [&m](double const* x, double* y) { fuzzylite_evaluate(*m.engine, x, y); });
}
#endif

// Degree and gradient of every rule of output 0 at the first check point.
void activation_bench(benchmark::State& state, std::string const& name) {
  Model& m = model(name);
  if (!m.ok) return state.SkipWithError("model not loaded");
  // ok implies at least one check point, which makes check[0] valid.
  std::vector<double> x = m.check[0], gradient(m.flat.inputs);
  int const rules = m.system.rules(0);
  for (auto _ : state)
    for (int r = 0; r < rules; ++r) {
      double degree;
      activation(m.system, 0, r, x.data(), &degree, gradient.data());
      benchmark::DoNotOptimize(degree);
      benchmark::DoNotOptimize(gradient.data());
    }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rules);
}

// A and B at the first check point, closed form or differences.
void linear_bench(benchmark::State& state, std::string const& name, bool closed_form) {
  Model& m = model(name);
  if (!m.ok) return state.SkipWithError("model not loaded");
  // The first values of a point are the state, one per output, and the remaining q the external
  // inputs, so the model needs at least as many inputs as outputs. With 3 inputs and 2 outputs q
  // is 1, A is 2 x 2 and B is 2 x 1.
  int const outputs = m.system.outputs(), q = m.system.inputs() - outputs;
  std::vector<double> const& point = m.check[0];
  std::vector<std::vector<double>> a(outputs, std::vector<double>(outputs)),
      b(outputs, std::vector<double>(q));
  // Both calls take a matrix as an array of row pointers. These point into a and b, which must not
  // be resized afterwards.
  std::vector<double*> A, B;
  for (int i = 0; i < outputs; ++i) {
    A.push_back(a[i].data());
    B.push_back(b[i].data());
  }
  std::vector<double> y0(outputs);
  for (auto _ : state) {
    int flag = closed_form ? linearization(m.system, point.data(), point.data() + outputs, A.data(),
                                           B.data(), y0.data())
                           : linearaprox(m.system, point.data(), point.data() + outputs, A.data(),
                                         B.data(), 1e-6, y0.data());
    benchmark::DoNotOptimize(flag);
    benchmark::ClobberMemory();
  }
}

// Every second rule of every output.
void subsystem_bench(benchmark::State& state, std::string const& name) {
  Model& m = model(name);
  if (!m.ok) return state.SkipWithError("model not loaded");
  std::vector<int> outputs, rules;
  // The two lists run in parallel: entry k selects rule rules[k] of output outputs[k]. An output
  // with 5 rules contributes rules 0, 2 and 4.
  for (int o = 0; o < m.system.outputs(); ++o)
    for (int r = 0; r < m.system.rules(o); r += 2) {
      outputs.push_back(o);
      rules.push_back(r);
    }
  for (auto _ : state) {
    // A new result per iteration keeps extractions independent; its construction and destruction
    // count in the measured time.
    System result;
    int status =
        subSystem(m.system, result, static_cast<int>(outputs.size()), outputs.data(), rules.data());
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * outputs.size()));
}

// The lambda runs while this constant is initialized, which registers the benchmarks without a
// call from elsewhere.
int const kRegistered = [] {
  for (std::string name : {"M1", "M2", "M3", "M4"})
    for (bool random : {false, true}) {
      std::string const points = random ? "/random" : "/check";
      benchmark::RegisterBenchmark(("Evaluate/" + name + points).c_str(), evaluate_bench, name,
                                   random);
      benchmark::RegisterBenchmark(("Reference/" + name + points).c_str(), reference_bench, name,
                                   random);
#ifdef TSK_BENCH_FUZZYLITE
      benchmark::RegisterBenchmark(("Fuzzylite/" + name + points).c_str(), fuzzylite_bench, name,
                                   random);
#endif
    }
  for (std::string name : {"M1", "M2", "M3", "M4"})
    benchmark::RegisterBenchmark(("Activation/" + name).c_str(), activation_bench, name);
  // The last argument is closed_form: true times linearization, false linearaprox.
  for (std::string name : {"M1", "M2", "M3"}) {
    benchmark::RegisterBenchmark(("Linearization/" + name).c_str(), linear_bench, name, true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Linearaprox/" + name).c_str(), linear_bench, name, false)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("SubSystem/M4/every-second-rule", subsystem_bench, "M4")
      ->Unit(benchmark::kMillisecond);
  return 0;
}();

}  // namespace
