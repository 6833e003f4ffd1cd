// What the evaluations and the linearizations share: firing degrees and their
// factors, the weighted average's quotient, the test behind the result flags,
// and work space that stays off the heap for ordinary sizes.
#ifndef TSK_ALGORITHMS_INFERENCE_H
#define TSK_ALGORITHMS_INFERENCE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../model/conjunction.h"
#include "../model/shapes.h"
#include "../model/system.h"

namespace inference {

using tskfuzzy::Conjunction;

// The degree of a rule so far, d, with one more function's degree v: their
// product, or the lesser of them (v when it is NaN, so that NaN propagates
// as it does through a product; a tie keeps d).
template <Conjunction C>
inline double conjoin(double d, double v) {
  if (C == Conjunction::Product) return d * v;
  return (v < d || std::isnan(v)) ? v : d;
}

// n doubles of work space, inside the object up to a size that covers
// ordinary models and on the heap beyond it. Values start unset.
class WorkArray {
 public:
  explicit WorkArray(std::size_t n)
      : heap(n > kInline ? n : 0), values(n > kInline ? heap.data() : local) {}
  WorkArray(WorkArray const&) = delete;
  WorkArray& operator=(WorkArray const&) = delete;

  double* data() { return values; }
  double& operator[](std::size_t i) { return values[i]; }

 private:
  static constexpr std::size_t kInline = 64;
  double local[kInline];
  std::vector<double> heap;
  double* values;
};

// The degrees of one shape, of P parameters, that one evaluation has computed
// at its values x, for a rule to take when its own function of that shape at
// that input has the same parameters, bit for bit: the degree depends on
// nothing else. The rules of a grid share a few functions per input among
// them all, so that most of them compute no degree of their own. Each degree
// has an entry of the table, found by hashing input and parameters; a degree
// whose entry another holds is computed again. The table is cleared when
// its first degree is kept: a walk that keeps none pays nothing for it.
template <int P>
class Degrees {
 public:
  Degrees() = default;
  Degrees(Degrees const&) = delete;
  Degrees& operator=(Degrees const&) = delete;

  // True, with its degree, when the function of parameters p at input k is
  // in the table.
  bool find(int k, double const* p, double& degree) const {
    if (!cleared) return false;
    std::uint64_t key[P];
    std::size_t const at = slot(k, p, key);
    if (input_of[at] != k) return false;
    for (int i = 0; i < P; ++i)
      if (entries[at].key[i] != key[i]) return false;
    degree = entries[at].degree;
    return true;
  }
  void keep(int k, double const* p, double degree) {
    if (!cleared) {
      for (int& input : input_of) input = -1;
      cleared = true;
    }
    std::uint64_t key[P];
    std::size_t const at = slot(k, p, key);
    input_of[at] = k;
    for (int i = 0; i < P; ++i) entries[at].key[i] = key[i];
    entries[at].degree = degree;
  }

 private:
  static constexpr int kSlotBits = 6;
  // The entry of the function p at input k, and p's bits in key: the bits of
  // each parameter, turned by an amount of its own, and the input in the top
  // byte, mixed by one product whose top bits depend on all of them.
  static std::size_t slot(int k, double const* p, std::uint64_t* key) {
    std::uint64_t h = static_cast<std::uint64_t>(k) << 56;
    for (int i = 0; i < P; ++i) {
      std::memcpy(&key[i], &p[i], sizeof key[i]);
      int const turn = 21 * i;
      h ^= turn == 0 ? key[i] : (key[i] << turn) | (key[i] >> (64 - turn));
    }
    return static_cast<std::size_t>((h * 0xFF51AFD7ED558CCDull) >> (64 - kSlotBits));
  }
  struct Entry {
    std::uint64_t key[P];
    double degree;
  };
  // Whether input_of has been cleared; then the input of each entry's
  // degree, -1 for an entry not taken yet.
  bool cleared = false;
  int input_of[1 << kSlotBits];
  Entry entries[1 << kSlotBits];
};

// The degree of the function that each input had in the last rule that
// looked one up, for the next rule to take when its own function at that
// input is the same, bit for bit. The rules of a grid run through the
// combinations with the last input fastest, so that the function of every
// other input is mostly the last rule's, and comparing with it costs less
// than a search of the tables.
class RecentDegrees {
 public:
  RecentDegrees() = default;
  RecentDegrees(RecentDegrees const&) = delete;
  RecentDegrees& operator=(RecentDegrees const&) = delete;

  // True, with its degree, when input k's last function had type t and the
  // P parameters p.
  template <int P>
  bool find(int k, TYPE_MF t, double const* p, double& degree) const {
    if (k >= ready) return false;
    Entry const& e = entries[k];
    if (e.type != t) return false;
    for (int i = 0; i < P; ++i) {
      std::uint64_t bits;
      std::memcpy(&bits, &p[i], sizeof bits);
      if (e.key[i] != bits) return false;
    }
    degree = e.degree;
    return true;
  }
  template <int P>
  void keep(int k, TYPE_MF t, double const* p, double degree) {
    if (k >= kInputs) return;
    for (; ready <= k; ++ready) entries[ready].type = -1;
    Entry& e = entries[k];
    e.type = t;
    std::memcpy(e.key, p, P * sizeof(double));
    e.degree = degree;
  }

 private:
  static constexpr int kInputs = 16;
  struct Entry {
    std::uint64_t key[3];
    double degree;
    int type;
  };
  // The entries from ready on are not set yet: those of inputs no degree
  // was kept for.
  int ready = 0;
  Entry entries[kInputs];
};

// The degrees computed so far at x: Gaussians (centre, width) and triangles
// (feet and peak), and the last rule's.
struct DegreesAtX {
  Degrees<2> gaussians;
  Degrees<3> triangles;
  RecentDegrees recent;
};

// The degree of the function of type t and parameters p at v, as
// shapes::value gives it, with the degrees computed so far at x; d is the
// rule's degree so far. The shapes of grid models are computed here; the
// others go through shapes::value's switch. The last rule's function is
// looked at first for an input other than the last one (recent), whose
// function in a grid changes from each rule to the next. Inlined into the
// walks' loops, where the call alone would cost as much as the search.
template <Conjunction C>
[[gnu::always_inline]] inline double conjoin_function(double d, TYPE_MF t, double const* p, int k,
                                                      double v, bool recent, DegreesAtX& known) {
  if (t == GAUSSMF) {
    double g;
    if (recent && known.recent.find<2>(k, t, p, g)) return conjoin<C>(d, g);
    if (known.gaussians.find(k, p, g)) {
      if (recent) known.recent.keep<2>(k, t, p, g);
      return conjoin<C>(d, g);
    }
    // Once the product is 0, a Gaussian factor leaves it exactly as it is,
    // sign included, unless the factor is NaN: exp(-u*u) is a finite value
    // of at least +0 for every u that is not NaN. That spares the exp of most
    // rules of a grid of triangles and Gaussians. The least of 0 and such a
    // factor is that 0 too.
    double const u = shapes::detail::gauss_distance(p, v);
    if (d == 0.0 && !std::isnan(u)) return d;
    g = std::isnan(v) ? v : shapes::detail::gauss_of(u);
    known.gaussians.keep(k, p, g);
    if (recent) known.recent.keep<2>(k, t, p, g);
    return conjoin<C>(d, g);
  }
  if (t == TRIMF) {
    double g;
    if (recent && known.recent.find<3>(k, t, p, g)) return conjoin<C>(d, g);
    if (!known.triangles.find(k, p, g)) {
      g = std::isnan(v) ? v : shapes::detail::tri_value(p, v);
      known.triangles.keep(k, p, g);
    }
    if (recent) known.recent.keep<3>(k, t, p, g);
    return conjoin<C>(d, g);
  }
  if (t != NOMF) return conjoin<C>(d, shapes::value(t, p, v));
  return d;
}

// The firing degree w of the rule at the n values x: the conjunction (the
// product, or the least), from 1.0 and in input order, of its functions'
// degrees, NOMF skipped. False, with w unset, for an empty slot or a rule of
// fewer than n inputs. The types and parameters come from the rule's copy of
// them while it is current, and from its functions otherwise.
template <Conjunction C = Conjunction::Product>
inline bool firing_degree(Rule const& rule, int n, double const* x, DegreesAtX& known, double& w) {
  int const inputs = rule.n_inputs();
  if (inputs < n) return false;
  Rule::Copy const copy = inputs == n ? rule.copy_of_inputs(n) : rule.copy();
  double d = 1.0;
#pragma GCC unroll 8
  for (int k = 0; k < n; ++k) {
    TYPE_MF t;
    double const* p;
    if (copy.types != nullptr && copy.types[k] < Rule::kOwnParameters) {
      t = static_cast<TYPE_MF>(copy.types[k]);
      p = copy.parameters + static_cast<std::size_t>(k) * Rule::kCopiedParams;
    } else {
      Membership const* mf = rule.function(k);
      if (mf == nullptr) return false;
      t = mf->type();
      p = mf->parameters();
    }
    d = conjoin_function<C>(d, t, p, k, x[k], k + 1 < n, known);
  }
  w = d;
  return true;
}

// The degree value[k] and slope slope[k] of each of the rule's n functions
// at x[k]. A NOMF input gets the degree 1.0, which leaves every product
// exactly as skipping it would, and the slope 0.0. False for an empty slot or
// a rule of fewer than n inputs.
inline bool rule_factors(Rule const& rule, int n, double const* x, double* value, double* slope) {
  if (rule.n_inputs() < n) return false;
  for (int k = 0; k < n; ++k) {
    Membership const* mf = rule.function(k);
    if (mf == nullptr) return false;
    if (mf->type() == NOMF) {
      value[k] = 1.0;
      slope[k] = 0.0;
    } else {
      shapes::ValueSlope const f = shapes::value_and_derivative(mf->type(), mf->parameters(), x[k]);
      value[k] = f.value;
      slope[k] = f.slope;
    }
  }
  return true;
}

// The rule's firing degree from its factors.
inline double degree_of(double const* value, int n) {
  double w = 1.0;
  for (int k = 0; k < n; ++k) w *= value[k];
  return w;
}

// The rule's firing degree from its factors under the conjunction (a NOMF
// factor of 1.0 leaves the least as it is too: the least never exceeds the
// 1.0 it starts from).
inline double degree_of(double const* value, int n, Conjunction conjunction) {
  if (conjunction == Conjunction::Product) return degree_of(value, n);
  double w = 1.0;
  for (int k = 0; k < n; ++k) w = conjoin<Conjunction::Minimum>(w, value[k]);
  return w;
}

// The partial derivative of the rule's degree with respect to input j: the
// slope of j times the other inputs' degrees in input order; 0 for NOMF.
inline double slope_of(Rule const& rule, double const* value, double const* slope, int n, int j) {
  if (rule.function(j)->type() == NOMF) return 0.0;
  double d = slope[j];
  for (int k = 0; k < n; ++k)
    if (k != j) d *= value[k];
  return d;
}

// The input whose degree is the least of the rule's: the first tested input
// whose value equals that least (ties go to the lowest index; a value of 1.0
// ties with the 1.0 the least starts from), or the first NaN; -1 when no
// tested input's value is the least (all above 1.0, or no tested input).
inline int least_input(Rule const& rule, double const* value, int n) {
  double d = 1.0;
  int least = -1;
  for (int k = 0; k < n && !std::isnan(d); ++k) {
    if (rule.function(k)->type() == NOMF) continue;
    double const v = value[k];
    if (v < d || std::isnan(v)) {
      d = v;
      least = k;
    } else if (least < 0 && v == d) {
      least = k;
    }
  }
  return least;
}

// The n partial derivatives of the rule's degree under the conjunction into
// slopes: for the product, slope_of of each input; for the least, the slope
// of the input least_input names, and 0 for the others.
inline void degree_slopes(Rule const& rule, double const* value, double const* slope, int n,
                          Conjunction conjunction, double* slopes) {
  if (conjunction == Conjunction::Product) {
    for (int j = 0; j < n; ++j) slopes[j] = slope_of(rule, value, slope, n, j);
    return;
  }
  int const least = least_input(rule, value, n);
  for (int j = 0; j < n; ++j) slopes[j] = j == least ? slope[j] : 0.0;
}

// A weighted average's quotient num / sum; 0 when the sum of the degrees is
// 0, as when no rule fires.
inline double weighted_average(double num, double sum) { return sum != 0.0 ? num / sum : 0.0; }

// True when adding 1 leaves |v| unchanged: v infinite, or from 2^53 up so
// large that the 1 is lost to rounding. Never for NaN.
inline bool is_too_large(double v) { return std::fabs(v) + 1.0 <= std::fabs(v); }

}  // namespace inference

#endif
