// The evaluation plan's batches on threads: the points in chunks of whole
// passes, shared between oneTBB's workers where the build has them,
// otherwise between threads started for the batch.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros
#endif
#include <windows.h>
#endif

#include "evaluation_plan.h"
#include "evaluation_plan_parts.h"

#ifdef TSK_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#endif

using plan_parts::kMaxLanes;
using plan_parts::PassMemory;
using plan_parts::PlanView;
using plan_parts::RowsKernel;

namespace {

#ifdef TSK_HAVE_TBB
// The stack of each of oneTBB's workers: the kernels keep their work memory
// on the heap and need a few KiB of stack.
constexpr std::size_t kWorkerStackBytes = std::size_t{1} << 20;
#endif

}  // namespace

unsigned EvaluationPlan::available_threads() {
  unsigned count = 0;
#if defined(__linux__)
  // A set large enough for the machine's processors, grown while the
  // kernel's mask is larger.
  for (int cpus = 1024; count == 0 && cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) {
      count = static_cast<unsigned>(CPU_COUNT_S(size, set));
      CPU_FREE(set);
      break;
    }
    CPU_FREE(set);
    if (errno != EINVAL) break;
  }
#elif defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0)
    for (; process != 0; process &= process - 1) ++count;
#endif
  if (count == 0) count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

// The batch on threads: the points in chunks of whole passes, which each
// thread takes in turn until none is left; oneTBB's workers where the
// build has them, otherwise threads started for the batch. A thread that
// cannot be started leaves its chunks to the others.
int PlanKernels::batch(Plan const& plan, Plan const* feeder, double const* x, double* y,
                       std::size_t points, Plan::BatchOptions const& options) {
  std::vector<int> own_flags;
  int* flags = options.flags;
  if (flags == nullptr) {
    own_flags.resize(points);
    flags = own_flags.data();
  }
  RowsKernel const rows =
      plan.conjunction_ == tskfuzzy::Conjunction::Minimum
          ? plan_parts::rows_minimum
          : plan_parts::rows_of(plan_parts::usable(options.kernel), options.exp == Plan::Exp::Fast);
  bool const fast = options.exp == Plan::Exp::Fast;
  PlanView const main_view = view(plan);
  PlanView feeder_view;
  if (feeder != nullptr) feeder_view = view(*feeder);
  PlanView const* fed_by = feeder != nullptr ? &feeder_view : nullptr;

  unsigned threads = options.threads != 0 ? options.threads : Plan::available_threads();
  std::size_t const passes = (points + kMaxLanes - 1) / kMaxLanes;
  threads = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(threads, passes)));
  // About eight chunks a thread, so that a thread slowed by others' work
  // on the machine holds up the batch by little.
  std::size_t const chunk = std::max<std::size_t>(1, passes / (8 * threads)) * kMaxLanes;
  std::size_t const chunks = (points + chunk - 1) / chunk;
  auto run = [&](std::size_t c, PassMemory& memory) {
    std::size_t const first = c * chunk;
    rows(main_view, fed_by, fast, x, y, flags, first, std::min(points, first + chunk), memory);
  };
  if (threads == 1) {
    PassMemory memory(main_view, fed_by);
    for (std::size_t c = 0; c < chunks; ++c) run(c, memory);
  } else {
#ifdef TSK_HAVE_TBB
    // Workers whose stacks take little address space, so that a limit on
    // it (ulimit -v) still leaves room for them: oneTBB ends the process
    // when a worker fails to start the next one. A failure it reports
    // here (no thread, no memory) leaves the batch to this thread; each
    // chunk only writes its own rows, so running it again is harmless.
    static tbb::global_control const worker_stacks(tbb::global_control::thread_stack_size,
                                                   kWorkerStackBytes);
    try {
      tbb::enumerable_thread_specific<PassMemory> memory(main_view, fed_by);
      tbb::task_arena arena(static_cast<int>(threads));
      arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, chunks, 1),
            [&](tbb::blocked_range<std::size_t> const& range) {
              PassMemory& own = memory.local();
              for (std::size_t c = range.begin(); c != range.end(); ++c) run(c, own);
            },
            tbb::simple_partitioner());
      });
    } catch (...) {
      PassMemory memory(main_view, fed_by);
      for (std::size_t c = 0; c < chunks; ++c) run(c, memory);
    }
#else
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      PassMemory memory(main_view, fed_by);
      for (;;) {
        std::size_t const c = next.fetch_add(1, std::memory_order_relaxed);
        if (c >= chunks) break;
        run(c, memory);
      }
    };
    // A thread that gets no work memory takes no chunk: the others do its
    // share. Only when no thread could is the failure the caller's.
    auto guarded_work = [&] {
      try {
        work();
      } catch (...) {
      }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) {
      try {
        workers.emplace_back(guarded_work);
      } catch (...) {
        break;
      }
    }
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    for (std::thread& worker : workers) worker.join();
    if (failure && next.load() < chunks) std::rethrow_exception(failure);
#endif
  }
  int result = 1;
  for (std::size_t r = 0; r < points; ++r)
    if (flags[r] == -1) result = -1;
  return result;
}

int EvaluationPlan::evaluate(double const* x, double* y, std::size_t points,
                             BatchOptions const& options) const {
  if (!ready()) return 0;
  if (m == 0 || points == 0) {
    if (options.flags != nullptr) std::fill(options.flags, options.flags + points, 1);
    return 1;
  }
  return PlanKernels::batch(*this, nullptr, x, y, points, options);
}

int EvaluationPlan::evaluate_fed(EvaluationPlan const& feeder, double const* x, double* y,
                                 std::size_t points, BatchOptions const& options) const {
  if (!ready() || !feeder.ready() || feeder.n != m || n != m + feeder.m) return 0;
  if (conjunction_ != tskfuzzy::Conjunction::Product ||
      feeder.conjunction_ != tskfuzzy::Conjunction::Product)
    return 0;
  if (m == 0 || points == 0) {
    if (options.flags != nullptr) std::fill(options.flags, options.flags + points, 1);
    return 1;
  }
  return PlanKernels::batch(*this, &feeder, x, y, points, options);
}
