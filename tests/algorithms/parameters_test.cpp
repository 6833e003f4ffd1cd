// Antecedent and consequent parameters as flat vectors.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace {

// Two inputs, one output. Rule 0: GAUSSMF (0.1, 0.2) on input 0, NOMF on
// input 1. Rule 1: TRIMF (1, 2, 3) and TRIMF (4, 5, 6).
System two_input_example() {
  System model = sized_model(2, {2});
  Rule& r0 = *model.read_Rule(0, 0);
  Rule& r1 = *model.read_Rule(1, 0);
  set_function(r0, 0, GAUSSMF, {0.1, 0.2});
  set_function(r0, 1, NOMF, {});
  set_function(r1, 0, TRIMF, {1, 2, 3});
  set_function(r1, 1, TRIMF, {4, 5, 6});
  set_consequent(r0, {-1, -2, -3});
  set_consequent(r1, {-4, -5, -6});
  return model;
}

// Every antecedent parameter, then every coefficient, walking outputs, rules
// and inputs in order.
std::vector<double> walk(System& model) {
  std::vector<double> values;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      Rule& rule = *model.read_Rule(r, o);
      for (int k = 0; k < model.inputs(); ++k)
        for (int p = 0; p < rule.read_function(k)->n_param(); ++p)
          values.push_back(rule.read_function(k)->read(p));
    }
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      for (int p = 0; p <= model.inputs(); ++p)
        values.push_back(model.read_Rule(r, o)->read_TSK(p));
  return values;
}

TEST(ParameterVectors, CountsOfTheTwoInputExample) {
  System model = two_input_example();
  EXPECT_EQ(NumbersOfAntecedentsData(model), 8);
  EXPECT_EQ(NumbersOfAntecedentsData(model, 0, 0), 2);
  EXPECT_EQ(NumbersOfAntecedentsData(model, 0, 1), 6);
  EXPECT_EQ(NumbersOfConsequentsData(model), 6);
  EXPECT_EQ(NumbersOfConsequentsData(model, 0, 0), 3);
  EXPECT_EQ(NumbersOfConsequentsData(model, 0, 1), 3);
}

TEST(ParameterVectors, ReadersFollowTheVectorOrder) {
  System model = two_input_example();
  std::vector<double> ante(8), cons(6), rule1(6), cons1(3);
  EXPECT_EQ(getAntecedents(model, ante.data()), 8);
  EXPECT_EQ(ante, (std::vector<double>{0.1, 0.2, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(getConsequents(model, cons.data()), 6);
  EXPECT_EQ(cons, (std::vector<double>{-1, -2, -3, -4, -5, -6}));
  EXPECT_EQ(getAntecedents(model, rule1.data(), 0, 1), 6);
  EXPECT_EQ(rule1, (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(getConsequents(model, cons1.data(), 0, 1), 3);
  EXPECT_EQ(cons1, (std::vector<double>{-4, -5, -6}));
}

TEST(ParameterVectors, WritersStoreInTheVectorOrder) {
  System model = two_input_example();
  double const cons[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(setConsequents(model, cons), 1);
  EXPECT_EQ(model.read_Rule(0, 0)->read_TSK(0), 1);
  EXPECT_EQ(model.read_Rule(0, 0)->read_TSK(1), 2);
  EXPECT_EQ(model.read_Rule(0, 0)->read_TSK(2), 3);
  EXPECT_EQ(model.read_Rule(1, 0)->read_TSK(0), 4);
  EXPECT_EQ(model.read_Rule(1, 0)->read_TSK(2), 6);

  double const ante[] = {10, 11, 12, 13, 14, 15, 16, 17};
  ASSERT_EQ(setAntecedents(model, ante), 1);
  EXPECT_EQ(walk(model), (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 1, 2, 3, 4, 5, 6}));

  // The per-rule forms touch that rule only.
  double const one_rule[] = {20, 21, 22, 23, 24, 25};
  double const one_cons[] = {30, 31, 32};
  ASSERT_EQ(setAntecedents(model, one_rule, 0, 1), 1);
  ASSERT_EQ(setConsequents(model, one_cons, 0, 0), 1);
  EXPECT_EQ(walk(model),
            (std::vector<double>{10, 11, 20, 21, 22, 23, 24, 25, 30, 31, 32, 4, 5, 6}));
}

TEST(ParameterVectors, OrderRunsOverOutputsThenRulesThenInputs) {
  std::mt19937 rng(7);
  System model = random_model(rng, 3, {2, 3}, smooth_types());
  int const na = NumbersOfAntecedentsData(model);
  int const nc = NumbersOfConsequentsData(model);
  ASSERT_EQ(nc, 5 * 4);
  std::vector<double> ante(na), cons(nc);
  for (int k = 0; k < na; ++k) ante[k] = k + 0.5;
  for (int k = 0; k < nc; ++k) cons[k] = -k - 0.5;
  ASSERT_EQ(setAntecedents(model, ante.data()), 1);
  ASSERT_EQ(setConsequents(model, cons.data()), 1);

  std::vector<double> expected = ante;
  expected.insert(expected.end(), cons.begin(), cons.end());
  EXPECT_EQ(walk(model), expected);
  std::vector<double> ante_back(na), cons_back(nc);
  EXPECT_EQ(getAntecedents(model, ante_back.data()), na);
  EXPECT_EQ(getConsequents(model, cons_back.data()), nc);
  EXPECT_EQ(ante_back, ante);
  EXPECT_EQ(cons_back, cons);
}

TEST(ParameterVectors, WritingBackWhatWasReadChangesNothing) {
  std::mt19937 rng(11);
  System model = random_model(rng, 4, {3, 1, 2}, smooth_types());
  System const original = model;
  std::vector<double> ante(NumbersOfAntecedentsData(model));
  std::vector<double> cons(NumbersOfConsequentsData(model));
  getAntecedents(model, ante.data());
  getConsequents(model, cons.data());
  ASSERT_EQ(setAntecedents(model, ante.data()), 1);
  ASSERT_EQ(setConsequents(model, cons.data()), 1);
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      std::vector<double> a(NumbersOfAntecedentsData(model, o, r)), c(model.inputs() + 1);
      getAntecedents(model, a.data(), o, r);
      getConsequents(model, c.data(), o, r);
      ASSERT_EQ(setAntecedents(model, a.data(), o, r), 1);
      ASSERT_EQ(setConsequents(model, c.data(), o, r), 1);
    }
  System copy = original;
  expect_same_model(model, copy);
}

TEST(ParameterVectors, InvalidRuleIndexIsRefusedSilently) {
  System model = two_input_example();
  int const bad[][2] = {{1, 0}, {-1, 0}, {0, 2}, {0, -1}};
  double const values[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  for (auto const& index : bad) {
    int const o = index[0], r = index[1];
    SCOPED_TRACE(testing::Message() << "o " << o << " r " << r);
    std::vector<double> out(8, -7.0);
    std::string text = printed([&] {
      EXPECT_EQ(NumbersOfAntecedentsData(model, o, r), 0);
      EXPECT_EQ(NumbersOfConsequentsData(model, o, r), 0);
      EXPECT_EQ(getAntecedents(model, out.data(), o, r), 0);
      EXPECT_EQ(getConsequents(model, out.data(), o, r), 0);
      EXPECT_EQ(setAntecedents(model, values, o, r), 0);
      EXPECT_EQ(setConsequents(model, values, o, r), 0);
    });
    EXPECT_EQ(text, "");
    EXPECT_EQ(out, std::vector<double>(8, -7.0));
    System expected = two_input_example();
    expect_same_model(model, expected);
  }
}

TEST(ParameterVectors, RuleWithoutFunctionsHasNoAntecedents) {
  System model = sized_model(2, {1});
  set_function(*model.read_Rule(0, 0), 0, NOMF, {});
  set_function(*model.read_Rule(0, 0), 1, NOMF, {});
  double untouched = -7.0;
  EXPECT_EQ(NumbersOfAntecedentsData(model, 0, 0), 0);
  EXPECT_EQ(getAntecedents(model, &untouched, 0, 0), 0);
  EXPECT_EQ(untouched, -7.0);
  EXPECT_EQ(setAntecedents(model, &untouched, 0, 0), 1);
}

TEST(ParameterVectors, IncompleteModelIsNotWritten) {
  // The example with rule 1's second slot left empty.
  System model = sized_model(2, {2});
  set_function(*model.read_Rule(0, 0), 0, GAUSSMF, {0.1, 0.2});
  set_function(*model.read_Rule(0, 0), 1, NOMF, {});
  set_function(*model.read_Rule(1, 0), 0, TRIMF, {1, 2, 3});
  set_consequent(*model.read_Rule(0, 0), {-1, -2, -3});
  System const original = model;
  double const values[] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(setAntecedents(model, values), 0);
  EXPECT_EQ(setAntecedents(model, values, 0, 0), 0);
  EXPECT_EQ(setConsequents(model, values), 0);
  EXPECT_EQ(setConsequents(model, values, 0, 0), 0);
  System copy = original;
  expect_same_model(model, copy);

  // Reading stops at the empty slot; what came before it stays written.
  std::vector<double> out(8, -7.0);
  EXPECT_EQ(NumbersOfAntecedentsData(model), 5);
  EXPECT_EQ(getAntecedents(model, out.data()), 0);
  EXPECT_EQ(out, (std::vector<double>{0.1, 0.2, 1, 2, 3, -7, -7, -7}));
  EXPECT_EQ(getAntecedents(model, out.data(), 0, 1), 0);
  // Consequents have no completeness check.
  EXPECT_EQ(getConsequents(model, out.data()), 6);
}

TEST(ParameterVectors, ValuesAreStoredWithoutRepair) {
  System model = two_input_example();
  double const falling[] = {3, 2, 1, 0, -1, -2};
  ASSERT_EQ(setAntecedents(model, falling, 0, 1), 1);
  Membership* tri = model.read_Rule(1, 0)->read_function(0);
  EXPECT_EQ(tri->read(0), 3);
  EXPECT_EQ(tri->read(1), 2);
  EXPECT_EQ(tri->read(2), 1);
}

}  // namespace
