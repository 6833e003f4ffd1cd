// Writing and reading TXT model files: 6 inputs, 2 outputs, every type of function.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "algorithms/utilities.h"

namespace {

// rules rules in all, half on each output; input i of rule r gets type (6r+i) mod 14.
System mixed_model(int rules) {
  int const n_in = 6;
  // The second output takes the odd rule: 7 rules split into 3 and 4.
  int counts[] = {rules / 2, rules - rules / 2};
  System model(n_in, 2, counts);
  // The fixed seed gives the same model for the same rule count, so both benchmarks handle equal
  // content.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  // Runs on across the outputs, unlike r, so the cycle of types does not restart at the second
  // one.
  int k = 0;
  for (int o = 0; o < 2; ++o)
    for (int r = 0; r < counts[o]; ++r, ++k) {
      Rule* rule = model.read_Rule(r, o);
      for (int i = 0; i < n_in; ++i) {
        // The type is set before the parameters because it decides how many n_param reports. Rule
        // 1, input 2 gets type 8.
        rule->change_function(static_cast<TYPE_MF>((n_in * k + i) % MF_TYPE_COUNT), i);
        Membership* mf = rule->read_function(i);
        for (int p = 0; p < mf->n_param(); ++p) mf->edit(p, value(rng));
      }
      // Seven coefficients for six inputs, hence the <=.
      for (int j = 0; j <= n_in; ++j) rule->write_TSK(value(rng), j);
    }
  return model;
}

// The process id keeps benchmark runs going on at the same time from sharing a file.
std::string bench_path() {
  return (std::filesystem::temp_directory_path() /
          ("tsk_txt_bench_" + std::to_string(getpid()) + ".txt"))
      .string();
}

// Call it before the file is removed: this form of file_size throws when the file is missing.
void report(benchmark::State& state, std::string const& path, int rules) {
  auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["rules/s"] = benchmark::Counter(static_cast<double>(rules) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
  state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_WriteTxt(benchmark::State& state) {
  int rules = static_cast<int>(state.range(0));
  System model = mixed_model(rules);
  std::string path = bench_path();
  for (auto _ : state)
    if (!System2TXT(model, path.c_str())) state.SkipWithError("write failed");
  report(state, path, rules);
  // The overload with an error code does not throw if the file cannot be removed.
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

void BM_ReadTxt(benchmark::State& state) {
  int rules = static_cast<int>(state.range(0));
  std::string path = bench_path();
  {
    // The block frees the source model before timing starts.
    System model = mixed_model(rules);
    if (!System2TXT(model, path.c_str())) state.SkipWithError("write failed");
  }
  for (auto _ : state) {
    // A fresh model each pass, so its construction and destruction are part of the time.
    System model;
    if (!TXT2System(path.c_str(), model)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(model);
  }
  report(state, path, rules);
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// 10,000 rules is the size of interest; the others show time growing linearly with the file.
BENCHMARK(BM_WriteTxt)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTxt)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
