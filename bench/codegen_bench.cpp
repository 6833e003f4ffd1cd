// The generated C code of M1 to M4 against the evaluation plan's one-point
// evaluate (the library's fastest path for one point), in ns per rule
// evaluation, in one run; the code size of each model's generated objects per
// rule; and the largest error of the single-precision code against the
// double results at points inside the ranges.
//
//   codegen_bench [--no-m4]
//
// M1 to M3 are compiled with the benchmark. M4's code (20,480 rules, 10 MB of
// C) takes the C compiler about a minute a precision, so it is written and
// compiled here, when the benchmark runs, into a shared object that is then
// loaded (on Linux); --no-m4 leaves its row out.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef TSK_CODEGEN_RUNTIME_MODELS
#include <dlfcn.h>
#endif

#include "algorithms/codegen.h"
#include "algorithms/evaluation_plan.h"
#include "algorithms/whole_file.h"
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

using DoubleEvaluate = int (*)(const double*, double*);
using FloatEvaluate = int (*)(const float*, float*);

// One model's row: the plan's and the code's ns per rule evaluation, their
// ratio, the code's bytes per rule and the float code's largest error.
void report(const char* name, DoubleEvaluate evaluate, FloatEvaluate evaluate_float, long bytes) {
  GridModel grid = make_grid_model(*find_grid_model_spec(name));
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
        evaluate(points[i % points.size()].data(), y.data());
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
    evaluate_float(xf.data(), yf.data());
    for (int o = 0; o < m; ++o)
      worst =
          std::max(worst, std::fabs(yf[o] - expected[o]) / std::max(1.0, std::fabs(expected[o])));
  }
  std::printf("%-4s %7zu %14.3f %14.3f %7.2f %15.1f %16.2e\n", name, rules, plan_ns / rules,
              code_ns / rules, code_ns / plan_ns, static_cast<double>(bytes) / rules, worst);
  if (sink == 12345.678) std::printf(" ");
}

#ifdef TSK_CODEGEN_RUNTIME_MODELS
// Writes the double and float code of the model into the folder, compiles
// both side by side with the flags of the benchmark's own objects, links
// them into one shared object and loads it; false, with a line on standard
// error, when any step fails. bytes: the double object's code size.
bool compile_at_run_time(const char* name, const std::string& folder, DoubleEvaluate& evaluate,
                         FloatEvaluate& evaluate_float, long& bytes) {
  GridModel grid = make_grid_model(*find_grid_model_spec(name));
  System system = grid_system(grid);
  std::string const stem = folder + "/" + name;
  for (bool single : {false, true}) {
    tskfuzzy::CodegenOptions options;
    options.name = std::string(name) + (single ? "_f" : "");
    options.single_precision = single;
    tskfuzzy::GeneratedCode const code =
        tskfuzzy::generate_system_code(system, {}, tskfuzzy::Conjunction::Product, options);
    std::string const path = folder + "/" + options.name;
    if (!write_whole_file((path + ".c").c_str(), code.source, FileMode::Binary).written ||
        !write_whole_file((path + ".h").c_str(), code.header, FileMode::Binary).written) {
      std::fprintf(stderr, "%s: cannot write the generated code into %s\n", name, folder.c_str());
      return false;
    }
  }
  std::string const compile =
      std::string("'") + TSK_C_COMPILER + "' -std=c99 -O2 -ffp-contract=off -fPIC -c";
  std::string const command = "cd '" + folder + "' && (" + compile + " " + name + ".c -o " + name +
                              ".o & " + compile + " " + name + "_f.c -o " + name +
                              "_f.o & wait) && '" + TSK_C_COMPILER + "' -shared " + name + ".o " +
                              name + "_f.o -o " + name + ".so";
  std::fflush(stdout);
  std::fprintf(stderr, "Compiling %s's generated code (about a minute)...\n", name);
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "%s: the generated code did not compile\n", name);
    return false;
  }
  void* library = dlopen((stem + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s: %s\n", name, dlerror());
    return false;
  }
  evaluate =
      reinterpret_cast<DoubleEvaluate>(dlsym(library, (std::string(name) + "_evaluate").c_str()));
  evaluate_float =
      reinterpret_cast<FloatEvaluate>(dlsym(library, (std::string(name) + "_f_evaluate").c_str()));
  bytes = text_bytes(stem + ".o");
  return evaluate != nullptr && evaluate_float != nullptr;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool m4 = true;
  for (int k = 1; k < argc; ++k)
    if (std::strcmp(argv[k], "--no-m4") == 0) m4 = false;
  std::printf("%-4s %7s %14s %14s %7s %15s %16s\n", "", "rules", "plan ns/rule", "code ns/rule",
              "ratio", "code bytes/rule", "float max error");
  for (const GeneratedModel& generated : generated_models)
    report(generated.name, generated.evaluate, generated.evaluate_float,
           text_bytes(object_of(generated.name)));
#ifdef TSK_CODEGEN_RUNTIME_MODELS
  DoubleEvaluate evaluate = nullptr;
  FloatEvaluate evaluate_float = nullptr;
  long bytes = 0;
  if (m4) {
    if (!compile_at_run_time("M4", TSK_CODEGEN_RUNTIME_DIR, evaluate, evaluate_float, bytes))
      return 1;
    report("M4", evaluate, evaluate_float, bytes);
  }
#else
  if (m4) std::printf("M4: left out (its code is compiled at run time on Linux only)\n");
#endif
  std::printf("(ratio: generated over plan; float error: |y_float - y| / max(1, |y|))\n");
  return 0;
}
