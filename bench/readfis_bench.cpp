// Reading the benchmark models' FIS files through the host's readfis, and
// writing them back with writefis.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

namespace {

std::string model_file(int64_t k) {
  return std::string(TSK_BENCH_MODELS) + "/M" + std::to_string(k) + ".fis";
}

// The caller owns the returned array through its holder, and a failed call gives an empty one. The
// name is freed on return.
MxArrayPtr read(const std::string& path) {
  MxArrayPtr name(mxCreateString(path.c_str()));
  mxArray* prhs[] = {name.get()};
  mxArray* plhs[1];
  if (mexCallMATLAB(1, plhs, 1, prhs, "readfis") != 0) return nullptr;
  return MxArrayPtr(plhs[0]);
}

void BM_readfis(benchmark::State& state) {
  const std::string path = model_file(state.range(0));
  for (auto _ : state) {
    MxArrayPtr fis = read(path);
    if (!fis) state.SkipWithError("readfis failed");
    benchmark::DoNotOptimize(fis.get());
  }
}
BENCHMARK(BM_readfis)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

void BM_writefis(benchmark::State& state) {
  // Read once, before the loop, so that only writing is timed.
  const MxArrayPtr fis = read(model_file(state.range(0)));
  if (!fis) state.SkipWithError("readfis failed");
  const std::string out = "readfis_bench_out.fis";
  MxArrayPtr name(mxCreateString(out.c_str()));
  // Borrowed pointers: fis and name keep ownership and must live until the loop ends.
  mxArray* prhs[] = {fis.get(), name.get()};
  // The test of fis keeps a null model from reaching writefis. Each pass writes to the same path,
  // and the file is removed once afterwards.
  for (auto _ : state)
    if (fis && mexCallMATLAB(0, nullptr, 2, prhs, "writefis") != 0)
      state.SkipWithError("writefis failed");
  std::remove(out.c_str());
}
BENCHMARK(BM_writefis)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
