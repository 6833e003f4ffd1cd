// A model prepared for fast evaluation at many points.
//
// EvaluationPlan is built once from a System and keeps only what evaluation
// reads, in flat arrays: for each input the distinct functions its rules use
// (by type and parameters), each evaluated once per point; every rule as a
// tuple of indices into those values; all consequents in one array. It
// evaluates one point, a batch of points on several threads, and the
// two-model form, with results equal bit for bit to Evaluate's.
//
// The plan holds no reference to the System it was built from, and a built
// plan is only read: one plan may evaluate on many threads at once.
#ifndef TSK_ALGORITHMS_EVALUATION_PLAN_H
#define TSK_ALGORITHMS_EVALUATION_PLAN_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../model/conjunction.h"
#include "../model/system.h"

class EvaluationPlan {
 public:
  // How the batches compute. Exact: std::exp and Evaluate's order of
  // operations, results equal to Evaluate's bit for bit. Fast: a vectorised
  // exp over points (SLEEF's, within one unit in the last place of the true
  // value, as std::exp is within about half a unit; engine_bench measures
  // both) and, for the single-model form, each rule's consequent first,
  // z = a0 + sum of a_k x_k, then num += w z and the weight sum += w (fused
  // multiply-adds where the kernel has FMA). Both forms compute the same
  // weighted average with their own roundings: to first order, with u =
  // 2^-53, r rules and n inputs, each is within about (n + r + 2) u W of the
  // exact value, W = (sum of w_j (|a0| + sum of |a_k x_k|)) / (sum of w_j),
  // besides the exp's unit or two; engine_bench measured the fast mode
  // within 5e-15 (1 + |y|) of the exact outputs on grids of 9 to 20k rules.
  // The two-model form keeps the exact form with the fast exp. Fast applies
  // only where fast_exp_available() is true, otherwise it computes exactly.
  enum class Exp { Exact, Fast };
  static bool fast_exp_available();

  // The batch kernel, by the vectors it computes with: Baseline (SSE2 on
  // x86-64, or what the compiler makes of the vectors elsewhere), Avx2,
  // Avx512 (AVX-512F), or Widest, the widest this processor runs. One asked
  // for that the build or the processor lacks gives way to the widest below
  // it that runs. Exact results are the same whatever the kernel; fast ones
  // may differ between kernels, as their exp differs.
  enum class Kernel { Baseline, Avx2, Avx512, Widest };
  static Kernel widest_kernel();

  // The processors this thread may run on: its CPU affinity
  // (sched_getaffinity on Linux, the process's affinity mask on Windows),
  // so that a process pinned with taskset starts no more threads than it
  // has processors; elsewhere the hardware's threads. At least 1.
  static unsigned available_threads();

  struct BatchOptions {
    // Threads to share the points between; 0 takes available_threads().
    // The results do not depend on it.
    unsigned threads = 1;
    Exp exp = Exp::Exact;
    Kernel kernel = Kernel::Widest;
    // When not null, receives each point's result flag (points ints).
    int* flags = nullptr;
  };

  // Why a plan cannot evaluate.
  enum class Status {
    Ready,
    Empty,                   // default-constructed or moved from
    FewerInputsThanOutputs,  // no state/external layout
    EmptySlot,               // a rule without a function for some input, or too short
    TooLarge,                // more function values than 32-bit indices reach
  };

  EvaluationPlan();
  explicit EvaluationPlan(System const& model);
  // A plan of the model under its conjunction. Under Minimum, batches go
  // row by row through the one-point kernel, on the threads asked for, with
  // the exact exp whatever they ask (the vector kernels take products); the
  // two-model form and linearize take product plans only and return 0.
  EvaluationPlan(System const& model, tskfuzzy::Conjunction conjunction);
  EvaluationPlan(EvaluationPlan const& other) = default;
  EvaluationPlan& operator=(EvaluationPlan const& other) = default;
  // The plan moved from is left empty.
  EvaluationPlan(EvaluationPlan&& other) noexcept;
  EvaluationPlan& operator=(EvaluationPlan&& other) noexcept;
  void swap(EvaluationPlan& other) noexcept;

  Status status() const { return state; }
  tskfuzzy::Conjunction conjunction() const { return conjunction_; }
  bool ready() const { return state == Status::Ready; }
  int inputs() const { return n; }
  int outputs() const { return m; }
  // Rules of all outputs together: rule evaluations per point.
  std::size_t rules() const { return rule_begin.empty() ? 0 : rule_begin.back(); }
  // Distinct functions over all inputs: function evaluations per point.
  std::size_t functions() const;

  // As Evaluate(x, y, model): the n input values x, the m outputs y; 1, or
  // -1 when an output is infinite or at least 2^53 in magnitude; 0, with
  // nothing written, when the plan is not ready. A plan of no outputs
  // returns 1 and writes nothing.
  int evaluate(double const* x, double* y) const;

  // points rows of n inputs in x (row-major), points rows of m outputs in y
  // (x and y must not overlap).
  // Each row is computed as the one-point form computes it. 1 when every
  // row's flag is 1, -1 when some row's is -1; 0 with nothing written when
  // the plan is not ready.
  int evaluate(double const* x, double* y, std::size_t points, BatchOptions const& options) const;

  // As Evaluate(x, y, first, second), with this plan as the first model and
  // feeder as the second: x holds m state values per row, y receives m
  // outputs per row. 0 with nothing written when a plan is not ready or the
  // two do not fit together (feeder's inputs equal to this plan's outputs,
  // this plan's inputs equal to its outputs plus feeder's outputs).
  int evaluate_fed(EvaluationPlan const& feeder, double const* x, double* y) const;
  int evaluate_fed(EvaluationPlan const& feeder, double const* x, double* y, std::size_t points,
                   BatchOptions const& options) const;

  // As linearize_system_one_pass (conjunction.h) under the plan's
  // conjunction, and so linearization_one_pass for the product, bit for bit: A
  // (m by m) and B (m by n - m) at state x and external u, y0 (when not
  // null) the outputs at the point; 1, or 0 when an entry or y0 is infinite
  // or at least 2^53 in magnitude; 0 with nothing written when the plan is
  // not ready. Each distinct function's value and slope are computed once.
  int linearize(const double* x, const double* u, double** A, double** B, double* y0) const;
  // The same, its sums in the vectors of kernel (or of the widest below it
  // that runs here): the numbers do not depend on the kernel.
  int linearize(const double* x, const double* u, double** A, double** B, double* y0,
                Kernel kernel) const;

  // Work memory of one evaluating thread; each call makes its own.
  struct Scratch;

 private:
  friend struct PlanKernels;
  std::size_t entries() const;

  Status state;
  int n;
  int m;
  tskfuzzy::Conjunction conjunction_ = tskfuzzy::Conjunction::Product;
  // Distinct functions: input k's occupy entries function_begin[k] to
  // function_begin[k + 1] - 1 of the value table; the first entry of each
  // input is the constant 1 that stands for NOMF (never evaluated).
  std::vector<std::uint32_t> function_begin;
  std::vector<int> function_type;
  std::vector<double> function_params;  // kMaxParams per entry
  // Output o's rules are rule_begin[o] to rule_begin[o + 1] - 1; rule j
  // holds n value-table entries at index[j * n] and its n + 1 coefficients
  // (constant first) at coefficients[j * (n + 1)]; kCoefficientSlack zeros
  // follow the last rule's, so that a vector of up to 8 lanes may be read at
  // any rule's.
  std::vector<std::size_t> rule_begin;
  std::vector<std::uint32_t> index;
  std::vector<double> coefficients;
  // How many leading entries rule j shares with the rule before it of the
  // same output (0 for an output's first rule; at most n - 1 and 255): the
  // batches take the product of those factors over from that rule.
  std::vector<std::uint8_t> shared;

 public:
  static constexpr int kMaxParams = 8;
  static constexpr int kCoefficientSlack = 7;
};

#endif
