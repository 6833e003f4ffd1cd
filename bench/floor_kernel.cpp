// The AVX2 floor kernel of engine_bench.
#include "floor_kernel.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "model/constants.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The intrinsics, the target attribute and the processor checks need this platform and compiler
// family; elsewhere the stubs at the end take their place.
#define TSK_FLOOR_KERNEL 1
#endif

// Stores each distinct function once, across all rules and outputs, and gives every rule n indices
// into that list. The kernel then computes a shared function once per block of points.
FloorModel floor_model_of(const FlatModel& flat) {
  FloorModel model;
  const int n = flat.inputs;
  model.n = n;
  std::map<std::array<std::uint64_t, 5>, std::uint32_t> seen;
  for (const FlatModel::Output& out : flat.outputs) {
    FloorModel::Output o;
    o.rules = out.rules;
    o.coeffs = out.coeffs;
    for (int r = 0; r < out.rules; ++r)
      for (int k = 0; k < n; ++k) {
        const std::size_t f = static_cast<std::size_t>(r) * n + k;
        // The input number is part of the key, so equal functions on two inputs stay separate
        // entries.
        std::array<std::uint64_t, 5> key{static_cast<std::uint64_t>(k),
                                         static_cast<std::uint64_t>(out.types[f])};
        // The parameters are compared by their bits, which gives the map a strict order even for
        // NaN; 0.0 and -0.0 count as different.
        std::memcpy(&key[2], &out.params[f * 3], 3 * sizeof(double));
        // The size of the list is the index a new entry would get. When the key is already there,
        // emplace leaves the old index in place, and that one is used below.
        auto found = seen.emplace(key, static_cast<std::uint32_t>(model.type.size()));
        if (found.second) {
          model.input.push_back(k);
          model.type.push_back(out.types[f]);
          model.params.insert(model.params.end(), &out.params[f * 3], &out.params[f * 3] + 3);
        }
        o.index.push_back(found.first->second);
      }
    model.outputs.push_back(std::move(o));
  }
  return model;
}

#ifdef TSK_FLOOR_KERNEL

// Must be true before floor_evaluate is called, since rules is compiled for AVX2 and FMA whatever
// the processor.
bool floor_available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

namespace {

// Four vectors of four doubles; the fixed 4s in rules depend on this value.
constexpr int kLanes = 16;

// The function values of 16 points, entry e of lane l at values[e * 16 + l].
void function_values(const FloorModel& model, const double* x, double* values) {
  const int n = model.n;
  for (std::size_t e = 0; e < model.type.size(); ++e) {
    const double* p = &model.params[e * 3];
    for (int l = 0; l < kLanes; ++l) {
      const double v = x[l * n + model.input[e]];
      // A type that is neither of the two below keeps the constant 1.
      double f = 1.0;
      if (model.type[e] == GAUSSMF) {
        const double u = (v - p[0]) / p[1];
        f = std::exp(-u * u);
      } else if (model.type[e] == TRIMF) {
        // A branch is taken only when its interval has a width, so neither division is by zero.
        // With parameters 0, 1, 3, v = 1 gives 1 and v = 2 gives 0.5; a NaN fails every comparison
        // and gives 0.
        f = p[0] < v && v <= p[1]  ? (v - p[0]) / (p[1] - p[0])
            : p[1] < v && v < p[2] ? (p[2] - v) / (p[2] - p[1])
                                   : 0.0;
      }
      values[e * kLanes + l] = f;
    }
  }
}

// Fused is a template argument so that the choice is made at compile time, outside the inner
// loops.
template <bool Fused>
__attribute__((target("avx2,fma"))) void rules(const FloorModel& model, const double* values,
                                               const double* xt, double* y) {
  const int n = model.n, m = static_cast<int>(model.outputs.size());
  for (int o = 0; o < m; ++o) {
    const FloorModel::Output& out = model.outputs[o];
    __m256d num[4], den[4];
    for (int i = 0; i < 4; ++i) num[i] = den[i] = _mm256_setzero_pd();
    const std::uint32_t* index = out.index.data();
    const double* a = out.coeffs.data();
    // The four vectors side by side, so that their chains of multiplies
    // and adds overlap.
    for (int r = 0; r < out.rules; ++r, index += n, a += n + 1) {
      __m256d w[4], z[4];
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) {
        // The product starts from the first function instead of from 1, which saves a multiply but
        // needs at least one input.
        w[i] = _mm256_loadu_pd(values + index[0] * kLanes + 4 * i);
        z[i] = _mm256_set1_pd(a[0]);
      }
      for (int k = 1; k < n; ++k)
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
          w[i] = _mm256_mul_pd(w[i], _mm256_loadu_pd(values + index[k] * kLanes + 4 * i));
      for (int k = 0; k < n; ++k) {
        const __m256d c = _mm256_set1_pd(a[k + 1]);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
          const __m256d xk = _mm256_loadu_pd(xt + k * kLanes + 4 * i);
          // The fused form rounds once and the other twice, so the two can differ in the last
          // bits.
          z[i] = Fused ? _mm256_fmadd_pd(c, xk, z[i]) : _mm256_add_pd(z[i], _mm256_mul_pd(c, xk));
        }
      }
#pragma GCC unroll 4
      for (int i = 0; i < 4; ++i) {
        num[i] = Fused ? _mm256_fmadd_pd(w[i], z[i], num[i])
                       : _mm256_add_pd(num[i], _mm256_mul_pd(w[i], z[i]));
        den[i] = _mm256_add_pd(den[i], w[i]);
      }
    }
    for (int i = 0; i < 4; ++i) {
      double nums[4], dens[4];
      _mm256_storeu_pd(nums, num[i]);
      _mm256_storeu_pd(dens, den[i]);
      // Lane l of vector i is point 4i + l: with two outputs, i = 2, l = 1 and o = 1 write y[19].
      for (int l = 0; l < 4; ++l) y[(4 * i + l) * m + o] = nums[l] / dens[l];
    }
  }
}

}  // namespace

void floor_evaluate(const FloorModel& model, const double* x, double* y, int points, bool fused) {
  const int n = model.n, m = static_cast<int>(model.outputs.size());
  std::vector<double> values(model.type.size() * kLanes), xt(static_cast<std::size_t>(n) * kLanes);
  // Only full blocks are evaluated: with 40 points, the last 8 rows of y would be left untouched.
  for (int p = 0; p + kLanes <= points; p += kLanes) {
    const double* rows = x + static_cast<std::size_t>(p) * n;
    function_values(model, rows, values.data());
    // Transposes the block so that the 16 values of one input lie together and load as whole
    // vectors. function_values reads the rows as they come.
    for (int k = 0; k < n; ++k)
      for (int l = 0; l < kLanes; ++l) xt[k * kLanes + l] = rows[l * n + k];
    double* out = y + static_cast<std::size_t>(p) * m;
    if (fused)
      rules<true>(model, values.data(), xt.data(), out);
    else
      rules<false>(model, values.data(), xt.data(), out);
  }
}

#else

bool floor_available() { return false; }
// Writes nothing to y, so callers must ask floor_available first.
void floor_evaluate(const FloorModel&, const double*, double*, int, bool) {}

#endif
