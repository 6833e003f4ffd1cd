// Building the evaluation plan from a System: the distinct functions of
// each input, each rule as entries of the value table, the consequents in
// one array, and the leading entries each rule shares with the rule before.
#include <array>
#include <cstring>
#include <map>

#include "../model/constants.h"
#include "../model/membership.h"
#include "evaluation_plan.h"
#include "evaluation_plan_parts.h"

// Leaves every array empty, which rules(), functions() and entries() read as 0. Both move
// operations start from this state.
EvaluationPlan::EvaluationPlan() : state(Status::Empty), n(0), m(0) {}

// The tables do not depend on the conjunction, so it is recorded after the build; a failed build
// keeps its status.
EvaluationPlan::EvaluationPlan(System const& model, tskfuzzy::Conjunction conjunction)
    : EvaluationPlan(model) {
  conjunction_ = conjunction;
}

EvaluationPlan::EvaluationPlan(System const& model)
    : state(Status::Ready), n(model.inputs()), m(model.outputs()) {
  // A model without outputs still gives a Ready plan: rule_begin holds a single 0, so rules() is
  // 0.
  if (m <= 0) {
    m = 0;
    rule_begin.assign(1, 0);
    return;
  }
  if (n < m) {
    state = Status::FewerInputsThanOutputs;
    return;
  }
  // Distinct functions of each input, by type and parameter bits.
  using Key = std::array<std::uint64_t, 1 + kMaxParams>;
  std::vector<std::map<Key, std::uint32_t>> seen(n);
  std::vector<std::vector<Membership const*>> distinct(n);
  rule_begin.assign(m + 1, 0);
  // Running totals: outputs with 3 and 2 rules give 0, 3, 5.
  for (int o = 0; o < m; ++o) rule_begin[o + 1] = rule_begin[o] + model.rule_count(o);
  std::size_t const total = rule_begin[m];
  index.resize(total * n);
  coefficients.resize(total * (n + 1) + kCoefficientSlack);
  std::size_t j = 0;
  for (int o = 0; o < m; ++o)
    for (int r = 0; r < model.rule_count(o); ++r, ++j) {
      Rule const& rule = model.rules_of(o)[r];
      for (int k = 0; k < n; ++k) {
        // The length test comes first, so a rule that is too short is never asked for function(k).
        Membership const* mf = rule.n_inputs() < n ? nullptr : rule.function(k);
        if (mf == nullptr) {
          *this = EvaluationPlan();
          state = Status::EmptySlot;
          return;
        }
        std::uint32_t id = 0;  // NOMF: the constant 1
        if (mf->type() != NOMF) {
          // Unused parameter places stay zero, so they cannot make equal functions differ.
          Key key{};
          key[0] = static_cast<std::uint64_t>(mf->type());
          for (int p = 0; p < mf->n_param() && p < kMaxParams; ++p) {
            // Comparing bits keeps the map's order valid even for NaN, and holds 0.0 and -0.0
            // apart.
            std::memcpy(&key[1 + p], mf->parameters() + p, sizeof(double));
          }
          // emplace keeps an existing entry, so a repeated function gets its first id back. Ids
          // start at 1 because 0 is the constant.
          auto found = seen[k].emplace(key, static_cast<std::uint32_t>(distinct[k].size() + 1));
          if (found.second) distinct[k].push_back(mf);
          id = found.first->second;
        }
        index[j * n + k] = id;  // made absolute below
      }
      std::copy(rule.coefficients(), rule.coefficients() + n + 1, &coefficients[j * (n + 1)]);
    }
  // The value table: per input, the constant 1 and then its distinct functions.
  std::uint64_t entries = 0;
  function_begin.resize(n + 1);
  for (int k = 0; k < n; ++k) {
    function_begin[k] = static_cast<std::uint32_t>(entries);
    entries += 1 + distinct[k].size();
    // Leaves room for an entry number times the lane count in 32 bits, as the batch kernels index
    // the value table.
    if (entries > UINT32_MAX / plan_parts::kMaxLanes) {
      *this = EvaluationPlan();
      state = Status::TooLarge;
      return;
    }
  }
  function_begin[n] = static_cast<std::uint32_t>(entries);
  function_type.assign(entries, NOMF);
  function_params.assign(entries * kMaxParams, 0.0);
  for (int k = 0; k < n; ++k) {
    for (std::size_t f = 0; f < distinct[k].size(); ++f) {
      Membership const* mf = distinct[k][f];
      std::size_t const e = function_begin[k] + 1 + f;
      function_type[e] = mf->type();
      for (int p = 0; p < mf->n_param() && p < kMaxParams; ++p)
        function_params[e * kMaxParams + p] = mf->parameters()[p];
    }
  }
  // With function_begin 0, 3, 5, id 1 of input 1 becomes entry 4.
  for (std::size_t r = 0; r < total; ++r)
    for (int k = 0; k < n; ++k) index[r * n + k] += function_begin[k];
  shared.assign(total, 0);
  for (int o = 0; o < m; ++o)
    for (std::size_t r = rule_begin[o] + 1; r < rule_begin[o + 1]; ++r) {
      // Stopping at n - 1 leaves each rule a factor of its own to multiply: for n = 3, entries 1,
      // 4, 6 then 1, 4, 7 share 2, and so would two identical rules.
      int c = 0;
      while (c + 1 < n && c < 255 && index[r * n + c] == index[(r - 1) * n + c]) ++c;
      shared[r] = static_cast<std::uint8_t>(c);
    }
}

EvaluationPlan::EvaluationPlan(EvaluationPlan&& other) noexcept : EvaluationPlan() { swap(other); }

// Going through a local plan lets a self-move keep its contents; the old arrays go with the local.
EvaluationPlan& EvaluationPlan::operator=(EvaluationPlan&& other) noexcept {
  EvaluationPlan taken(std::move(other));
  swap(taken);
  return *this;
}

// Both moves rely on this, so a new field must be swapped here too or it stays behind.
void EvaluationPlan::swap(EvaluationPlan& other) noexcept {
  std::swap(state, other.state);
  std::swap(n, other.n);
  std::swap(m, other.m);
  std::swap(conjunction_, other.conjunction_);
  function_begin.swap(other.function_begin);
  function_type.swap(other.function_type);
  function_params.swap(other.function_params);
  rule_begin.swap(other.rule_begin);
  index.swap(other.index);
  shared.swap(other.shared);
  coefficients.swap(other.coefficients);
}

std::size_t EvaluationPlan::functions() const {
  // Takes off the one constant per input: 5 entries over 2 inputs are 3 functions.
  return function_begin.empty() ? 0 : function_begin.back() - n;
}

// The value table's size: the distinct functions and one constant per input.
std::size_t EvaluationPlan::entries() const {
  return function_begin.empty() ? 0 : function_begin.back();
}
