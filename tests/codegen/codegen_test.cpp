// The generated code of every fixture, compiled with this build's C compiler
// (or, as codegen_clang_test, with clang), against the library: in double
// precision, Evaluate's flags and outputs and the closed-form linearization's
// A, B, y0 and flag bit for bit, at points inside and outside the ranges, on
// every corner of the shapes, at infinities and at NaN; in single precision,
// close to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "algorithms/conjunction.h"
#include "algorithms/utilities.h"
#include "fixture_table.h"
#include "fixtures.h"

#ifdef TSK_CODEGEN_CLANG
#define CODEGEN_SUITE CodegenClang
#else
#define CODEGEN_SUITE Codegen
#endif

namespace {

// Equal bits, or both NaN (a NaN's payload may differ with the order a
// compiler gives a product's operands).
bool same(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  std::uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

std::string text_of(const std::vector<double>& point) {
  std::string text;
  char buffer[40];
  for (double v : point) {
    std::snprintf(buffer, sizeof buffer, "%s%.17g", text.empty() ? "" : " ", v);
    text += buffer;
  }
  return text;
}

const CodegenFixture* fixture(const std::string& name) {
  for (int i = 0; i < codegen_fixture_count; ++i)
    if (name == codegen_fixtures[i].name) return &codegen_fixtures[i];
  return nullptr;
}

// Points of the model's inputs: random inside and around the ranges; each
// input at every parameter of its functions (the shapes' corners), at 0, -0,
// the infinities, NaN and extreme values, with the other inputs random.
std::vector<std::vector<double>> points_of(System& system, int random_count) {
  int const n = system.inputs();
  std::mt19937_64 generator(2024);
  auto random_point = [&](double widen) {
    std::vector<double> x(n);
    for (int k = 0; k < n; ++k) {
      double const low = system.in_min(k), high = system.in_max(k), span = high - low;
      x[k] = std::uniform_real_distribution<double>(low - widen * span,
                                                    high + widen * span)(generator);
    }
    return x;
  };
  std::vector<std::vector<double>> points;
  for (int i = 0; i < random_count; ++i) points.push_back(random_point(i % 2 == 0 ? 0.0 : 0.5));
  double const inf = std::numeric_limits<double>::infinity();
  double const nan = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < n; ++k) {
    std::set<double> values = {0.0, -0.0, inf, -inf, nan, 1e300, -1e300, 1e-310, 4.9e-324};
    for (int o = 0; o < system.outputs(); ++o)
      for (int r = 0; r < system.rules(o); ++r) {
        Membership* mf = system.read_Rule(r, o)->read_function(k);
        for (int p = 0; p < mf->n_param(); ++p) {
          values.insert(mf->read(p));
          values.insert(std::nextafter(mf->read(p), inf));
        }
      }
    for (double v : values) {
      std::vector<double> x = random_point(0.0);
      x[k] = v;
      points.push_back(x);
    }
  }
  // Every input at one value, where the least of equal degrees ties; and a
  // NaN in every input at once.
  for (double v : {-1.0, -0.5, -0.2, 0.0, 0.2, 0.3, 0.5, 1.0, inf})
    points.push_back(std::vector<double>(n, v));
  points.push_back(std::vector<double>(n, nan));
  return points;
}

class CODEGEN_SUITE : public ::testing::TestWithParam<std::string> {};

TEST_P(CODEGEN_SUITE, EvaluatesAsTheLibraryBitForBit) {
  for (CodegenModel& model : codegen_models()) {
    if (model.name != GetParam()) continue;
    const CodegenFixture* code = fixture(model.name);
    ASSERT_NE(code, nullptr);
    int const m = model.system.outputs();
    int failures = 0;
    for (const std::vector<double>& x : points_of(model.system, 3000)) {
      std::vector<double> expected(m, -7.0), actual(m, -9.0);
      int const flag = evaluate_system(x.data(), expected.data(), model.system, model.conjunction);
      int const generated = code->evaluate(x.data(), actual.data());
      bool ok = flag == generated;
      for (int o = 0; o < m; ++o) ok = ok && same(expected[o], actual[o]);
      if (!ok && ++failures <= 5)
        ADD_FAILURE() << "at " << text_of(x) << ": library " << flag << " " << text_of(expected)
                      << ", generated " << generated << " " << text_of(actual);
    }
    EXPECT_EQ(failures, 0);
    return;
  }
  FAIL() << "no model " << GetParam();
}

TEST_P(CODEGEN_SUITE, LinearizesAsTheLibraryBitForBit) {
  for (CodegenModel& model : codegen_models()) {
    if (model.name != GetParam()) continue;
    const CodegenFixture* code = fixture(model.name);
    ASSERT_NE(code, nullptr);
    int const m = model.system.outputs(), q = model.system.inputs() - m;
    int failures = 0;
    for (const std::vector<double>& point : points_of(model.system, model.linearization_points)) {
      std::vector<double> A(m * m, -7.0), B(m * q + 1, -7.0), y0(m, -7.0);
      std::vector<double*> a_rows(m), b_rows(m);
      for (int i = 0; i < m; ++i) {
        a_rows[i] = &A[i * m];
        b_rows[i] = &B[i * q];
      }
      const double* u = point.data() + m;
      int const flag = linearize_system(model.system, point.data(), u, a_rows.data(), b_rows.data(),
                                        y0.data(), model.conjunction);
      std::vector<double> generated_a(m * m, -9.0), generated_b(m * q + 1, -9.0),
          generated_y0(m, -9.0);
      int const generated = code->jacobian(point.data(), u, generated_a.data(), generated_b.data(),
                                           generated_y0.data());
      bool ok = flag == generated;
      for (int i = 0; i < m * m; ++i) ok = ok && same(A[i], generated_a[i]);
      for (int i = 0; i < m * q; ++i) ok = ok && same(B[i], generated_b[i]);
      for (int i = 0; i < m; ++i) ok = ok && same(y0[i], generated_y0[i]);
      if (!ok && ++failures <= 5)
        ADD_FAILURE() << "at " << text_of(point) << ": library " << flag << " A " << text_of(A)
                      << " B " << text_of(B) << " y0 " << text_of(y0) << ", generated " << generated
                      << " A " << text_of(generated_a) << " B " << text_of(generated_b) << " y0 "
                      << text_of(generated_y0);
      // Without y0 the flag is that of A and B alone.
      int const alone = linearize_system(model.system, point.data(), u, a_rows.data(),
                                         b_rows.data(), nullptr, model.conjunction);
      if (code->jacobian(point.data(), u, generated_a.data(), generated_b.data(), nullptr) !=
              alone &&
          ++failures <= 5)
        ADD_FAILURE() << "at " << text_of(point) << ": the flags without y0 differ";
    }
    EXPECT_EQ(failures, 0);
    return;
  }
  FAIL() << "no model " << GetParam();
}

// Single precision: within the ranges, outputs near the double ones (the
// figures of its error are codegen_bench's).
TEST_P(CODEGEN_SUITE, SinglePrecisionIsCloseInsideTheRanges) {
  for (CodegenModel& model : codegen_models()) {
    if (model.name != GetParam()) continue;
    const CodegenFixture* code = fixture(model.name);
    ASSERT_NE(code, nullptr);
    if (!model.float_range) GTEST_SKIP() << "parameters beyond a float's range";
    int const n = model.system.inputs(), m = model.system.outputs();
    std::mt19937_64 generator(99);
    int failures = 0;
    for (int i = 0; i < 2000; ++i) {
      std::vector<double> x(n);
      std::vector<float> xf(n);
      for (int k = 0; k < n; ++k) {
        xf[k] = static_cast<float>(std::uniform_real_distribution<double>(
            model.system.in_min(k), model.system.in_max(k))(generator));
        x[k] = xf[k];
      }
      std::vector<double> expected(m);
      std::vector<float> actual(m);
      int const flag = evaluate_system(x.data(), expected.data(), model.system, model.conjunction);
      int const generated = code->evaluate_float(xf.data(), actual.data());
      double scale = 1.0;
      for (int o = 0; o < m; ++o) scale = std::max(scale, std::fabs(expected[o]));
      // Degrees that nearly cancel (a difference of sigmoids) leave the
      // quotient ill-conditioned, in any precision.
      if (scale > 1e3) continue;
      bool ok = true;
      for (int o = 0; o < m; ++o) ok = ok && std::fabs(actual[o] - expected[o]) <= 1e-4 * scale;
      if (flag == -1 || generated == -1) ok = true;  // the flags differ in range: 2^53, 2^24
      if (!ok && ++failures <= 5) {
        std::vector<double> widened(actual.begin(), actual.end());
        ADD_FAILURE() << "at " << text_of(x) << ": double " << text_of(expected) << ", float "
                      << text_of(widened);
      }
    }
    EXPECT_EQ(failures, 0);
    return;
  }
  FAIL() << "no model " << GetParam();
}

std::vector<std::string> model_names() {
  std::vector<std::string> names;
  for (const CodegenModel& model : codegen_models()) names.push_back(model.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Models, CODEGEN_SUITE, ::testing::ValuesIn(model_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
