// The generated C code of M1 to M3 against the evaluation plan's one-point
// evaluate (the library's fastest path for one point), in ns per rule
// evaluation, in one run; the code size of each model's generated objects per
// rule; and the largest error of the single-precision code against the
// double results at points inside the ranges. M4's code (20,480 rules) is left
// out: gcc takes minutes over it.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "algorithms/evaluation_plan.h"
#include "grid_models.h"

extern "C" {
#include "generated_models.h"
}

namespace {

template <typename Call>
double ns_per_call(Call call, int calls) {
  double best = 1e300;
  for (int round = 0; round < 5; ++round) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) call(i);
    auto const end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count() / calls);
  }
  return best;
}

// The .text bytes of an object file, as size -A reports them; 0 when unknown.
long text_bytes(const std::string& object) {
  std::string const command = "size -A '" + object + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  char line[256];
  long bytes = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    char section[128];
    long size = 0;
    if (std::sscanf(line, "%127s %ld", section, &size) == 2 && std::string(section) == ".text")
      bytes = size;
  }
  pclose(pipe);
  return bytes;
}

std::string object_of(const std::string& name) {
  return std::string(TSK_CODEGEN_OBJECTS) + "/" + name + ".c.o";
}

}  // namespace

int main() {
  std::printf("%-4s %7s %14s %14s %7s %15s %16s\n", "", "rules", "plan ns/rule", "code ns/rule",
              "ratio", "code bytes/rule", "float max error");
  for (const GeneratedModel& generated : generated_models) {
    GridModel grid = make_grid_model(*find_grid_model_spec(generated.name));
    System system = grid_system(grid);
    EvaluationPlan plan(system);
    int const n = system.inputs(), m = system.outputs();
    std::vector<std::vector<double>> points = grid_check_points(grid, 1000, 7);
    std::size_t const rules = plan.rules();
    int const calls = static_cast<int>(std::max<std::size_t>(2000, 40000000 / rules));
    std::vector<double> y(m);
    double sink = 0;
    double const plan_ns = ns_per_call(
        [&](int i) {
          plan.evaluate(points[i % points.size()].data(), y.data());
          sink += y[0];
        },
        calls);
    double const code_ns = ns_per_call(
        [&](int i) {
          generated.evaluate(points[i % points.size()].data(), y.data());
          sink += y[0];
        },
        calls);
    // Single precision against double, relative to the outputs' size.
    double worst = 0;
    std::vector<double> expected(m);
    std::vector<float> xf(n), yf(m);
    for (const auto& point : points) {
      std::vector<double> x(n);
      for (int k = 0; k < n; ++k) x[k] = xf[k] = static_cast<float>(point[k]);
      plan.evaluate(x.data(), expected.data());
      generated.evaluate_float(xf.data(), yf.data());
      for (int o = 0; o < m; ++o)
        worst =
            std::max(worst, std::fabs(yf[o] - expected[o]) / std::max(1.0, std::fabs(expected[o])));
    }
    long const bytes = text_bytes(object_of(generated.name));
    std::printf("%-4s %7zu %14.3f %14.3f %7.2f %15.1f %16.2e\n", generated.name, rules,
                plan_ns / rules, code_ns / rules, code_ns / plan_ns,
                static_cast<double>(bytes) / rules, worst);
    if (sink == 12345.678) std::printf(" ");
  }
  std::printf("(ratio: generated over plan; float error: |y_float - y| / max(1, |y|))\n");
  return 0;
}
