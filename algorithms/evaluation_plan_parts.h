// What the evaluation plan's sources share. Building
// (evaluation_plan_building.cpp) fills a plan's arrays; the kernels
// (evaluation_plan_kernels.cpp) evaluate one point or a pass of points side
// by side; the threads (evaluation_plan_threads.cpp) share a batch's passes
// out. Each part sees a plan through the PlanView the kernels read.
#ifndef TSK_ALGORITHMS_EVALUATION_PLAN_PARTS_H
#define TSK_ALGORITHMS_EVALUATION_PLAN_PARTS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "evaluation_plan.h"

namespace plan_parts {

// What the kernels read of a plan.
struct PlanView {
  int n = 0;
  int m = 0;
  std::uint32_t const* function_begin = nullptr;
  int const* function_type = nullptr;
  double const* function_params = nullptr;
  std::size_t const* rule_begin = nullptr;
  std::uint32_t const* index = nullptr;
  double const* coefficients = nullptr;
  std::uint8_t const* shared = nullptr;
  std::size_t entries = 0;
  bool minimum = false;  // the rules' degrees are the least of their values
};

// The widest pass of points of any kernel; batches are shared between
// threads in whole passes of it.
constexpr int kMaxLanes = 32;
// Rules whose degrees one pass keeps at a time.
constexpr int kRuleBlock = 32;

struct alignas(64) Line {
  double v[8];
};

// One thread's work memory for passes of up to kMaxLanes points, every part
// a whole number of widest passes so that each stays aligned for vectors:
// function values, position and weight sums, the degrees of a block of
// rules, the products of their leading factors that later rules take over
// and, for the two-model form, the feeder's values and sums, its normalised
// sums F and outputs g.
struct PassMemory {
  double* values = nullptr;
  double* sums = nullptr;
  double* weight = nullptr;
  double* degrees = nullptr;
  double* products = nullptr;
  double* feeder_values = nullptr;
  double* feeder_sums = nullptr;
  double* F = nullptr;
  double* g = nullptr;

  PassMemory(PlanView const& plan, PlanView const* feeder) {
    std::size_t const f_entries = feeder != nullptr ? feeder->entries : 0;
    std::size_t const f_sums = feeder != nullptr ? feeder->n + 2 : 0;
    std::size_t const q = feeder != nullptr ? feeder->m : 0;
    double** parts[] = {&values,        &sums,        &weight, &degrees, &products,
                        &feeder_values, &feeder_sums, &F,      &g};
    std::size_t const levels = std::max(plan.n, feeder != nullptr ? feeder->n : 0);
    std::size_t const passes[] = {
        plan.entries, static_cast<std::size_t>(plan.n) + 1,       1, kRuleBlock, levels, f_entries,
        f_sums,       (static_cast<std::size_t>(plan.m) + 1) * q, q};
    static_assert(sizeof passes / sizeof passes[0] == sizeof parts / sizeof parts[0],
                  "a size for every part");
    std::size_t total = 0;
    for (std::size_t p : passes) total += p;
    lines.resize(total * kMaxLanes / 8);
    double* at = lines.data()->v;
    for (std::size_t k = 0; k < sizeof parts / sizeof parts[0]; ++k) {
      *parts[k] = at;
      at += passes[k] * kMaxLanes;
    }
  }

 private:
  std::vector<Line> lines;
};

// Rows first to last - 1 of a batch (of the two-model form when feeder is
// not null), in passes of the kernel's vectors; fast takes its vector exp.
using RowsKernel = void (*)(PlanView const& plan, PlanView const* feeder, bool fast,
                            double const* x, double* y, int* flags, std::size_t first,
                            std::size_t last, PassMemory& s);

// The widest kernel this build has and this processor runs; the kernel
// asked for, or the widest below it that runs here; and its entry point
// for the exact or the fast mode.
EvaluationPlan::Kernel widest();
EvaluationPlan::Kernel usable(EvaluationPlan::Kernel asked);
RowsKernel rows_of(EvaluationPlan::Kernel kernel, bool fast);
// The rows of a plan under Minimum, one at a time, apart from the product's
// vector kernels.
void rows_minimum(PlanView const& plan, PlanView const* feeder, bool fast, double const* x,
                  double* y, int* flags, std::size_t first, std::size_t last, PassMemory& s);

}  // namespace plan_parts

// The plan's work memory for evaluating one point: the function values, the
// position sums and, for the outputs, the spare room. Small sizes live in the
// object itself, so that evaluating one point of an ordinary model allocates
// nothing.
struct EvaluationPlan::Scratch {
  double* values = nullptr;
  double* sums = nullptr;
  double* out = nullptr;
  double* products = nullptr;  // a rule's products of its first factors

  void size(std::size_t value_count, std::size_t sum_count, std::size_t out_count,
            std::size_t product_count) {
    std::size_t const total = value_count + sum_count + out_count + product_count;
    double* base = local;
    if (total > kLocal) {
      heap.assign(total, 0.0);
      base = heap.data();
    }
    values = base;
    sums = values + value_count;
    out = sums + sum_count;
    products = out + out_count;
  }

 private:
  static constexpr std::size_t kLocal = 512;
  double local[kLocal];
  std::vector<double> heap;
};

// The loops, as static members so that they reach the plan's arrays.
struct PlanKernels {
  using Plan = EvaluationPlan;

  static plan_parts::PlanView view(Plan const& plan);
  // One point x of the single-model form, its m outputs into y
  // (evaluation_plan_kernels.cpp).
  static int point(Plan const& plan, double const* x, double* y, Plan::Scratch& s);
  // One point x (m state values) of the two-model form, plan fed by feeder,
  // its m outputs into y; s is the plan's work memory, f the feeder's, with
  // room for (m + 2) q values in its out (evaluation_plan_kernels.cpp).
  static int fed_point(Plan const& plan, Plan const& feeder, double const* x, double* y,
                       Plan::Scratch& s, Plan::Scratch& f);
  // A batch, on the threads options ask for (evaluation_plan_threads.cpp).
  static int batch(Plan const& plan, Plan const* feeder, double const* x, double* y,
                   std::size_t points, Plan::BatchOptions const& options);
};

#endif
