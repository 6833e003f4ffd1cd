/*
 * Fits models to made-up tables and trajectories and checks what comes back: names, ranges, rule
 * counts, error figures and refusals. A seeded generator fills a Table, whose view is handed to
 * the fit, and the returned model is then evaluated again over the same rows. That second
 * evaluation is the yardstick: the errors a fit reports must equal those its model produces.
 * Further tests send a model through files, build one without tuning, tune an existing one, and
 * learn a linear plant from state and input sequences.
 */
#include "api/fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../temp_path.h"
#include "api/model.h"

namespace {

using namespace tskfuzzy;

// Rows lie one after another in x and y, inputs side by side and outputs side by side. A view only
// borrows the two buffers, so the table must outlive it and must not grow while it is in use.
struct Table {
  std::vector<double> x, y;
  std::size_t rows = 0;
  DataView view(int inputs, int outputs) const {
    return {x.data(), y.data(), rows, inputs, outputs};
  }
};

// Two inputs on [-1, 2] and [0, 5], two smooth outputs.
Table surface(std::size_t rows, unsigned seed) {
  Table t;
  t.rows = rows;
  std::mt19937 draw(seed);
  for (std::size_t i = 0; i < rows; ++i) {
    // Dividing by 2^32 puts each draw in [0, 1), so a lies in [-1, 2) and b in [0, 5). The
    // declarators are evaluated in order, so a seed fixes the whole table.
    double const a = -1 + 3 * (draw() / 4294967296.0), b = 5 * (draw() / 4294967296.0);
    t.x.push_back(a);
    t.x.push_back(b);
    t.y.push_back(std::sin(a) + 0.1 * b);
    t.y.push_back(a * b / 5);
  }
  return t;
}

// The RMSE of the model's own evaluation over the table.
double evaluated_rmse(const Model& model, const Table& t) {
  // One figure is pooled over all outputs: 400 rows of two outputs average 800 squared errors. The
  // comparison with the fit's figures at 1e-12 depends on this same pooling.
  std::vector<double> y(t.y.size());
  model.evaluate(t.x.data(), y.data(), t.rows);
  double s = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i) s += (y[i] - t.y[i]) * (y[i] - t.y[i]);
  return std::sqrt(s / y.size());
}

TEST(Fit, TheModelKeepsTheNamesAndRangesAndItsEvaluationGivesTheReportedErrors) {
  Table const train = surface(400, 1), check = surface(200, 2);
  FitOptions options;
  options.epochs = 20;
  options.description.name = "surface";
  options.description.inputs = {{"angle", {}}, {"load", {}}};
  options.description.outputs = {{"height", {}}};  // the second output gets a label
  DataView const checking = check.view(2, 2);
  FitResult const r = fit(train.view(2, 2), options, &checking);
  const Description& d = r.model.description();
  EXPECT_EQ(d.name, "surface");
  EXPECT_EQ(d.inputs[0].name, "angle");
  EXPECT_EQ(d.inputs[1].name, "load");
  EXPECT_EQ(d.outputs[0].name, "height");
  EXPECT_FALSE(d.outputs[1].name.empty());
  // No ranges were given, so they are expected to follow the data: just inside the interval the
  // inputs were drawn from, by less than 0.05.
  EXPECT_GT(d.inputs[0].range.min, -1.0);
  EXPECT_LT(d.inputs[0].range.min, -0.95);
  EXPECT_LT(d.inputs[1].range.max, 5.0);
  EXPECT_GT(d.inputs[1].range.max, 4.95);
  EXPECT_EQ(r.model.rules(0), 4);
  EXPECT_EQ(r.model.rules(1), 4);
  // The library's own evaluation agrees with the fit's figures.
  EXPECT_NEAR(evaluated_rmse(r.model, train), r.training, 1e-12);
  EXPECT_NEAR(evaluated_rmse(r.model, check), r.checking, 1e-12);
  EXPECT_LT(r.checking, 0.05);
  EXPECT_LT(r.checking, r.history.front().checking);
}

TEST(Fit, AWrittenAndReadModelEvaluatesAlike) {
  Table const train = surface(300, 3);
  FitOptions options;
  options.epochs = 5;
  Model const model = fit(train.view(2, 2), options).model;
  for (const char* name : {"fitted.fis", "fitted.txt"}) {
    std::string const path = test_temp_path("fit_", name);
    model.write(path);
    Model const back = Model::read(path);
    EXPECT_NEAR(evaluated_rmse(back, train), evaluated_rmse(model, train), 1e-9) << name;
    std::remove(path.c_str());
  }
}

TEST(Fit, GenerateGivesTheStructureWithLeastSquaresConsequents) {
  Table const train = surface(300, 4);
  struct Case {
    Structure structure;
    int rules;
  };
  // Both settings are present in each case and the structure decides which counts: three functions
  // on each of two inputs make 3 * 3 = 9 grid rules, five clusters make 5.
  for (Case c : {Case{Structure::Grid, 9}, Case{Structure::CMeans, 5}}) {
    FitOptions options;
    options.structure = c.structure;
    options.functions = {3};
    options.clusters = 5;
    Model const model = generate(train.view(2, 2), options);
    EXPECT_EQ(model.rules(0), c.rules);
    EXPECT_EQ(model.rules(1), c.rules);
    EXPECT_LT(evaluated_rmse(model, train), 0.2);
  }
}

TEST(Fit, TuneKeepsTheStartsNamesAndConjunction) {
  Table const train = surface(300, 5);
  FitOptions options;
  options.tuning = Tuning::None;
  options.description.inputs = {{"p", {}}, {"q", {}}};
  options.conjunction = Conjunction::Minimum;
  Model const start = fit(train.view(2, 2), options).model;
  // These options carry neither names nor a conjunction, so the values checked below can only come
  // from the start model.
  FitOptions tuning;
  tuning.epochs = 10;
  FitResult const r = tune(start, train.view(2, 2), tuning);
  EXPECT_EQ(r.model.conjunction(), Conjunction::Minimum);
  EXPECT_EQ(r.model.description().inputs[0].name, "p");
  EXPECT_NEAR(evaluated_rmse(r.model, train), r.training, 1e-12);
  EXPECT_LE(r.training, r.history.front().training);
}

TEST(FitDynamic, ALinearPlantIsLearntForOneStepAndFreeRun) {
  // x1(k+1) = 0.9 x1 + 0.1 x2, x2(k+1) = -0.2 x1 + 0.7 x2 + 0.3 u: first-order
  // TSK models represent it exactly.
  auto trajectory = [](unsigned seed, std::vector<double>& x, std::vector<double>& u) {
    std::mt19937 draw(seed);
    double a = 1.0, b = -0.5;
    for (int k = 0; k < 200; ++k) {
      double const v = 2 * (draw() / 4294967296.0) - 1;
      x.push_back(a);
      x.push_back(b);
      u.push_back(v);
      // Both new states are computed from the old pair before either is overwritten. Each recorded
      // row holds the state and input before the step, so the next row's state is its target.
      double const na = 0.9 * a + 0.1 * b, nb = -0.2 * a + 0.7 * b + 0.3 * v;
      a = na;
      b = nb;
    }
  };
  std::vector<double> x1, u1, x2, u2;
  trajectory(1, x1, u1);
  trajectory(2, x2, u2);
  std::vector<Trajectory> const training = {{x1.data(), u1.data(), 200, 2, 1}};
  std::vector<Trajectory> const checking = {{x2.data(), u2.data(), 200, 2, 1}};
  FitOptions options;
  options.epochs = 3;
  DynamicFitResult const r = fit_dynamic(training, options, &checking);
  EXPECT_EQ(r.fit.model.inputs(), 3);
  EXPECT_EQ(r.fit.model.outputs(), 2);
  EXPECT_LT(r.one_step, 1e-8);
  // The free-run bound is ten times wider, since there the model's own errors feed into later
  // steps.
  EXPECT_LT(r.free_run, 1e-7);
  // A trajectory of one step has nothing to learn from.
  std::vector<Trajectory> const short_one = {{x1.data(), u1.data(), 1, 2, 1}};
  try {
    fit_dynamic(short_one, options);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::Data);
  }
}

}  // namespace
