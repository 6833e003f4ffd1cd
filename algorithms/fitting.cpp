// The fitting engine: structure from data, least squares, hybrid learning and
// Levenberg-Marquardt on a flat copy of the model's numbers.
//
// Every pass over the data splits the rows into chunks whose number depends
// on the data and the model alone; threads take whole chunks, each chunk sums
// its rows in order, and the chunks' sums are added (or their R factors
// stacked) in chunk order. The result is therefore the same bit for bit on
// any number of threads.
#include "fitting.h"

#include <Eigen/Dense>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

#include "evaluation_plan.h"
#include "model/shape_parameters.h"
#include "model/shapes.h"

namespace tskfuzzy {
namespace fitting {

namespace {

[[noreturn]] void refuse(ErrorKind kind, const std::string& message) { throw Error(kind, message); }

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// ---- The model as flat arrays ----

// The model's numbers, rule after rule (output by output), with the type and
// parameter offset of each rule's function of each input.
struct Flat {
  int n = 0;
  int outputs = 0;
  std::vector<int> first_rule;  // of each output, and the total at the end
  std::vector<TYPE_MF> types;   // rule * n + k
  std::vector<int> offsets;     // rule * n + k: into params
  std::vector<double> params;
  std::vector<double> coefs;  // rule * (n + 1): constant first
  // The distinct functions (input, type and parameters' bits): each slot's
  // index among them, and a slot of each. The rules of a grid share a few
  // functions per input, whose degrees a row then computes once.
  std::vector<int> unique_of;
  std::vector<int> unique_slot;
  int rules(int o) const { return first_rule[o + 1] - first_rule[o]; }
  int total_rules() const { return first_rule[outputs]; }
};

void index_functions(Flat& f) {
  std::map<std::pair<int, std::vector<std::uint64_t>>, int> index;
  f.unique_of.assign(f.types.size(), -1);
  f.unique_slot.clear();
  for (std::size_t s = 0; s < f.types.size(); ++s) {
    TYPE_MF const t = f.types[s];
    if (t == NOMF) continue;
    std::vector<std::uint64_t> key(1 + MF_PARAM_NUMBER[t]);
    key[0] = static_cast<std::uint64_t>(t);
    std::memcpy(&key[1], &f.params[f.offsets[s]], 8 * (key.size() - 1));
    auto const found = index.emplace(std::make_pair(static_cast<int>(s % f.n), key),
                                     static_cast<int>(f.unique_slot.size()));
    if (found.second) f.unique_slot.push_back(static_cast<int>(s));
    f.unique_of[s] = found.first->second;
  }
}

Flat flatten(const System& system) {
  Flat f;
  f.n = system.inputs();
  f.outputs = system.outputs();
  f.first_rule.push_back(0);
  for (int o = 0; o < f.outputs; ++o) {
    const Rule* rules = system.rules_of(o);
    for (int r = 0; r < system.rule_count(o); ++r) {
      const Rule& rule = rules[r];
      if (rule.n_inputs() < f.n)
        refuse(ErrorKind::Model, "A rule has fewer functions than the model has inputs.");
      for (int k = 0; k < f.n; ++k) {
        const Membership* mf = rule.function(k);
        if (mf == nullptr) refuse(ErrorKind::Model, "A rule has an empty function slot.");
        f.types.push_back(mf->type());
        f.offsets.push_back(static_cast<int>(f.params.size()));
        for (int p = 0; p < mf->n_param(); ++p) f.params.push_back(mf->parameters()[p]);
      }
      const double* c = rule.coefficients();
      f.coefs.insert(f.coefs.end(), c, c + f.n + 1);
    }
    f.first_rule.push_back(static_cast<int>(f.types.size()) / std::max(f.n, 1));
  }
  index_functions(f);
  return f;
}

// shape with the numbers of f.
System unflatten(const System& shape, const Flat& f) {
  System system = shape;
  int rule = 0;
  for (int o = 0; o < f.outputs; ++o) {
    for (int r = 0; r < system.rules(o); ++r, ++rule) {
      Rule* target = system.read_Rule(r, o);
      for (int k = 0; k < f.n; ++k) {
        const int at = f.offsets[rule * f.n + k];
        for (int p = 0; p < target->function(k)->n_param(); ++p)
          target->edit_function(k, p, f.params[at + p]);
      }
      for (int j = 0; j <= f.n; ++j) target->write_TSK(f.coefs[rule * (f.n + 1) + j], j);
    }
  }
  return system;
}

// ---- Threads over chunks of rows ----

struct Chunks {
  std::size_t rows = 0;
  std::size_t count = 1;
  std::size_t begin(std::size_t c) const { return rows * c / count; }
  std::size_t end(std::size_t c) const { return rows * (c + 1) / count; }
};

// At most 64 chunks of at least least_rows rows, fewer when each chunk's
// sums take bytes_per_chunk and 64 of them would pass 256 MiB.
Chunks chunks_of(std::size_t rows, double bytes_per_chunk, std::size_t least_rows = 256) {
  Chunks c;
  c.rows = rows;
  std::size_t count = std::min<std::size_t>(64, std::max<std::size_t>(1, rows / least_rows));
  double const budget = 256.0 * 1024 * 1024;
  while (count > 1 && bytes_per_chunk * static_cast<double>(count) > budget) count /= 2;
  c.count = count;
  return c;
}

// work(c) for every chunk c, on up to threads threads; the first exception
// any of them raises reaches the caller once all have stopped.
template <typename Work>
void for_chunks(std::size_t chunks, unsigned threads, Work&& work) {
  unsigned const workers = static_cast<unsigned>(std::min<std::size_t>(threads, chunks));
  if (workers <= 1) {
    for (std::size_t c = 0; c < chunks; ++c) work(c);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto run = [&] {
    try {
      for (std::size_t c = next++; c < chunks; c = next++) work(c);
    } catch (...) {
      std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      next = chunks;
    }
  };
  std::vector<std::thread> pool;
  try {
    for (unsigned t = 1; t < workers; ++t) pool.emplace_back(run);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the ones started and this one share the work.
  }
  run();
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

// ---- Forward and backward passes ----

// Per thread: the rules' degrees and values of one output, and the degrees
// of the distinct functions at the current row (their parameter derivatives
// computed when first asked for).
struct Work {
  std::vector<double> w, f, mu, dmu;
  std::vector<char> have;
  std::vector<double> group_weight, before, after;
  const double* x = nullptr;
  explicit Work(const Flat& m, int groups = 0)
      : group_weight(groups), before(m.n + 1), after(m.n + 1) {
    int most = 0;
    for (int o = 0; o < m.outputs; ++o) most = std::max(most, m.rules(o));
    w.resize(most);
    f.resize(most);
    mu.resize(m.unique_slot.size());
    dmu.resize(8 * m.unique_slot.size());
    have.resize(m.unique_slot.size());
  }
  void at(const Flat& m, const double* row) {
    x = row;
    for (std::size_t u = 0; u < m.unique_slot.size(); ++u) {
      int const s = m.unique_slot[u];
      mu[u] = shapes::value(m.types[s], &m.params[m.offsets[s]], row[s % m.n]);
      have[u] = 0;
    }
  }
  const double* derivatives(const Flat& m, int u) {
    if (!have[u]) {
      int const s = m.unique_slot[u];
      shapes::parameter_derivatives(m.types[s], &m.params[m.offsets[s]], x[s % m.n], &dmu[8 * u]);
      have[u] = 1;
    }
    return &dmu[8 * u];
  }
};

// The degrees of output o's rules at x (w), their sum, the rules' consequent
// values (f) and the output.
double forward(const Flat& m, int o, const double* x, Conjunction conjunction, Work& work,
               double& sum) {
  double* w = work.w.data();
  double* f = work.f.data();
  int const n = m.n;
  double num = 0.0;
  sum = 0.0;
  for (int r = m.first_rule[o], i = 0; r < m.first_rule[o + 1]; ++r, ++i) {
    double d = 1.0;
    for (int k = 0; k < n; ++k) {
      TYPE_MF const t = m.types[r * n + k];
      if (t == NOMF) continue;
      double const v = work.mu[m.unique_of[r * n + k]];
      if (conjunction == Conjunction::Product) {
        d *= v;
      } else if (v < d || std::isnan(v)) {
        d = v;
      }
    }
    const double* c = &m.coefs[r * (n + 1)];
    double y = c[0];
    for (int k = 0; k < n; ++k) y += c[k + 1] * x[k];
    w[i] = d;
    f[i] = y;
    num += d * y;
    sum += d;
  }
  return sum != 0.0 ? num / sum : 0.0;
}

// Which flat numbers move: each antecedent parameter's index in the free
// vector (-1 when frozen), then, when consequents are free too, theirs.
struct FreeMap {
  std::vector<int> of_param;
  std::vector<int> of_coef;  // empty when consequents are not free
  int count = 0;
  std::vector<int>
      first_param;  // of each free index: a flat parameter it stands for (-1: a coefficient)
};

// The slots (rule * n + input) whose function has free parameters, in
// groups of the same distinct function and the same free numbers: a row
// adds up each group's weight over the rules, and then the function's
// parameter derivatives once per group. The rules of a grid share a few.
struct SlotGroups {
  std::vector<int> of_slot;  // -1: no free parameter
  std::vector<int> unique;   // of each group: its distinct function
  std::vector<int> first;    // of each group: into free, MF_PARAM_NUMBER of its type
  std::vector<int> count;
  std::vector<int> free;  // the free index of each parameter, -1 when frozen
  int groups() const { return static_cast<int>(unique.size()); }
};

SlotGroups slot_groups(const Flat& m, const FreeMap& map) {
  SlotGroups g;
  g.of_slot.assign(m.types.size(), -1);
  std::map<std::pair<int, std::vector<int>>, int> index;
  for (std::size_t s = 0; s < m.types.size(); ++s) {
    TYPE_MF const t = m.types[s];
    if (t == NOMF) continue;
    int const at = m.offsets[s];
    std::vector<int> frees(map.of_param.begin() + at,
                           map.of_param.begin() + at + MF_PARAM_NUMBER[t]);
    if (std::all_of(frees.begin(), frees.end(), [](int f) { return f < 0; })) continue;
    auto const found = index.emplace(std::make_pair(m.unique_of[s], frees), g.groups());
    if (found.second) {
      g.unique.push_back(m.unique_of[s]);
      g.first.push_back(static_cast<int>(g.free.size()));
      g.count.push_back(static_cast<int>(frees.size()));
      g.free.insert(g.free.end(), frees.begin(), frees.end());
    }
    g.of_slot[s] = found.first->second;
  }
  return g;
}

// The derivatives of output o's value at x with respect to the free numbers,
// scaled by `scale`, added to grad (dense, of map.count); w, f, sum, y as
// forward left them. weights holds a number per group.
void add_gradient(const Flat& m, const FreeMap& map, const SlotGroups& groups, int o,
                  const double* x, Conjunction conjunction, Work& work, double sum, double y,
                  double scale, double* grad, std::vector<int>* touched) {
  if (sum == 0.0) return;
  int const n = m.n;
  const double* w = work.w.data();
  const double* f = work.f.data();
  double* weights = work.group_weight.data();
  std::fill(work.group_weight.begin(), work.group_weight.end(), 0.0);
  double* before = work.before.data();  // products of the degrees before input k, and
  double* after = work.after.data();    // from input k on
  for (int r = m.first_rule[o], i = 0; r < m.first_rule[o + 1]; ++r, ++i) {
    double const dy_dw = (f[i] - y) / sum * scale;
    if (!map.of_coef.empty()) {
      const int* free = &map.of_coef[r * (n + 1)];
      double const g = w[i] / sum * scale;
      for (int j = 0; j <= n; ++j) {
        if (free[j] < 0) continue;
        if (touched != nullptr && grad[free[j]] == 0.0) touched->push_back(free[j]);
        grad[free[j]] += g * (j == 0 ? 1.0 : x[j - 1]);
      }
    }
    if (dy_dw == 0.0) continue;
    const int* group = &groups.of_slot[r * n];
    const int* unique = &m.unique_of[r * n];
    if (conjunction == Conjunction::Product) {
      before[0] = 1.0;
      for (int k = 0; k < n; ++k)
        before[k + 1] = unique[k] < 0 ? before[k] : before[k] * work.mu[unique[k]];
      after[n] = 1.0;
      for (int k = n - 1; k >= 0; --k)
        after[k] = unique[k] < 0 ? after[k + 1] : after[k + 1] * work.mu[unique[k]];
      for (int k = 0; k < n; ++k)
        if (group[k] >= 0) weights[group[k]] += dy_dw * (before[k] * after[k + 1]);
    } else {
      // The first input of the least degree carries the derivative.
      int argmin = -1;
      double least = 1.0;
      for (int k = 0; k < n; ++k)
        if (unique[k] >= 0 && work.mu[unique[k]] < least) {
          least = work.mu[unique[k]];
          argmin = k;
        }
      if (argmin >= 0 && group[argmin] >= 0) weights[group[argmin]] += dy_dw;
    }
  }
  for (int g = 0; g < groups.groups(); ++g) {
    if (weights[g] == 0.0) continue;
    const double* dmu = work.derivatives(m, groups.unique[g]);
    const int* free = &groups.free[groups.first[g]];
    for (int p = 0; p < groups.count[g]; ++p) {
      if (free[p] < 0) continue;
      if (touched != nullptr && grad[free[p]] == 0.0) touched->push_back(free[p]);
      grad[free[p]] += weights[g] * dmu[p];
    }
  }
}

// The sum of squared errors over all outputs.
double squared_error(const Flat& m, const DataView& data, Conjunction conjunction,
                     unsigned threads) {
  Chunks const chunks = chunks_of(data.rows, 8);
  std::vector<double> sums(chunks.count, 0.0);
  for_chunks(chunks.count, threads, [&](std::size_t c) {
    Work work(m);
    double s = 0.0;
    for (std::size_t i = chunks.begin(c); i < chunks.end(c); ++i) {
      work.at(m, data.x + i * data.inputs);
      for (int o = 0; o < m.outputs; ++o) {
        double total;
        double const y = forward(m, o, data.x + i * data.inputs, conjunction, work, total);
        double const e = y - data.y[i * data.outputs + o];
        s += e * e;
      }
    }
    sums[c] = s;
  });
  double total = 0.0;
  for (double s : sums) total += s;
  return total;
}

double rmse_of(double squared, const DataView& data) {
  return std::sqrt(squared / (static_cast<double>(data.rows) * data.outputs));
}

// ---- Least squares ----

// An R factor of the rows [A | b] seen so far (upper triangular, at most
// as many rows as columns) in the top rows of a column-major buffer, with
// the rows added since the last fold below it. A fold is one blocked
// Householder QR of R and the new rows stacked under it, in place.
class Factor {
 public:
  // columns numbers a row; block rows are folded in at a time. Every row
  // a fold reads has been written, by add or by the fold before.
  void reset(Eigen::Index columns, Eigen::Index block) {
    buffer_.resize(columns + std::max<Eigen::Index>(block, 1), columns);
    kept_ = 0;
    filled_ = 0;
  }
  Eigen::Index columns() const { return buffer_.cols(); }
  // Writes the next row through row(j) = ..., then commit().
  double* row_start() { return buffer_.data() + kept_ + filled_; }
  Eigen::Index stride() const { return buffer_.rows(); }
  void commit() {
    if (kept_ + ++filled_ == buffer_.rows()) fold();
  }
  // Folds the pending rows in; R is then r().
  void fold() {
    if (filled_ == 0) return;
    Eigen::Index const rows = kept_ + filled_;
    Eigen::Ref<Eigen::MatrixXd> stacked = buffer_.topRows(rows);
    Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(stacked);
    kept_ = std::min(rows, columns());
    filled_ = 0;
    // The QR left R in the upper triangle of the top rows and the reflectors
    // below the diagonal: clear those.
    for (Eigen::Index j = 0; j < columns(); ++j)
      for (Eigen::Index i = j + 1; i < rows; ++i) buffer_(i, j) = 0.0;
  }
  // Folds the pending rows in and lets the buffer go: R alone stays, and
  // rows can no longer be added.
  void finish() {
    fold();
    buffer_.conservativeResize(kept_, columns());
  }
  Eigen::Ref<const Eigen::MatrixXd> r() const { return buffer_.topRows(kept_); }
  // Folds in another factor's R.
  void add_factor(const Factor& other) {
    Eigen::Ref<const Eigen::MatrixXd> const r = other.r();
    for (Eigen::Index i = 0; i < r.rows(); ++i) {
      double* to = row_start();
      for (Eigen::Index j = 0; j < columns(); ++j) to[j * stride()] = r(i, j);
      commit();
    }
  }

 private:
  Eigen::MatrixXd buffer_;
  Eigen::Index kept_ = 0, filled_ = 0;
};

// The coefficients minimising |A c - b|^2 + ridge |c|^2 from the factor of
// [A | b] (p columns of A): a complete orthogonal decomposition, which gives
// the least-norm solution where the columns are dependent.
Eigen::VectorXd solve(const Factor& factor, int p, double ridge) {
  Eigen::Ref<const Eigen::MatrixXd> const r = factor.r();
  Eigen::Index const rows = r.rows();
  int const extra = ridge > 0.0 ? p : 0;
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(rows + extra, p);
  Eigen::VectorXd b = Eigen::VectorXd::Zero(rows + extra);
  if (rows > 0) {
    a.topRows(rows) = r.leftCols(p);
    b.head(rows) = r.col(p);
  }
  for (int j = 0; j < extra; ++j) a(rows + j, j) = std::sqrt(ridge);
  if (a.rows() == 0) return Eigen::VectorXd::Zero(p);
  Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> cod(a);
  Eigen::VectorXd c = cod.solve(b);
  for (int j = 0; j < p; ++j)
    if (!std::isfinite(c(j))) c(j) = 0.0;
  return c;
}

// Rows folded into a factor of p unknowns at a time, of rows to come.
Eigen::Index block_of(int p, std::size_t rows) {
  Eigen::Index const most = std::max<Eigen::Index>(256, 4 * (Eigen::Index{p} + 1));
  return static_cast<Eigen::Index>(std::min<std::size_t>(static_cast<std::size_t>(most), rows));
}

void least_squares_flat(Flat& m, const DataView& data, const FitOptions& options,
                        unsigned threads) {
  int const n = m.n;
  bool const local = options.least_squares == LeastSquares::Local;
  // The systems: one per output (global) or per rule (local), of p unknowns.
  std::vector<int> unknowns;
  for (int o = 0; o < m.outputs; ++o) {
    if (local) {
      for (int r = 0; r < m.rules(o); ++r) unknowns.push_back(n + 1);
    } else {
      unknowns.push_back(m.rules(o) * (n + 1));
    }
  }
  double bytes = 0.0;
  for (int p : unknowns) {
    if (p > 6000)
      refuse(ErrorKind::Usage, "Too many consequent parameters for global least squares (" +
                                   std::to_string(p) +
                                   " for one output): use local least squares.");
    bytes += 8.0 * (p + 1) * (p + 1);
  }
  // Chunks of at least 8 rows per unknown, so that merging their factors
  // (each as many rows as unknowns) costs a fraction of making them.
  int const most = *std::max_element(unknowns.begin(), unknowns.end());
  Chunks const chunks = chunks_of(data.rows, bytes, std::max<std::size_t>(256, 8 * (most + 1)));
  std::vector<std::vector<Factor>> factors(chunks.count, std::vector<Factor>(unknowns.size()));
  for_chunks(chunks.count, threads, [&](std::size_t c) {
    Work work(m);
    std::vector<Factor>& mine = factors[c];
    for (std::size_t s = 0; s < unknowns.size(); ++s)
      mine[s].reset(unknowns[s] + 1, block_of(unknowns[s], chunks.end(c) - chunks.begin(c)));
    for (std::size_t i = chunks.begin(c); i < chunks.end(c); ++i) {
      const double* x = data.x + i * data.inputs;
      work.at(m, x);
      std::size_t system = 0;
      for (int o = 0; o < m.outputs; ++o) {
        double sum;
        forward(m, o, x, options.conjunction, work, sum);
        double const target = data.y[i * data.outputs + o];
        int const count = m.rules(o);
        if (local) {
          for (int r = 0; r < count; ++r, ++system) {
            double const weight = sum != 0.0 ? std::sqrt(work.w[r] / sum) : 0.0;
            Factor& f = mine[system];
            double* row = f.row_start();
            Eigen::Index const stride = f.stride();
            row[0] = weight;
            for (int k = 0; k < n; ++k) row[(k + 1) * stride] = weight * x[k];
            row[(n + 1) * stride] = weight * target;
            f.commit();
          }
        } else {
          Factor& f = mine[system];
          double* row = f.row_start();
          Eigen::Index const stride = f.stride();
          for (int r = 0; r < count; ++r) {
            double const wn = sum != 0.0 ? work.w[r] / sum : 0.0;
            double* to = row + r * (n + 1) * stride;
            to[0] = wn;
            for (int k = 0; k < n; ++k) to[(k + 1) * stride] = wn * x[k];
          }
          row[count * (n + 1) * stride] = target;
          f.commit();
          ++system;
        }
      }
    }
    for (Factor& f : mine) f.finish();
  });
  // The chunks' factors merged pairwise, a level of the tree at a time,
  // the pairs of a level on the threads: the same tree on any number.
  for (std::size_t width = 1; width < chunks.count; width *= 2) {
    std::size_t const pairs = (chunks.count + 2 * width - 1) / (2 * width);
    for_chunks(pairs, threads, [&](std::size_t pair) {
      std::size_t const left = 2 * width * pair, right = left + width;
      if (right >= chunks.count) return;
      for (std::size_t s = 0; s < unknowns.size(); ++s) {
        Factor merged;
        merged.reset(unknowns[s] + 1, factors[left][s].r().rows() + factors[right][s].r().rows());
        merged.add_factor(factors[left][s]);
        merged.add_factor(factors[right][s]);
        merged.finish();
        factors[left][s] = std::move(merged);
        factors[right][s] = Factor();
      }
    });
  }
  std::size_t system = 0;
  for (int o = 0; o < m.outputs; ++o) {
    int const parts = local ? m.rules(o) : 1;
    for (int part = 0; part < parts; ++part, ++system) {
      int const p = unknowns[system];
      const Factor& total = factors[0][system];
      Eigen::VectorXd const solution = solve(total, p, options.ridge);
      int const first = m.first_rule[o] + (local ? part : 0);
      for (int j = 0; j < p; ++j) m.coefs[first * (n + 1) + j] = solution(j);
    }
  }
}

// ---- Which numbers move ----

// Functions equal at the start share their free parameters when tie is set:
// the key of a function is its input, type and parameters' bits, and, without
// ties across outputs, its output.
FreeMap free_map(const Flat& m, const FitOptions& options, bool consequents) {
  int const n = m.n;
  FreeMap map;
  map.of_param.assign(m.params.size(), -1);
  std::set<int> frozen_inputs(options.frozen_inputs.begin(), options.frozen_inputs.end());
  std::set<int> frozen_outputs(options.frozen_outputs.begin(), options.frozen_outputs.end());
  // The function index of each (output, rule, input): the order in which
  // output o's rules first use each distinct function of input k.
  using Key = std::pair<int, std::vector<std::uint64_t>>;  // type, parameter bits
  auto key_of = [&](int rule, int k) {
    TYPE_MF const t = m.types[rule * n + k];
    std::vector<std::uint64_t> bits(MF_PARAM_NUMBER[t]);
    if (!bits.empty())
      std::memcpy(bits.data(), &m.params[m.offsets[rule * n + k]], 8 * bits.size());
    return Key(t, bits);
  };
  std::vector<char> frozen(m.types.size(), 0);
  for (int o = 0; o < m.outputs; ++o) {
    std::vector<std::map<Key, int>> index(n);
    for (int r = m.first_rule[o]; r < m.first_rule[o + 1]; ++r) {
      for (int k = 0; k < n; ++k) {
        auto inserted = index[k].emplace(key_of(r, k), static_cast<int>(index[k].size()));
        int const function = inserted.first->second;
        bool freeze = frozen_inputs.count(k) > 0 || frozen_outputs.count(o) > 0;
        for (const FunctionPick& pick : options.frozen_functions)
          if ((pick.output < 0 || pick.output == o) && pick.input == k && pick.function == function)
            freeze = true;
        frozen[r * n + k] = freeze ? 1 : 0;
      }
    }
  }
  // Tie groups: within an output or across all of them.
  std::map<std::tuple<int, int, Key>, std::vector<int>>
      groups;  // (output or -1, input, key) -> slots
  for (int o = 0; o < m.outputs; ++o)
    for (int r = m.first_rule[o]; r < m.first_rule[o + 1]; ++r)
      for (int k = 0; k < n; ++k) {
        if (m.types[r * n + k] == NOMF) continue;
        int const scope = options.tie ? -1 : r;
        groups[std::make_tuple(scope, k, key_of(r, k))].push_back(r * n + k);
      }
  // Free indices in the order of the groups' first slots, so that they do
  // not depend on the map's ordering of keys.
  std::vector<std::pair<int, const std::vector<int>*>> ordered;
  for (const auto& g : groups) ordered.emplace_back(g.second.front(), &g.second);
  std::sort(ordered.begin(), ordered.end());
  for (const auto& g : ordered) {
    const std::vector<int>& slots = *g.second;
    bool freeze = false;
    for (int s : slots) freeze = freeze || frozen[s] != 0;
    if (freeze) continue;
    TYPE_MF const t = m.types[slots.front()];
    if (t == CONSTMF) continue;  // a constant degree has no shape to tune
    for (int p = 0; p < MF_PARAM_NUMBER[t]; ++p) {
      for (int s : slots) map.of_param[m.offsets[s] + p] = map.count;
      map.first_param.push_back(m.offsets[slots.front()] + p);
      ++map.count;
    }
  }
  if (consequents) {
    map.of_coef.assign(m.coefs.size(), -1);
    for (int o = 0; o < m.outputs; ++o) {
      if (frozen_outputs.count(o) > 0) continue;
      for (int r = m.first_rule[o]; r < m.first_rule[o + 1]; ++r)
        for (int j = 0; j <= n; ++j) {
          map.of_coef[r * (n + 1) + j] = map.count++;
          map.first_param.push_back(-1 - (r * (n + 1) + j));
        }
    }
  }
  return map;
}

std::vector<double> free_values(const Flat& m, const FreeMap& map) {
  std::vector<double> v(map.count);
  for (int i = 0; i < map.count; ++i) {
    int const at = map.first_param[i];
    v[i] = at >= 0 ? m.params[at] : m.coefs[-1 - at];
  }
  return v;
}

// The smallest width a tuned function keeps, per input: a millionth of the
// data's span.
std::vector<double> least_widths(const DataView& data) {
  std::vector<double> widths(data.inputs);
  for (int k = 0; k < data.inputs; ++k) {
    double lo = data.x[k], hi = data.x[k];
    for (std::size_t i = 1; i < data.rows; ++i) {
      lo = std::min(lo, data.x[i * data.inputs + k]);
      hi = std::max(hi, data.x[i * data.inputs + k]);
    }
    widths[k] = 1e-6 * std::max(hi - lo, 1e-300);
  }
  return widths;
}

// Keeps a function valid after a step: widths at least `least` (their sign
// kept where the shape ignores it), a bell's exponent positive, the corners
// of the piecewise shapes in order and apart.
void keep_valid(TYPE_MF t, double* p, double least) {
  auto wide = [least](double& s) {
    if (std::fabs(s) < least) s = std::signbit(s) ? -least : least;
  };
  auto ordered = [least](double* q, int count) {
    std::sort(q, q + count);
    for (int i = 1; i < count; ++i) q[i] = std::max(q[i], q[i - 1] + least);
  };
  switch (t) {
    case BELLMF:
      wide(p[0]);
      p[1] = std::max(p[1], 1e-3);
      break;
    case GAUSSMF:
      p[1] = std::max(std::fabs(p[1]), least);
      break;
    case GAUSS2MF:
      p[1] = std::max(std::fabs(p[1]), least);
      p[3] = std::max(std::fabs(p[3]), least);
      break;
    case PIMF:
    case TRAPMF:
      ordered(p, 4);
      break;
    case TRAP2MF:
      ordered(p, 8);
      break;
    case TRIMF:
      ordered(p, 3);
      break;
    case SMF:
    case ZMF:
      ordered(p, 2);
      break;
    default:
      break;
  }
}

// m with the free numbers v, every function kept valid.
void apply(Flat& m, const FreeMap& map, const std::vector<double>& v,
           const std::vector<double>& widths) {
  int const n = m.n;
  for (std::size_t j = 0; j < m.params.size(); ++j)
    if (map.of_param[j] >= 0) m.params[j] = v[map.of_param[j]];
  for (std::size_t j = 0; j < map.of_coef.size(); ++j)
    if (map.of_coef[j] >= 0) m.coefs[j] = v[map.of_coef[j]];
  for (std::size_t s = 0; s < m.types.size(); ++s)
    keep_valid(m.types[s], &m.params[m.offsets[s]], widths[s % n]);
  index_functions(m);
}

// The squared error and its gradient with respect to the free numbers.
double error_and_gradient(const Flat& m, const FreeMap& map, const DataView& data,
                          Conjunction conjunction, unsigned threads, std::vector<double>& grad) {
  Chunks const chunks = chunks_of(data.rows, 8.0 * (map.count + 1));
  std::vector<std::vector<double>> grads(chunks.count);
  std::vector<double> sums(chunks.count, 0.0);
  SlotGroups const groups = slot_groups(m, map);
  for_chunks(chunks.count, threads, [&](std::size_t c) {
    Work work(m, groups.groups());
    std::vector<double> g(map.count, 0.0);
    double s = 0.0;
    for (std::size_t i = chunks.begin(c); i < chunks.end(c); ++i) {
      const double* x = data.x + i * data.inputs;
      work.at(m, x);
      for (int o = 0; o < m.outputs; ++o) {
        double sum;
        double const y = forward(m, o, x, conjunction, work, sum);
        double const e = y - data.y[i * data.outputs + o];
        s += e * e;
        add_gradient(m, map, groups, o, x, conjunction, work, sum, y, 2 * e, g.data(), nullptr);
      }
    }
    grads[c] = std::move(g);
    sums[c] = s;
  });
  grad.assign(map.count, 0.0);
  double total = 0.0;
  for (std::size_t c = 0; c < chunks.count; ++c) {
    total += sums[c];
    for (int j = 0; j < map.count; ++j) grad[j] += grads[c][j];
  }
  return total;
}

// J'J and J'r of the residuals (model - data), and the squared error.
double normal_equations(const Flat& m, const FreeMap& map, const DataView& data,
                        Conjunction conjunction, unsigned threads, Eigen::MatrixXd& jtj,
                        Eigen::VectorXd& jtr) {
  int const count = map.count;
  Chunks const chunks = chunks_of(data.rows, 8.0 * (count + 1) * (count + 1));
  std::vector<Eigen::MatrixXd> parts(chunks.count);
  std::vector<Eigen::VectorXd> rights(chunks.count);
  std::vector<double> sums(chunks.count, 0.0);
  SlotGroups const groups = slot_groups(m, map);
  for_chunks(chunks.count, threads, [&](std::size_t c) {
    Work work(m, groups.groups());
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(count, count);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(count);
    // The Jacobian's rows of a block of rows, then one rank-k update of
    // J'J's lower triangle and J'r.
    Eigen::Index const block = 256;
    Eigen::MatrixXd jacobian(block, count);
    Eigen::VectorXd residuals(block);
    Eigen::Index filled = 0;
    auto flush = [&] {
      if (filled == 0) return;
      auto const rows = jacobian.topRows(filled);
      a.selfadjointView<Eigen::Lower>().rankUpdate(rows.transpose());
      b.noalias() += rows.transpose() * residuals.head(filled);
      filled = 0;
    };
    std::vector<double> row(count, 0.0);
    std::vector<int> touched;
    double s = 0.0;
    for (std::size_t i = chunks.begin(c); i < chunks.end(c); ++i) {
      const double* x = data.x + i * data.inputs;
      work.at(m, x);
      for (int o = 0; o < m.outputs; ++o) {
        double sum;
        double const y = forward(m, o, x, conjunction, work, sum);
        double const e = y - data.y[i * data.outputs + o];
        s += e * e;
        touched.clear();
        add_gradient(m, map, groups, o, x, conjunction, work, sum, y, 1.0, row.data(), &touched);
        for (int p = 0; p < count; ++p) jacobian(filled, p) = row[p];
        residuals(filled) = e;
        for (int p : touched) row[p] = 0.0;
        if (++filled == block) flush();
      }
    }
    flush();
    parts[c] = a.selfadjointView<Eigen::Lower>();
    rights[c] = std::move(b);
    sums[c] = s;
  });
  jtj = Eigen::MatrixXd::Zero(count, count);
  jtr = Eigen::VectorXd::Zero(count);
  double total = 0.0;
  for (std::size_t c = 0; c < chunks.count; ++c) {
    jtj += parts[c];
    jtr += rights[c];
    total += sums[c];
  }
  return total;
}

// ---- Structure ----

struct Span {
  double lo, hi;
};

std::vector<Span> spans_of(const DataView& data, const std::vector<Range>& given) {
  std::vector<Span> spans(data.inputs);
  for (int k = 0; k < data.inputs; ++k) {
    if (!given.empty()) {
      spans[k] = {given[k].min, given[k].max};
      continue;
    }
    double lo = data.x[k], hi = data.x[k];
    for (std::size_t i = 1; i < data.rows; ++i) {
      lo = std::min(lo, data.x[i * data.inputs + k]);
      hi = std::max(hi, data.x[i * data.inputs + k]);
    }
    spans[k] = {lo, hi};
  }
  return spans;
}

// Function j of count over span, neighbours crossing at 1/2 halfway between
// their centres, into slot k of the rule.
void grid_function(TYPE_MF t, Span span, int j, int count, Rule& rule, int k) {
  double const d = count > 1 ? (span.hi - span.lo) / (count - 1) : (span.hi - span.lo);
  double const c = count > 1 ? span.lo + d * j : 0.5 * (span.lo + span.hi);
  std::vector<double> p;
  switch (t) {
    case BELLMF:
      p = {d / 2, 2.0, c};
      break;
    case GAUSSMF:
      p = {c, d / 2 / std::sqrt(std::log(2.0))};
      break;
    case GAUSS2MF: {
      double const s = d / 4 / std::sqrt(std::log(2.0));
      p = {c - d / 4, s, c + d / 4, s};
      break;
    }
    case TRIMF:
      p = {c - d, c, c + d};
      break;
    case TRAPMF:
      p = {c - 0.75 * d, c - 0.25 * d, c + 0.25 * d, c + 0.75 * d};
      break;
    case PIMF:
      p = {c - d, c - 0.25 * d, c + 0.25 * d, c + d};
      break;
    default:
      refuse(ErrorKind::Usage, std::string("A grid cannot be made of ") + MF_NAMES[t] +
                                   ": use BELLMF, GAUSSMF, GAUSS2MF, TRIMF, TRAPMF or PIMF.");
  }
  rule.change_function(t, k);
  for (std::size_t i = 0; i < p.size(); ++i) rule.edit_function(k, static_cast<int>(i), p[i]);
}

System grid(const DataView& data, const FitOptions& options) {
  int const n = data.inputs;
  std::vector<int> counts(n);
  if (options.functions.size() != 1 && static_cast<int>(options.functions.size()) != n)
    refuse(ErrorKind::Usage, "The number of functions is given for " +
                                 std::to_string(options.functions.size()) +
                                 " inputs; the data have " + std::to_string(n) + ".");
  double rules = 1;
  for (int k = 0; k < n; ++k) {
    counts[k] = options.functions.size() == 1 ? options.functions[0] : options.functions[k];
    if (counts[k] < 1) refuse(ErrorKind::Usage, "Every input needs at least one function.");
    rules *= counts[k];
  }
  if (rules > 100000)
    refuse(ErrorKind::Usage,
           "The grid would have " + number(rules) +
               " rules per output, more than 100000: give fewer functions per input, or cluster.");
  std::vector<Span> const spans = spans_of(data, options.ranges);
  std::vector<int> per_output(data.outputs, static_cast<int>(rules));
  System system(n, data.outputs, per_output.data());
  for (int o = 0; o < data.outputs; ++o) {
    std::vector<int> digit(n, 0);
    for (int r = 0; r < per_output[o]; ++r) {
      Rule* rule = system.read_Rule(r, o);
      for (int k = 0; k < n; ++k)
        grid_function(options.type, spans[k], digit[k], counts[k], *rule, k);
      for (int k = n - 1; k >= 0; --k) {  // the last input changes fastest
        if (++digit[k] < counts[k]) break;
        digit[k] = 0;
      }
    }
  }
  return system;
}

// The columns to cluster over: the inputs and the outputs `outputs`, scaled
// to the unit cube; lo and width of each column for the way back.
struct Scaled {
  std::vector<double> values;  // rows x columns
  std::size_t rows = 0;
  int columns = 0;
  std::vector<double> lo, width;
};

Scaled scaled(const DataView& data, const std::vector<int>& outputs, std::size_t most_rows) {
  Scaled s;
  std::size_t const stride = (data.rows + most_rows - 1) / most_rows;
  s.columns = data.inputs + static_cast<int>(outputs.size());
  for (std::size_t i = 0; i < data.rows; i += stride) {
    for (int k = 0; k < data.inputs; ++k) s.values.push_back(data.x[i * data.inputs + k]);
    for (int o : outputs) s.values.push_back(data.y[i * data.outputs + o]);
    ++s.rows;
  }
  s.lo.assign(s.columns, std::numeric_limits<double>::infinity());
  std::vector<double> hi(s.columns, -std::numeric_limits<double>::infinity());
  for (std::size_t i = 0; i < s.rows; ++i)
    for (int j = 0; j < s.columns; ++j) {
      s.lo[j] = std::min(s.lo[j], s.values[i * s.columns + j]);
      hi[j] = std::max(hi[j], s.values[i * s.columns + j]);
    }
  s.width.resize(s.columns);
  for (int j = 0; j < s.columns; ++j) {
    s.width[j] = hi[j] > s.lo[j] ? hi[j] - s.lo[j] : 1.0;
    for (std::size_t i = 0; i < s.rows; ++i)
      s.values[i * s.columns + j] = (s.values[i * s.columns + j] - s.lo[j]) / s.width[j];
  }
  return s;
}

double distance2(const double* a, const double* b, int count) {
  double d = 0.0;
  for (int j = 0; j < count; ++j) d += (a[j] - b[j]) * (a[j] - b[j]);
  return d;
}

// A cluster as rules see it: per input a centre and a Gaussian width.
struct Cluster {
  std::vector<double> centre, width;
};

// Chiu's subtractive clustering, on at most 2000 rows (every k-th row of
// more): potentials of radius ra, the reduction of radius 1.5 ra, accepted
// above 0.5 of the first potential, rejected below 0.15, and between them
// when far enough from the centres found.
std::vector<Cluster> subtractive(const DataView& data, const std::vector<int>& outputs, double ra) {
  Scaled const s = scaled(data, outputs, 2000);
  // At most one cluster per 2 (n + 1) rows, so that the least squares of
  // every rule's n + 1 coefficients stay determined; at most 100.
  std::size_t const most = std::max<std::size_t>(
      1, std::min<std::size_t>(100, data.rows / (2 * (static_cast<std::size_t>(data.inputs) + 1))));
  int const cols = s.columns;
  double const alpha = 4 / (ra * ra), beta = 4 / (2.25 * ra * ra);
  std::vector<double> potential(s.rows, 0.0);
  for (std::size_t i = 0; i < s.rows; ++i)
    for (std::size_t j = 0; j < s.rows; ++j)
      potential[i] += std::exp(-alpha * distance2(&s.values[i * cols], &s.values[j * cols], cols));
  std::vector<std::size_t> centres;
  double first = 0.0;
  while (centres.size() < std::min(s.rows, most)) {
    std::size_t const best = static_cast<std::size_t>(
        std::max_element(potential.begin(), potential.end()) - potential.begin());
    double const p = potential[best];
    if (centres.empty()) {
      first = p;
    } else if (p < 0.15 * first || p <= 0.0) {
      break;
    } else if (p <= 0.5 * first) {
      double nearest = std::numeric_limits<double>::infinity();
      for (std::size_t c : centres)
        nearest = std::min(nearest,
                           std::sqrt(distance2(&s.values[best * cols], &s.values[c * cols], cols)));
      if (nearest / ra + p / first < 1.0) {
        potential[best] = 0.0;
        continue;
      }
    }
    centres.push_back(best);
    for (std::size_t i = 0; i < s.rows; ++i)
      potential[i] -=
          p * std::exp(-beta * distance2(&s.values[i * cols], &s.values[best * cols], cols));
    potential[best] = 0.0;
  }
  std::vector<Cluster> clusters;
  for (std::size_t c : centres) {
    Cluster cluster;
    for (int k = 0; k < data.inputs; ++k) {
      cluster.centre.push_back(s.lo[k] + s.width[k] * s.values[c * cols + k]);
      // sigma = ra * span / sqrt(8) in exp(-(x-c)^2 / (2 sigma^2)).
      cluster.width.push_back(ra * s.width[k] / 2);
    }
    clusters.push_back(cluster);
  }
  return clusters;
}

// Fuzzy c-means from memberships drawn with the seed, until no membership
// moves by 1e-6 or after 300 iterations.
std::vector<Cluster> c_means(const DataView& data, const std::vector<int>& outputs, int count,
                             double exponent, unsigned seed) {
  Scaled const s = scaled(data, outputs, 100000);
  int const cols = s.columns;
  if (static_cast<std::size_t>(count) > s.rows)
    refuse(ErrorKind::Data, "Fewer rows (" + std::to_string(s.rows) + ") than clusters (" +
                                std::to_string(count) + ").");
  std::mt19937 draw(seed);
  std::vector<double> u(s.rows * count);
  for (std::size_t i = 0; i < s.rows; ++i) {
    double total = 0.0;
    for (int c = 0; c < count; ++c) total += u[i * count + c] = (draw() + 1.0) / 4294967297.0;
    for (int c = 0; c < count; ++c) u[i * count + c] /= total;
  }
  std::vector<double> centres(count * cols);
  double const power = 2 / (exponent - 1);
  for (int iteration = 0; iteration < 300; ++iteration) {
    for (int c = 0; c < count; ++c) {
      double weight = 0.0;
      std::vector<double> sum(cols, 0.0);
      for (std::size_t i = 0; i < s.rows; ++i) {
        double const um = std::pow(u[i * count + c], exponent);
        weight += um;
        for (int j = 0; j < cols; ++j) sum[j] += um * s.values[i * cols + j];
      }
      for (int j = 0; j < cols; ++j) centres[c * cols + j] = weight > 0 ? sum[j] / weight : 0.0;
    }
    double moved = 0.0;
    std::vector<double> d(count);
    for (std::size_t i = 0; i < s.rows; ++i) {
      int at_centre = -1;
      for (int c = 0; c < count; ++c) {
        d[c] = std::sqrt(distance2(&s.values[i * cols], &centres[c * cols], cols));
        if (d[c] == 0.0 && at_centre < 0) at_centre = c;
      }
      for (int c = 0; c < count; ++c) {
        double v;
        if (at_centre >= 0) {
          v = c == at_centre ? 1.0 : 0.0;
        } else {
          double total = 0.0;
          for (int j = 0; j < count; ++j) total += std::pow(d[c] / d[j], power);
          v = 1 / total;
        }
        moved = std::max(moved, std::fabs(v - u[i * count + c]));
        u[i * count + c] = v;
      }
    }
    if (moved < 1e-6) break;
  }
  std::vector<Cluster> clusters(count);
  for (int c = 0; c < count; ++c) {
    double weight = 0.0;
    std::vector<double> spread(data.inputs, 0.0);
    for (std::size_t i = 0; i < s.rows; ++i) {
      double const um = std::pow(u[i * count + c], exponent);
      weight += um;
      for (int k = 0; k < data.inputs; ++k) {
        double const e = s.values[i * cols + k] - centres[c * cols + k];
        spread[k] += um * e * e;
      }
    }
    for (int k = 0; k < data.inputs; ++k) {
      clusters[c].centre.push_back(s.lo[k] + s.width[k] * centres[c * cols + k]);
      double const sigma = weight > 0 ? std::sqrt(spread[k] / weight) : 0.0;
      // exp(-(x-c)^2 / (2 sigma^2)) is exp(-u^2) with width sigma sqrt(2).
      clusters[c].width.push_back(std::max(sigma * std::sqrt(2.0), 1e-3) * s.width[k]);
    }
  }
  return clusters;
}

System from_clusters(const DataView& data, const std::vector<std::vector<Cluster>>& per_output) {
  std::vector<int> rules;
  for (const auto& clusters : per_output) rules.push_back(static_cast<int>(clusters.size()));
  System system(data.inputs, data.outputs, rules.data());
  for (int o = 0; o < data.outputs; ++o)
    for (int r = 0; r < rules[o]; ++r) {
      Rule* rule = system.read_Rule(r, o);
      for (int k = 0; k < data.inputs; ++k) {
        rule->change_function(GAUSSMF, k);
        rule->edit_function(k, 0, per_output[o][r].centre[k]);
        rule->edit_function(k, 1, per_output[o][r].width[k]);
      }
    }
  return system;
}

void check_options(const FitOptions& options, int inputs, int outputs) {
  if (!options.ranges.empty()) {
    if (static_cast<int>(options.ranges.size()) != inputs)
      refuse(ErrorKind::Usage, "Ranges are given for " + std::to_string(options.ranges.size()) +
                                   " inputs; the data have " + std::to_string(inputs) + ".");
    for (const Range& r : options.ranges)
      if (!(r.min < r.max) || !std::isfinite(r.min) || !std::isfinite(r.max))
        refuse(ErrorKind::Usage, "A range must have a finite minimum below its finite maximum.");
  }
  if (!(options.radius > 0.0) || !std::isfinite(options.radius))
    refuse(ErrorKind::Usage, "The clustering radius must be positive.");
  if (options.clusters < 1) refuse(ErrorKind::Usage, "Fuzzy c-means needs at least one cluster.");
  if (!(options.exponent > 1.0) || !std::isfinite(options.exponent))
    refuse(ErrorKind::Usage, "The exponent of fuzzy c-means must be above 1.");
  if (!(options.ridge >= 0.0) || !std::isfinite(options.ridge))
    refuse(ErrorKind::Usage, "The ridge lambda must be 0 or positive.");
  if (options.epochs < 0) refuse(ErrorKind::Usage, "The number of epochs must be 0 or positive.");
  if (!(options.step > 0.0) || !std::isfinite(options.step))
    refuse(ErrorKind::Usage, "The step must be positive.");
  if (options.patience < 0) refuse(ErrorKind::Usage, "The patience must be 0 or positive.");
  for (int k : options.frozen_inputs)
    if (k < 0 || k >= inputs)
      refuse(ErrorKind::Usage, "A frozen input is out of range: " + std::to_string(k) + ".");
  for (int o : options.frozen_outputs)
    if (o < 0 || o >= outputs)
      refuse(ErrorKind::Usage, "A frozen output is out of range: " + std::to_string(o) + ".");
  for (const FunctionPick& f : options.frozen_functions)
    if (f.output < -1 || f.output >= outputs || f.input < 0 || f.input >= inputs || f.function < 0)
      refuse(ErrorKind::Usage, "A frozen function is out of range.");
}

}  // namespace

unsigned thread_count(unsigned threads) {
  return threads != 0 ? threads : EvaluationPlan::available_threads();
}

void check_data(const DataView& data, int inputs, int outputs, const std::string& what) {
  if (data.inputs != inputs || data.outputs != outputs)
    refuse(ErrorKind::Data, "The " + what + " have " + std::to_string(data.inputs) +
                                " inputs and " + std::to_string(data.outputs) +
                                " outputs; the model has " + std::to_string(inputs) + " and " +
                                std::to_string(outputs) + ".");
  if (data.inputs < 1 || data.outputs < 1)
    refuse(ErrorKind::Data, "The " + what + " need at least one input and one output.");
  if (data.rows < 2)
    refuse(ErrorKind::Data, "The " + what + " have " + std::to_string(data.rows) +
                                (data.rows == 1 ? " row" : " rows") + ": at least 2 are needed.");
  if (data.x == nullptr || data.y == nullptr)
    refuse(ErrorKind::Data, "The " + what + " are missing.");
  for (std::size_t i = 0; i < data.rows; ++i) {
    for (int k = 0; k < data.inputs; ++k)
      if (!std::isfinite(data.x[i * data.inputs + k]))
        refuse(ErrorKind::Data, "The " + what + " hold " + number(data.x[i * data.inputs + k]) +
                                    " at row " + std::to_string(i + 1) + ", input " +
                                    std::to_string(k + 1) +
                                    ": every value must be a finite number.");
    for (int o = 0; o < data.outputs; ++o)
      if (!std::isfinite(data.y[i * data.outputs + o]))
        refuse(ErrorKind::Data, "The " + what + " hold " + number(data.y[i * data.outputs + o]) +
                                    " at row " + std::to_string(i + 1) + ", output " +
                                    std::to_string(o + 1) +
                                    ": every value must be a finite number.");
  }
}

namespace {
void check_inputs_vary(const DataView& data) {
  for (int k = 0; k < data.inputs; ++k) {
    bool varies = false;
    for (std::size_t i = 1; i < data.rows && !varies; ++i)
      varies = data.x[i * data.inputs + k] != data.x[k];
    if (!varies)
      refuse(ErrorKind::Data, "Input " + std::to_string(k + 1) +
                                  " of the training data is constant (" + number(data.x[k]) +
                                  "): it cannot be partitioned; leave it out.");
  }
}
}  // namespace

System structure(const DataView& data, const FitOptions& options) {
  check_data(data, data.inputs, data.outputs, "training data");
  check_options(options, data.inputs, data.outputs);
  if (options.ranges.empty()) check_inputs_vary(data);
  System system;
  Structure const method = options.structure != Structure::Automatic ? options.structure
                           : data.inputs <= 6                        ? Structure::Grid
                                                                     : Structure::Subtractive;
  if (method == Structure::Grid) {
    system = grid(data, options);
  } else {
    std::vector<std::vector<Cluster>> per_output;
    std::vector<int> all;
    for (int o = 0; o < data.outputs; ++o) all.push_back(o);
    for (int o = 0; o < data.outputs; ++o) {
      if (options.shared && o > 0) {
        per_output.push_back(per_output.front());
        continue;
      }
      std::vector<int> const columns = options.shared ? all : std::vector<int>{o};
      per_output.push_back(
          method == Structure::Subtractive
              ? subtractive(data, columns, options.radius)
              : c_means(data, columns, options.clusters, options.exponent, options.seed));
    }
    system = from_clusters(data, per_output);
  }
  std::vector<double> mins, maxs;
  std::vector<Span> const spans = spans_of(data, options.ranges);
  for (const Span& s : spans) {
    mins.push_back(s.lo);
    maxs.push_back(s.hi);
  }
  system.in_min(mins.data());
  system.in_max(maxs.data());
  std::vector<double> out_mins(data.outputs), out_maxs(data.outputs);
  for (int o = 0; o < data.outputs; ++o) {
    out_mins[o] = out_maxs[o] = data.y[o];
    for (std::size_t i = 1; i < data.rows; ++i) {
      out_mins[o] = std::min(out_mins[o], data.y[i * data.outputs + o]);
      out_maxs[o] = std::max(out_maxs[o], data.y[i * data.outputs + o]);
    }
    if (!(out_mins[o] < out_maxs[o])) {
      out_mins[o] -= 1.0;
      out_maxs[o] += 1.0;
    }
  }
  system.out_min(out_mins.data());
  system.out_max(out_maxs.data());
  return system;
}

void least_squares(System& system, const DataView& data, const FitOptions& options) {
  check_data(data, system.inputs(), system.outputs(), "training data");
  check_options(options, data.inputs, data.outputs);
  Flat m = flatten(system);
  least_squares_flat(m, data, options, thread_count(options.threads));
  system = unflatten(system, m);
}

double rmse(const System& system, const DataView& data, Conjunction conjunction, unsigned threads) {
  check_data(data, system.inputs(), system.outputs(), "data");
  Flat const m = flatten(system);
  return rmse_of(squared_error(m, data, conjunction, thread_count(threads)), data);
}

Fitted tune(const System& start, const DataView& training, const FitOptions& options,
            const DataView* checking) {
  check_data(training, start.inputs(), start.outputs(), "training data");
  if (checking != nullptr) check_data(*checking, start.inputs(), start.outputs(), "checking data");
  check_options(options, start.inputs(), start.outputs());
  unsigned const threads = thread_count(options.threads);
  Conjunction const conjunction = options.conjunction;
  Flat m = flatten(start);
  std::vector<double> const widths = least_widths(training);
  bool const joint = options.tuning == Tuning::LevenbergMarquardt && options.all_parameters;
  constexpr int kMostJoint = 2000;
  // Levenberg-Marquardt on the antecedents alone still takes the Jacobian of
  // the consequents too: the antecedents' part of the joint step is the step
  // of the problem whose consequents are always the least-squares ones (the
  // Schur complement projects their directions out), and the consequents are
  // then solved for again.
  bool levenberg = options.tuning == Tuning::LevenbergMarquardt;
  FreeMap map = free_map(m, options, levenberg);
  // J'J of more than kMostJoint numbers would take too long to solve each
  // epoch: larger models are tuned by hybrid learning instead.
  Tuning tuning = options.tuning;
  if (levenberg && map.count > kMostJoint) {
    levenberg = false;
    tuning = Tuning::Hybrid;
    map = free_map(m, options, false);
  }
  double const nan = std::numeric_limits<double>::quiet_NaN();

  Fitted result;
  Flat best;
  double best_error = std::numeric_limits<double>::infinity();
  int since_best = 0;
  // Records the epoch of model m with squared training error sse; false when
  // the patience has run out.
  auto record = [&](int epoch, double sse) {
    double const train = rmse_of(sse, training);
    double const check = checking != nullptr
                             ? rmse_of(squared_error(m, *checking, conjunction, threads), *checking)
                             : nan;
    result.history.push_back({epoch, train, check});
    if (options.progress) options.progress(epoch, train, check);
    double const judged = checking != nullptr ? check : train;
    if (judged < best_error || result.history.size() == 1) {
      best_error = judged;
      best = m;
      result.best_epoch = epoch;
      result.training = train;
      result.checking = check;
      since_best = 0;
    } else {
      ++since_best;
    }
    return options.patience == 0 || since_best < options.patience;
  };

  least_squares_flat(m, training, options, threads);
  if (tuning == Tuning::None || map.count == 0 || options.epochs == 0) {
    record(0, squared_error(m, training, conjunction, threads));
  } else if (tuning == Tuning::Hybrid) {
    // Jang's steps: the gradient scaled to length `step`; the step grows by
    // a tenth after four falls of the error in a row and shrinks by a tenth
    // after two rises each followed by a fall.
    double step = options.step;
    std::vector<double> errors;
    std::vector<double> grad;
    std::vector<double> v = free_values(m, map);
    for (int epoch = 0;; ++epoch) {
      double const sse = error_and_gradient(m, map, training, conjunction, threads, grad);
      if (!record(epoch, sse) || epoch == options.epochs) break;
      errors.push_back(sse);
      std::size_t const e = errors.size();
      if (e >= 5 && errors[e - 5] > errors[e - 4] && errors[e - 4] > errors[e - 3] &&
          errors[e - 3] > errors[e - 2] && errors[e - 2] > errors[e - 1]) {
        step *= 1.1;
      } else if (e >= 5 && errors[e - 5] < errors[e - 4] && errors[e - 4] > errors[e - 3] &&
                 errors[e - 3] < errors[e - 2] && errors[e - 2] > errors[e - 1]) {
        step *= 0.9;
      }
      double length = 0.0;
      for (double g : grad) length += g * g;
      length = std::sqrt(length);
      if (!(length > 0.0) || !std::isfinite(length)) break;
      for (int j = 0; j < map.count; ++j) v[j] -= step * grad[j] / length;
      apply(m, map, v, widths);
      v = free_values(m, map);
      least_squares_flat(m, training, options, threads);
    }
  } else {
    // Levenberg-Marquardt: (J'J + mu diag(J'J)) d = -J'r, mu divided by 3
    // after a step that lowers the error and multiplied by 4 (up to 10
    // times) until one does.
    double mu = 1e-2;
    Eigen::MatrixXd jtj;
    Eigen::VectorXd jtr;
    double sse = normal_equations(m, map, training, conjunction, threads, jtj, jtr);
    for (int epoch = 0;; ++epoch) {
      if (!record(epoch, sse) || epoch == options.epochs) break;
      std::vector<double> const v = free_values(m, map);
      bool moved = false;
      for (int attempt = 0; attempt < 12 && !moved; ++attempt) {
        Eigen::MatrixXd a = jtj;
        for (int j = 0; j < map.count; ++j) a(j, j) += mu * std::max(jtj(j, j), 1e-12);
        Eigen::VectorXd const d = a.ldlt().solve(-jtr);
        std::vector<double> trial = v;
        for (int j = 0; j < map.count; ++j) trial[j] += std::isfinite(d(j)) ? d(j) : 0.0;
        Flat candidate = m;
        apply(candidate, map, trial, widths);
        if (!joint) least_squares_flat(candidate, training, options, threads);
        Eigen::MatrixXd cjtj;
        Eigen::VectorXd cjtr;
        double const csse =
            normal_equations(candidate, map, training, conjunction, threads, cjtj, cjtr);
        if (csse < sse) {
          m = std::move(candidate);
          sse = csse;
          jtj = std::move(cjtj);
          jtr = std::move(cjtr);
          mu = std::max(mu / 3, 1e-12);
          moved = true;
        } else {
          mu *= 4;
        }
      }
      if (!moved) break;
    }
  }
  result.system = unflatten(start, best);
  return result;
}

}  // namespace fitting
}  // namespace tskfuzzy
