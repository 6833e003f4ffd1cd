// Models built in code for the algorithm tests, and comparisons between them.
#ifndef TSK_TESTS_ALGORITHMS_MODEL_FIXTURES_H
#define TSK_TESTS_ALGORITHMS_MODEL_FIXTURES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mex_host.h"
#include "model/system.h"

// Puts a function of type t with the given parameters into slot i, as the
// readers do (through the rule, which keeps its copy for the walks).
inline void set_function(Rule& rule, int i, TYPE_MF t, std::vector<double> const& params) {
  ASSERT_EQ(rule.change_function(t, i), 1);
  ASSERT_EQ(MF_PARAM_NUMBER[t], static_cast<int>(params.size()));
  for (int p = 0; p < MF_PARAM_NUMBER[t]; ++p) ASSERT_EQ(rule.edit_function(i, p, params[p]), 1);
}

// tsk[0], tsk[1], ... of the rule.
inline void set_consequent(Rule& rule, std::vector<double> const& coefficients) {
  for (int p = 0; p < static_cast<int>(coefficients.size()); ++p)
    ASSERT_EQ(rule.write_TSK(coefficients[p], p), 1);
}

inline System sized_model(int inputs, std::vector<int> rules) {
  return System(inputs, static_cast<int>(rules.size()), rules.data());
}

inline void expect_same_rule(Rule& a, Rule& b) {
  ASSERT_EQ(a.n_inputs(), b.n_inputs());
  for (int i = 0; i < a.n_inputs(); ++i) {
    Membership* fa = a.read_function(i);
    Membership* fb = b.read_function(i);
    ASSERT_EQ(fa == nullptr, fb == nullptr) << "input " << i;
    if (fa == nullptr) continue;
    EXPECT_EQ(fa->type(), fb->type()) << "input " << i;
    ASSERT_EQ(fa->n_param(), fb->n_param()) << "input " << i;
    for (int p = 0; p < fa->n_param(); ++p) EXPECT_EQ(fa->read(p), fb->read(p));
  }
  for (int p = 0; p <= a.n_inputs(); ++p) EXPECT_EQ(a.read_TSK(p), b.read_TSK(p)) << "tsk " << p;
}

// Counts, ranges and every rule equal.
inline void expect_same_model(System& a, System& b) {
  ASSERT_EQ(a.inputs(), b.inputs());
  ASSERT_EQ(a.outputs(), b.outputs());
  for (int i = 0; i < a.inputs(); ++i) {
    EXPECT_EQ(a.in_min(i), b.in_min(i));
    EXPECT_EQ(a.in_max(i), b.in_max(i));
  }
  for (int o = 0; o < a.outputs(); ++o) {
    EXPECT_EQ(a.out_min(o), b.out_min(o));
    EXPECT_EQ(a.out_max(o), b.out_max(o));
    ASSERT_EQ(a.rules(o), b.rules(o));
    for (int r = 0; r < a.rules(o); ++r) expect_same_rule(*a.read_Rule(r, o), *b.read_Rule(r, o));
  }
}

// What the call prints through mexPrintf.
inline std::string printed(std::function<void()> const& call) {
  mexhost::Capture capture;
  call();
  return capture.text();
}

// The shapes whose degree is differentiable away from a few corner points.
inline std::vector<TYPE_MF> const& smooth_types() {
  static std::vector<TYPE_MF> const types = {BELLMF, CONSTMF, GAUSSMF, GAUSS2MF, PIMF,  PSIGMF, SMF,
                                             SIGMF,  SIG2MF,  TRAPMF,  TRAP2MF,  TRIMF, ZMF};
  return types;
}

// A function of type t spread over [-1, 1] with random parameters that keep
// its shape well formed (ordered corners, non-zero widths).
inline void random_function(std::mt19937& rng, Rule& rule, int i, TYPE_MF t) {
  std::uniform_real_distribution<double> centre(-0.8, 0.8), width(0.3, 1.0), slope(2.0, 6.0);
  auto sorted = [&rng](int count) {
    std::uniform_real_distribution<double> spot(-1.5, 1.5);
    std::vector<double> v(count);
    for (double& x : v) x = spot(rng);
    std::sort(v.begin(), v.end());
    for (int k = 1; k < count; ++k)
      if (v[k] < v[k - 1] + 0.1) v[k] = v[k - 1] + 0.1;
    return v;
  };
  switch (t) {
    case NOMF:
      set_function(rule, i, t, {});
      break;
    case BELLMF:
      set_function(rule, i, t, {width(rng), 1.0 + width(rng), centre(rng)});
      break;
    case CONSTMF:
      set_function(rule, i, t, {0.2 + 0.5 * width(rng)});
      break;
    case GAUSSMF:
      set_function(rule, i, t, {centre(rng), width(rng)});
      break;
    case GAUSS2MF: {
      std::vector<double> c = sorted(2);
      set_function(rule, i, t, {c[0], width(rng), c[1], width(rng)});
      break;
    }
    case PSIGMF: {
      std::vector<double> c = sorted(2);
      set_function(rule, i, t, {slope(rng), c[0], -slope(rng), c[1]});
      break;
    }
    case SIGMF:
      set_function(rule, i, t, {rng() % 2 ? slope(rng) : -slope(rng), centre(rng)});
      break;
    case SIG2MF: {
      std::vector<double> c = sorted(2);
      set_function(rule, i, t, {slope(rng), c[0], slope(rng), c[1]});
      break;
    }
    case SMF:
    case ZMF:
      set_function(rule, i, t, sorted(2));
      break;
    case TRIMF:
      set_function(rule, i, t, sorted(3));
      break;
    case PIMF:
    case TRAPMF:
      set_function(rule, i, t, sorted(4));
      break;
    case TRAP2MF:
      set_function(rule, i, t, sorted(8));
      break;
  }
}

// A complete model: inputs inputs, rules[o] rules on output o, functions
// drawn from types, coefficients in [-1, 1].
inline System random_model(std::mt19937& rng, int inputs, std::vector<int> rules,
                           std::vector<TYPE_MF> const& types) {
  System model = sized_model(inputs, rules);
  std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      Rule& rule = *model.read_Rule(r, o);
      for (int i = 0; i < inputs; ++i) random_function(rng, rule, i, types[rng() % types.size()]);
      for (int p = 0; p <= inputs; ++p) rule.write_TSK(coefficient(rng), p);
    }
  return model;
}

// Leaves slot i of rule r of output o empty, the rest of the rule as it was.
inline void clear_slot(System& model, int o, int r, int i) {
  Rule& rule = *model.read_Rule(r, o);
  Rule fresh(rule.n_inputs());
  for (int k = 0; k < rule.n_inputs(); ++k) {
    if (k == i) continue;
    fresh.change_function(rule.read_function(k)->type(), k);
    fresh.write_function(*rule.read_function(k), k);
  }
  for (int p = 0; p <= rule.n_inputs(); ++p) fresh.write_TSK(rule.read_TSK(p), p);
  rule = fresh;
  ASSERT_EQ(rule.read_function(i), nullptr);
}

// Stores over rule r of output o a complete rule of one input fewer than
// the model has, which write_Rule accepts as it is.
inline void store_short_rule(System& model, int o, int r) {
  Rule rule(model.inputs() - 1);
  for (int k = 0; k < rule.n_inputs(); ++k) set_function(rule, k, CONSTMF, {0.5});
  ASSERT_EQ(model.write_Rule(rule, r, o), 1);
}

#endif
