// Rule activation and model evaluation, alone and with a feeding model.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace {

double const kInf = std::numeric_limits<double>::infinity();
double const kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<TYPE_MF> with_nomf() {
  std::vector<TYPE_MF> types = smooth_types();
  types.push_back(NOMF);
  return types;
}

std::vector<double> random_point(std::mt19937& rng, int n) {
  std::uniform_real_distribution<double> spot(-1.0, 1.0);
  std::vector<double> x(n);
  for (double& v : x) v = spot(rng);
  return x;
}

// Output o as the weighted average of the rule consequents, written from
// the definition (0 where the degrees sum to 0). bound receives the sum of
// |w*y| / S, the scale of the rounding error of any order of the sums.
double reference_output(System& model, int o, std::vector<double> const& x, double& bound) {
  double num = 0.0, den = 0.0, mag = 0.0;
  for (int r = 0; r < model.rules(o); ++r) {
    Rule const& rule = *model.read_Rule(r, o);
    double w = 1.0, y = rule.read_TSK(0);
    for (int k = 0; k < model.inputs(); ++k) {
      Membership const* mf = rule.read_function(k);
      if (mf->type() != NOMF) w *= mf->eval(x[k]);
      y += rule.read_TSK(k + 1) * x[k];
    }
    num += w * y;
    den += w;
    mag += std::fabs(w * y);
  }
  if (den == 0.0) {
    bound = 0.0;
    return 0.0;
  }
  bound = mag / std::fabs(den);
  return num / den;
}

TEST(Evaluate, WeightedAverageOfTheTwoConstantRules) {
  System model = sized_model(1, {2});
  set_function(*model.read_Rule(0, 0), 0, CONSTMF, {0.25});
  set_consequent(*model.read_Rule(0, 0), {1, 2});
  set_function(*model.read_Rule(1, 0), 0, CONSTMF, {0.75});
  set_consequent(*model.read_Rule(1, 0), {3, 0});
  double const x = 2.0;
  double y = 0.0;
  EXPECT_EQ(Evaluate(&x, &y, model), 1);
  EXPECT_EQ(y, 3.5);
}

TEST(Evaluate, MatchesTheDefinitionOnRandomModels) {
  struct Size {
    int inputs;
    std::vector<int> rules;
  };
  // One output has no rule: its value is 0.
  std::vector<Size> const sizes = {{1, {1}}, {3, {5}}, {4, {7, 3}}, {5, {4, 0, 6}}, {6, {40}}};
  std::mt19937 rng(3);
  for (Size const& size : sizes) {
    System model = random_model(rng, size.inputs, size.rules, with_nomf());
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<double> x = random_point(rng, size.inputs);
      std::vector<double> y(size.rules.size());
      ASSERT_EQ(Evaluate(x.data(), y.data(), model), 1);
      for (int o = 0; o < model.outputs(); ++o) {
        double bound;
        double const expected = reference_output(model, o, x, bound);
        EXPECT_NEAR(y[o], expected, 1e-14 * (1.0 + bound))
            << "inputs " << size.inputs << " output " << o;
      }
    }
  }
}

TEST(Evaluate, OutputIsZeroWhenNoRuleFires) {
  // Output 1 has no rule; no rule of output 0 fires at the point.
  System two = sized_model(2, {2, 0});
  for (int r = 0; r < 2; ++r) {
    set_function(*two.read_Rule(r, 0), 0, TRIMF, {0, 0.5, 1});
    set_function(*two.read_Rule(r, 0), 1, NOMF, {});
    set_consequent(*two.read_Rule(r, 0), {5, 5, 5});
  }
  double const x[] = {3.0, 1.0};
  double y[] = {-7.0, -7.0};
  EXPECT_EQ(Evaluate(x, y, two), 1);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 0.0);
}

// A rule whose degree is already 0 still takes a NaN from a later
// Gaussian: a missing measurement, or a zero width at the centre (0/0).
TEST(Evaluate, NaNAfterAZeroFactorStillMakesTheDegreeNaN) {
  struct Case {
    double x1, centre, width;
    bool nan;
  };
  std::vector<Case> const cases = {
      {0.2, 0.0, 1.0, false},
      {kNaN, 0.0, 1.0, true},
      {0.4, 0.4, 0.0, true},
      {0.5, 0.4, 0.0, false},  // (0.1 / 0) is infinite: the Gaussian is 0
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "x1 " << c.x1 << " centre " << c.centre << " width " << c.width);
    System model = sized_model(2, {2});
    set_function(*model.read_Rule(0, 0), 0, TRIMF, {0, 0.5, 1});
    set_function(*model.read_Rule(0, 0), 1, GAUSSMF, {c.centre, c.width});
    set_consequent(*model.read_Rule(0, 0), {1, 0, 0});
    set_function(*model.read_Rule(1, 0), 0, CONSTMF, {1.0});
    set_function(*model.read_Rule(1, 0), 1, NOMF, {});
    set_consequent(*model.read_Rule(1, 0), {2, 0, 0});
    double const x[] = {3.0, c.x1};  // the triangle is 0 at 3
    double y = -7.0;
    EXPECT_EQ(Evaluate(x, &y, model), 1);
    if (c.nan) {
      EXPECT_TRUE(std::isnan(y)) << y;
    } else {
      EXPECT_EQ(y, 2.0);
    }
  }
}

// Rules drawn from a pool of functions: Gaussians of one centre and many
// widths, of one width and many centres, the same Gaussian at every input,
// so that a rule often repeats a function of a rule before it, or nearly.
// Each rule's degree stays its own, also where an input is NaN or on a
// zero-width Gaussian's centre. Nine inputs are more than the loops unrolled
// for ordinary sizes.
TEST(Evaluate, RulesRepeatingTheFunctionsOfRulesBeforeKeepTheirOwnDegrees) {
  struct Function {
    TYPE_MF type;
    std::vector<double> params;
  };
  std::vector<Function> pool = {{GAUSSMF, {0.3, 0.0}}, {TRIMF, {0.2, 0.5, 0.7}}, {NOMF, {}}};
  for (int i = 0; i < 12; ++i) {
    pool.push_back({GAUSSMF, {0.2, 0.3 + 0.05 * i}});
    pool.push_back({GAUSSMF, {-0.5 + 0.1 * i, 0.5}});
  }
  std::mt19937 rng(29);
  std::uniform_int_distribution<int> any(0, static_cast<int>(pool.size()) - 1), coin(0, 1);
  for (int n : {3, 9}) {
    System model = sized_model(n, {40, 40});
    for (int o = 0; o < 2; ++o)
      for (int r = 0; r < 40; ++r) {
        Rule& rule = *model.read_Rule(r, o);
        for (int k = 0; k < n; ++k) {
          Membership* before = r > 0 ? model.read_Rule(r - 1, o)->read_function(k) : nullptr;
          if (before != nullptr && coin(rng) == 1) {
            ASSERT_EQ(rule.change_function(before->type(), k), 1);
            ASSERT_EQ(rule.write_function(*before, k), 1);
          } else {
            Function const& f = pool[any(rng)];
            set_function(rule, k, f.type, f.params);
          }
        }
        std::vector<double> coefficients = {0.5 + r};
        for (int k = 0; k < n; ++k) coefficients.push_back(k % 2 == 0 ? 1.0 : -0.5);
        set_consequent(rule, coefficients);
      }
    std::vector<std::vector<double>> points(3, std::vector<double>(n, 0.3));
    points[1][0] = kNaN;
    points[2][n - 1] = kNaN;
    for (int trial = 0; trial < 20; ++trial) points.push_back(random_point(rng, n));
    for (std::size_t t = 0; t < points.size(); ++t) {
      SCOPED_TRACE(testing::Message() << n << " inputs, point " << t);
      std::vector<double> const& x = points[t];
      double y[2];
      ASSERT_EQ(Evaluate(x.data(), y, model), 1);
      for (int o = 0; o < 2; ++o) {
        double bound;
        double const expected = reference_output(model, o, x, bound);
        if (std::isnan(expected)) {
          EXPECT_TRUE(std::isnan(y[o])) << y[o];
        } else {
          EXPECT_NEAR(y[o], expected, 1e-14 * (1.0 + bound)) << "output " << o;
        }
      }
    }
  }
}

// More functions of one kind at an input than any table of degrees computed
// so far could keep apart, each twice: Gaussians of one centre at input 0 and
// of one width at input 1, triangles that differ in one foot (input 2), the
// peak (3) or the other foot (4) alone. The second time round, every rule
// still has its own degree.
TEST(Evaluate, ManyFunctionsDifferingInOneParameterKeepTheirOwnDegrees) {
  int const kinds = 100;
  System model = sized_model(5, {2 * kinds});
  for (int r = 0; r < 2 * kinds; ++r) {
    Rule& rule = *model.read_Rule(r, 0);
    double const step = 0.005 * (r % kinds);
    set_function(rule, 0, GAUSSMF, {0.2, 0.3 + step});
    set_function(rule, 1, GAUSSMF, {-0.5 + step, 0.5});
    set_function(rule, 2, TRIMF, {-1.0 + step, 0.2, 0.9});
    set_function(rule, 3, TRIMF, {-1.0, -0.5 + step, 0.9});
    set_function(rule, 4, TRIMF, {-1.0, 0.0, 0.5 + step});
    set_consequent(rule, {0.5 + r, 1.0, -2.0, 0.5, 0.25, -1.0});
  }
  // Inputs 2 to 4 on the side of each triangle that its varied parameter shapes.
  for (std::vector<double> const& x :
       std::vector<std::vector<double>>{{0.7, 0.1, 0.0, 0.5, 0.2}, {-0.4, 0.9, 0.1, 0.6, 0.3}}) {
    SCOPED_TRACE(testing::Message() << x[0] << ", " << x[1]);
    double y = 0.0, bound;
    ASSERT_EQ(Evaluate(x.data(), &y, model), 1);
    double const expected = reference_output(model, 0, x, bound);
    EXPECT_NEAR(y, expected, 1e-14 * (1.0 + bound));
  }
}

// Each way of changing a model's functions, made between two evaluations:
// the second evaluation sees the change, as the definition does. Pointers
// given away before the first evaluation are used after it, as a user who
// keeps them may.
TEST(Evaluate, FollowsEveryChangeToTheFunctions) {
  struct Change {
    char const* what;
    std::function<void(System&, std::vector<Membership*> const&)> make;
  };
  std::vector<Change> const changes = {
      {"a parameter through a kept pointer",
       [](System&, std::vector<Membership*> const& kept) { kept[0]->edit(0, 0.37); }},
      {"the type through a kept pointer",
       [](System&, std::vector<Membership*> const& kept) {
         kept[1]->type(TRIMF);
         kept[1]->edit(0, -0.9);
         kept[1]->edit(1, 0.1);
         kept[1]->edit(2, 0.8);
       }},
      {"an assignment through a kept pointer",
       [](System&, std::vector<Membership*> const& kept) {
         Trapmf trapezoid(-0.5, -0.1, 0.2, 0.9);
         *kept[2] = trapezoid;
       }},
      {"edit_function",
       [](System& model, std::vector<Membership*> const&) {
         Rule& rule = *model.read_Rule(1, 0);
         ASSERT_EQ(rule.edit_function(1, 0, -0.25), 1);
       }},
      {"write_function of another type",
       [](System& model, std::vector<Membership*> const&) {
         Gauss2mf shoulders(-0.3, 0.4, 0.2, 0.5);
         ASSERT_EQ(model.read_Rule(2, 0)->write_function(shoulders, 0), 1);
       }},
      {"change_function",
       [](System& model, std::vector<Membership*> const&) {
         Rule& rule = *model.read_Rule(3, 0);
         ASSERT_EQ(rule.change_function(TRAP2MF, 2), 1);
         double const feet[] = {-1.0, -0.5, 0.5, 1.0, 2.0, 3.0, 4.0, 5.0};
         for (int p = 0; p < 8; ++p) ASSERT_EQ(rule.edit_function(2, p, feet[p]), 1);
       }},
      {"a rule written over another",
       [](System& model, std::vector<Membership*> const&) {
         Rule rule;
         ASSERT_EQ(model.read_Rule(rule, 4, 0), 1);
         ASSERT_EQ(rule.edit_function(0, 0, 0.61), 1);
         ASSERT_EQ(model.write_Rule(rule, 0, 0), 1);
       }},
      {"a copy of the model, changed through a pointer before",
       [](System& model, std::vector<Membership*> const& kept) {
         kept[3]->edit(1, 0.7);
         System copy = model;
         model = std::move(copy);
       }},
  };
  // Gaussians, every rule firing at x, so that each change moves the output.
  std::mt19937 rng(17);
  std::vector<double> const x = {0.05, -0.1, 0.2};
  for (Change const& change : changes) {
    System model = random_model(rng, 3, {6}, {GAUSSMF});
    std::vector<Membership*> kept;
    for (int r = 0; r < 4; ++r) kept.push_back(model.read_Rule(r, 0)->read_function(r % 3));
    double before = 0.0, after = 0.0, bound;
    ASSERT_EQ(Evaluate(x.data(), &before, model), 1);
    change.make(model, kept);
    ASSERT_EQ(Evaluate(x.data(), &after, model), 1) << change.what;
    double const expected = reference_output(model, 0, x, bound);
    EXPECT_NEAR(after, expected, 1e-14 * (1.0 + bound)) << change.what;
    EXPECT_NE(after, before) << change.what;
  }
}

TEST(Evaluate, RuleWithoutFunctionsFiresWithWeightOne) {
  System model = sized_model(2, {2});
  set_function(*model.read_Rule(0, 0), 0, NOMF, {});
  set_function(*model.read_Rule(0, 0), 1, NOMF, {});
  set_consequent(*model.read_Rule(0, 0), {4, 0, 0});
  set_function(*model.read_Rule(1, 0), 0, CONSTMF, {0.5});
  set_function(*model.read_Rule(1, 0), 1, CONSTMF, {0.5});
  set_consequent(*model.read_Rule(1, 0), {0, 0, 0});
  double const x[] = {0.3, -0.2};
  double y = 0.0;
  EXPECT_EQ(Evaluate(x, &y, model), 1);
  EXPECT_DOUBLE_EQ(y, 4.0 / 1.25);

  double degree = -7.0, gradient[] = {-7.0, -7.0};
  EXPECT_EQ(activation(model, 0, 0, const_cast<double*>(x), &degree, gradient), 0);
  EXPECT_EQ(degree, 1.0);
  EXPECT_EQ(gradient[0], 0.0);
  EXPECT_EQ(gradient[1], 0.0);
}

TEST(Evaluate, FlagTurnsToMinusOneOnHugeOutputs) {
  struct Case {
    double c0, c1;  // constant consequents of outputs 0 and 1
    int flag;
  };
  double const big = 9007199254740992.0;  // 2^53
  std::vector<Case> const cases = {
      {1.0, 2.0, 1},   {kInf, 2.0, -1}, {2.0, -kInf, -1}, {big, 2.0, -1},   {big - 1, 2.0, 1},
      {-big, 2.0, -1}, {kNaN, 2.0, 1},  {kNaN, kInf, -1}, {kInf, kNaN, -1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.c0 << ", " << c.c1);
    System model = sized_model(2, {1, 1});
    for (int o = 0; o < 2; ++o) {
      set_function(*model.read_Rule(0, o), 0, CONSTMF, {1.0});
      set_function(*model.read_Rule(0, o), 1, CONSTMF, {1.0});
      set_consequent(*model.read_Rule(0, o), {o == 0 ? c.c0 : c.c1, 0, 0});
    }
    double const x[] = {0.5, 0.5};
    double y[] = {-7.0, -7.0};
    EXPECT_EQ(Evaluate(x, y, model), c.flag);
    // Every output is written whatever the flag says.
    EXPECT_TRUE(y[0] == c.c0 || (std::isnan(c.c0) && std::isnan(y[0])));
    EXPECT_TRUE(y[1] == c.c1 || (std::isnan(c.c1) && std::isnan(y[1])));
  }
}

// A complete two-input, two-output model, or the same with input 1 of the
// last rule of output 1 left empty.
System small_model(bool empty_slot) {
  std::mt19937 rng(5);
  System model = random_model(rng, 2, {2, 3}, smooth_types());
  if (empty_slot) clear_slot(model, 1, 2, 1);
  return model;
}

// A rule of fewer inputs than its model is refused like an empty slot.
TEST(Evaluate, RefusesModelsWithoutALayoutOrWithAnEmptySlot) {
  System fewer_inputs = sized_model(1, {1, 1});
  for (int o = 0; o < 2; ++o) set_function(*fewer_inputs.read_Rule(0, o), 0, CONSTMF, {1.0});
  System empty_slot = small_model(true);
  System short_rule = small_model(false);
  store_short_rule(short_rule, 1, 2);

  for (System* model : {&fewer_inputs, &empty_slot, &short_rule}) {
    double const x[] = {0.1, 0.2};
    double y[] = {-7.0, -7.0};
    std::string text = printed([&] { EXPECT_EQ(Evaluate(x, y, *model), 0); });
    EXPECT_EQ(text, "");
    EXPECT_EQ(y[0], -7.0);
    EXPECT_EQ(y[1], -7.0);
  }
}

TEST(Evaluate, ModelWithoutOutputsWritesNothing) {
  System model(2, 0, nullptr);
  double const x[] = {0.1, 0.2};
  double y = -7.0;
  EXPECT_EQ(Evaluate(x, &y, model), 1);
  EXPECT_EQ(y, -7.0);
}

TEST(EvaluateFedModel, EqualsTheSingleModelAtTheChainedInputs) {
  struct Size {
    int m, q;
    int first_rules, second_rules;
  };
  std::vector<Size> const sizes = {{1, 1, 3, 2}, {2, 1, 5, 4}, {2, 3, 6, 3}, {3, 2, 8, 5}};
  std::mt19937 rng(9);
  for (Size const& s : sizes) {
    System first = random_model(rng, s.m + s.q, std::vector<int>(s.m, s.first_rules), with_nomf());
    System second = random_model(rng, s.m, std::vector<int>(s.q, s.second_rules), with_nomf());
    for (int trial = 0; trial < 20; ++trial) {
      std::vector<double> x = random_point(rng, s.m);
      std::vector<double> chained = x, g(s.q), expected(s.m), y(s.m);
      // The feeding model may have more outputs than inputs, which the
      // single-model evaluation refuses: take g from the definition.
      double bound;
      for (int k = 0; k < s.q; ++k) g[k] = reference_output(second, k, x, bound);
      chained.insert(chained.end(), g.begin(), g.end());
      ASSERT_EQ(Evaluate(chained.data(), expected.data(), first), 1);
      ASSERT_EQ(Evaluate(x.data(), y.data(), first, second), 1);
      // The chained value g carries its own rounding into the first model,
      // whose slopes here stay well below 1e3.
      for (int i = 0; i < s.m; ++i) EXPECT_NEAR(y[i], expected[i], 1e-11) << "m " << s.m;
    }
  }
}

TEST(EvaluateFedModel, ConstantFeedingModelActsAsFixedExternalInputs) {
  std::mt19937 rng(13);
  System first = random_model(rng, 3, {4, 2}, smooth_types());
  System second = sized_model(2, {1});
  set_function(*second.read_Rule(0, 0), 0, NOMF, {});
  set_function(*second.read_Rule(0, 0), 1, NOMF, {});
  set_consequent(*second.read_Rule(0, 0), {0.375, 0, 0});
  double const x[] = {0.2, -0.4};
  double const chained[] = {0.2, -0.4, 0.375};
  double y[2], expected[2];
  ASSERT_EQ(Evaluate(x, y, first, second), 1);
  ASSERT_EQ(Evaluate(chained, expected, first), 1);
  EXPECT_NEAR(y[0], expected[0], 1e-14);
  EXPECT_NEAR(y[1], expected[1], 1e-14);
}

TEST(EvaluateFedModel, RefusesModelsThatDoNotFit) {
  std::mt19937 rng(17);
  System first = random_model(rng, 3, {2, 2}, smooth_types());          // m = 2, needs q = 1
  System second = random_model(rng, 2, {2}, smooth_types());            // fits
  System wrong_inputs = random_model(rng, 3, {2}, smooth_types());      // 3 inputs, not m
  System wrong_outputs = random_model(rng, 2, {2, 2}, smooth_types());  // q = 2: first needs 4
  System second_empty = second;
  clear_slot(second_empty, 0, 1, 1);
  System first_empty = first;
  clear_slot(first_empty, 1, 1, 2);

  struct Case {
    char const* what;
    System* first;
    System* second;
  };
  std::vector<Case> const cases = {{"second has 3 inputs", &first, &wrong_inputs},
                                   {"first lacks an external input", &first, &wrong_outputs},
                                   {"empty slot in second", &first, &second_empty},
                                   {"empty slot in first", &first_empty, &second}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    double const x[] = {0.1, 0.2};
    double y[] = {-7.0, -7.0};
    EXPECT_EQ(Evaluate(x, y, *c.first, *c.second), 0);
    EXPECT_EQ(y[0], -7.0);
    EXPECT_EQ(y[1], -7.0);
  }
  double const x[] = {0.1, 0.2};
  double y[2];
  EXPECT_EQ(Evaluate(x, y, first, second), 1);
}

TEST(EvaluateFedModel, FlagTurnsToMinusOneOnAnInfiniteOutput) {
  System first = sized_model(2, {1});
  set_function(*first.read_Rule(0, 0), 0, CONSTMF, {1.0});
  set_function(*first.read_Rule(0, 0), 1, CONSTMF, {1.0});
  set_consequent(*first.read_Rule(0, 0), {kInf, 0, 0});
  System second = sized_model(1, {1});
  set_function(*second.read_Rule(0, 0), 0, CONSTMF, {1.0});
  set_consequent(*second.read_Rule(0, 0), {1, 0});
  double const x = 0.5;
  double y = 0.0;
  EXPECT_EQ(Evaluate(&x, &y, first, second), -1);
  EXPECT_EQ(y, kInf);
}

TEST(Activation, GradientMatchesCentralDifferencesOfTheDegree) {
  // Shapes smooth everywhere, so no point falls on a corner.
  std::vector<TYPE_MF> const smooth = {BELLMF, CONSTMF, GAUSSMF, PSIGMF, SIGMF, SIG2MF, NOMF};
  std::mt19937 rng(21);
  System model = random_model(rng, 4, {6}, smooth);
  double const h = 1e-6;
  for (int r = 0; r < model.rules(0); ++r)
    for (int trial = 0; trial < 10; ++trial) {
      std::vector<double> x = random_point(rng, 4), gradient(4);
      double degree;
      ASSERT_EQ(activation(model, 0, r, x.data(), &degree, gradient.data()), 0);
      double plain;
      ASSERT_EQ(activation(model, 0, r, x.data(), &plain), 0);
      EXPECT_EQ(plain, degree);
      for (int j = 0; j < 4; ++j) {
        std::vector<double> up = x, down = x;
        up[j] += h;
        down[j] -= h;
        double d_up, d_down;
        activation(model, 0, r, up.data(), &d_up);
        activation(model, 0, r, down.data(), &d_down);
        // Truncation h^2/6 |w'''| (w''' below 1e3 for these shapes) plus
        // rounding eps/h: both below 1e-8.
        EXPECT_NEAR(gradient[j], (d_up - d_down) / (2 * h), 1e-8) << "rule " << r << " input " << j;
      }
    }
}

TEST(Activation, RefusesInvalidIndicesAndEmptySlots) {
  System model = small_model(true);
  struct Case {
    int o, r;
    char const* text;
  };
  System short_rule = small_model(false);
  store_short_rule(short_rule, 1, 2);
  double x[] = {0.1, 0.2};
  double degree = -7.0;
  EXPECT_EQ(printed([&] { EXPECT_EQ(activation(short_rule, 1, 2, x, &degree), 1); }), "");
  EXPECT_EQ(degree, -7.0);

  std::vector<Case> const cases = {{2, 0, "Output limit exceeded.\n"},
                                   {-1, 0, "Output limit exceeded.\n"},
                                   {0, 2, ""},
                                   {1, -1, ""},
                                   {1, 2, ""}};  // the rule with the empty slot
  for (Case const& c : cases) {
    SCOPED_TRACE(testing::Message() << "o " << c.o << " r " << c.r);
    double x[] = {0.1, 0.2};
    double degree = -7.0, gradient[] = {-7.0, -7.0};
    std::string text = printed([&] {
      EXPECT_EQ(activation(model, c.o, c.r, x, &degree), 1);
      EXPECT_EQ(activation(model, c.o, c.r, x, &degree, gradient), 1);
    });
    EXPECT_EQ(text, std::string(c.text) + c.text);
    EXPECT_EQ(degree, -7.0);
    EXPECT_EQ(gradient[0], -7.0);
    EXPECT_EQ(gradient[1], -7.0);
  }
}

// One rule alone needs no state/external layout: a model with fewer inputs
// than outputs is read like any other, and a model without inputs fires
// every rule with degree 1.0.
TEST(Activation, NeedsNoLayoutOfTheInputs) {
  System fewer_inputs = sized_model(1, {1, 1});
  for (int o = 0; o < 2; ++o) set_function(*fewer_inputs.read_Rule(0, o), 0, TRIMF, {0, 0.5, 1});
  double x[] = {0.25};
  double degree = -7.0, gradient[] = {-7.0};
  EXPECT_EQ(activation(fewer_inputs, 1, 0, x, &degree, gradient), 0);
  EXPECT_EQ(degree, 0.5);
  EXPECT_EQ(gradient[0], 2.0);

  System no_inputs = sized_model(0, {2});
  degree = -7.0;
  std::string text = printed([&] {
    EXPECT_EQ(activation(no_inputs, 0, 1, nullptr, &degree), 0);
    EXPECT_EQ(degree, 1.0);
    degree = -7.0;
    EXPECT_EQ(activation(no_inputs, 0, 0, nullptr, &degree, nullptr), 0);
    EXPECT_EQ(degree, 1.0);
    EXPECT_EQ(activation(no_inputs, 0, 2, nullptr, &degree), 1);
  });
  EXPECT_EQ(text, "");
}

}  // namespace
