/*
 * Checks simulate, equilibria and stability_of against answers found another way: closed forms,
 * hand-traced tables, exact roots and a plain loop over Evaluate. linear_model builds fuzzy models
 * that collapse to a known linear map, with variable names and ranges from named. random_loop and
 * quadratic supply nonlinear models where the exact arithmetic or the number of roots matters.
 * Each test fills an options struct, runs, and compares the returned rows or points. Where a test
 * runs several times it changes the same options struct, so a later run inherits what the earlier
 * ones set.
 */
#include "api/simulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "api/model.h"
#include "tests/algorithms/model_fixtures.h"

namespace {

using namespace tskfuzzy;

// The range argument applies to the inputs, while the outputs get [-100, 100]. The range tests
// depend on both: the default input range has width 2, so 1e6 widths is 2e6.
Description named(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                  Range range = {-1.0, 1.0}) {
  Description d;
  for (const std::string& name : inputs) d.inputs.push_back({name, range});
  for (const std::string& name : outputs) d.outputs.push_back({name, {-100.0, 100.0}});
  return d;
}

// Every output has two rules of constant degrees that share one consequent
// per output (row o of coefficients: constant, then one per input), so the
// model is that linear map everywhere.
Model linear_model(int inputs, const std::vector<std::vector<double>>& coefficients,
                   const Description& description) {
  // The number of coefficient rows fixes the number of outputs, with two rules for each.
  std::vector<int> rules(coefficients.size(), 2);
  System system = sized_model(inputs, rules);
  for (int o = 0; o < system.outputs(); ++o)
    for (int r = 0; r < 2; ++r) {
      Rule& rule = *system.read_Rule(r, o);
      // The two rules fire with different strengths, but their consequents are equal, so the
      // weighted average cancels the weights: with one input, (0.25 v + 0.75 v) / (0.25 + 0.75) =
      // v.
      for (int i = 0; i < inputs; ++i) set_function(rule, i, CONSTMF, {r == 0 ? 0.25 : 0.75});
      // Each row must hold inputs + 1 numbers: the constant, then the states' coefficients, then
      // those of the externals.
      set_consequent(rule, coefficients[o]);
    }
  return Model(std::move(system), description);
}

// One scalar plant with its start x0 and constant input u. The single row of coefficients reads
// {b0, a, b}, as closed_form unpacks it.
struct LinearCase {
  const char* name;
  Reading reading;
  std::vector<std::vector<double>> coefficients;  // a 1-state plant, one external
  double x0, u;
};

// x' = a x + b u (or x(k+1) = a x + b u) from x0 under a constant u, in closed form.
double closed_form(const LinearCase& c, double t) {
  // The constant term and the held input merge into one forcing. The formulas divide by a
  // (continuous) or 1 - a (discrete), so a case must not use a = 0 or a = 1 respectively. In
  // "discrete contraction" the forcing is 0.05 + 0.25 * -0.2 = 0, which leaves 0.9 * 0.5^k: 0.9,
  // 0.45, 0.225.
  const double b0 = c.coefficients[0][0], a = c.coefficients[0][1], b = c.coefficients[0][2];
  const double forcing = b0 + b * c.u;
  if (c.reading == Reading::Continuous) return (c.x0 + forcing / a) * std::exp(a * t) - forcing / a;
  return std::pow(a, t) * (c.x0 - forcing / (1 - a)) + forcing / (1 - a);
}

TEST(Simulation, ALinearModelFollowsItsClosedForm) {
  const std::vector<LinearCase> cases = {
      {"decay", Reading::Continuous, {{0.0, -1.5, 0.5}}, 0.8, 0.4},
      {"growth", Reading::Continuous, {{0.1, 0.7, -1.0}}, -0.2, 0.3},
      {"stiffish", Reading::Continuous, {{0.0, -40.0, 2.0}}, 0.9, -0.5},
      {"discrete contraction", Reading::Discrete, {{0.05, 0.5, 0.25}}, 0.9, -0.2},
      {"discrete oscillation", Reading::Discrete, {{0.0, -0.9, 1.0}}, 0.5, 0.1},
  };
  for (const LinearCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The wider range [-5, 5] holds the growing case: it runs from -0.2 to about -1.68 at t = 2,
    // which the default [-1, 1] would not contain.
    const Model plant = linear_model(2, c.coefficients, named({"x", "u"}, {"dx"}, {-5, 5}));
    SimulationOptions options;
    options.reading = c.reading;
    options.steps = 20;
    // The discrete cases need whole times, because closed_form raises a = -0.9 to the power t and
    // a fractional power of a negative number is NaN.
    options.dt = c.reading == Reading::Continuous ? 0.1 : 1.0;
    options.relative_tolerance = 1e-10;
    options.absolute_tolerance = 1e-12;
    options.input.times = {0.0};
    // A single table row at time 0 stands for a constant input, which is why u is compared exactly
    // on each row below.
    options.input.values = {c.u};
    const Trajectory r = simulate(plant, {c.x0}, options);
    ASSERT_EQ(r.stop, "");
    // Twenty steps give 21 rows, since row 0 is the initial state.
    ASSERT_EQ(r.rows(), 21u);
    for (std::size_t k = 0; k < r.rows(); ++k) {
      const double expected = closed_form(c, r.t[k]);
      // The bound is absolute near zero and relative for large values, so growing and decaying
      // cases share one test.
      EXPECT_NEAR(r.x[k], expected, 1e-8 * (1 + std::fabs(expected))) << "row " << k;
      EXPECT_EQ(r.u[k], c.u);
    }
  }
}

TEST(Simulation, ARotationStaysOnItsCircle) {
  // x1' = x2, x2' = -x1: x1 = cos t, x2 = -sin t from (1, 0).
  const Model plant =
      linear_model(2, {{0.0, 0.0, 1.0}, {0.0, -1.0, 0.0}}, named({"p", "v"}, {"dp", "dv"}));
  SimulationOptions options;
  // Both plant inputs are states here, so no table or controller is set.
  options.reading = Reading::Continuous;
  // 63 steps of 0.1 reach t = 6.3, just past 2 pi = 6.283, so the run covers one full turn.
  options.steps = 63;
  options.dt = 0.1;
  options.relative_tolerance = 1e-10;
  options.absolute_tolerance = 1e-12;
  const Trajectory r = simulate(plant, {1.0, 0.0}, options);
  ASSERT_EQ(r.stop, "");
  for (std::size_t k = 0; k < r.rows(); ++k) {
    // States are stored row after row: with two of them, row k holds x1 at 2k and x2 at 2k + 1.
    EXPECT_NEAR(r.x[2 * k], std::cos(r.t[k]), 1e-8);
    EXPECT_NEAR(r.x[2 * k + 1], -std::sin(r.t[k]), 1e-8);
  }
  EXPECT_GT(r.integrator_steps, 10u);
}

// A random plant of m states and q externals, and a controller that fits it.
struct Loop {
  // The plant takes the m states followed by the q externals and returns m values. The controller
  // takes the m states and returns q values.
  System plant, controller;
};

// The plant and the controller draw from one generator, plant first, so swapping the two calls
// would change both models for a given seed.
Loop random_loop(unsigned seed, int m, int q) {
  std::mt19937 rng(seed);
  Loop loop;
  loop.plant = random_model(rng, m + q, std::vector<int>(m, 3), smooth_types());
  loop.controller = random_model(rng, m, std::vector<int>(q, 2), smooth_types());
  return loop;
}

// Rebuilds the recorded t, x, u and y by hand and compares them with exact equality, so the loop
// below has to do the same arithmetic as simulate, not merely an equivalent one.
TEST(Simulation, DiscreteRunsAreAPlainLoopOfEvaluateBitForBit) {
  struct Case {
    const char* name;
    int m, q;
    bool controller, table;
  };
  const std::vector<Case> cases = {
      {"table of u", 2, 1, false, true},
      {"no external inputs", 2, 0, false, false},
      {"controller alone: the two-model Evaluate", 2, 2, true, false},
      {"controller and a reference", 2, 1, true, true},
      {"a controller of more outputs than states", 1, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The seed depends on m and q alone: "table of u" and "controller and a reference" both get 7
    // + 2 + 3 = 12 and so run on the same plant.
    Loop loop = random_loop(7 + c.m + 3 * c.q, c.m, c.q);
    const Model plant(loop.plant);
    const Model controller(loop.controller);
    SimulationOptions options;
    options.steps = 30;
    options.dt = 0.5;
    // The options keep a pointer, so the controller must outlive the call to simulate.
    if (c.controller) options.controller = &controller;
    const std::size_t m = c.m, q = c.q;
    if (c.table) {
      // A new row every third step, held.
      for (int r = 0; r < 10; ++r) {
        // With dt = 0.5 the times 1.5 r fall on steps 0, 3, 6 up to 27, and the last row is held
        // through step 30.
        options.input.times.push_back(1.5 * r);
        for (std::size_t k = 0; k < q; ++k) options.input.values.push_back(0.1 * r - 0.3 * k);
      }
    }
    const std::vector<double> x0 = {0.3, -0.2};
    const Trajectory r = simulate(plant, std::vector<double>(x0.begin(), x0.begin() + m), options);
    ASSERT_EQ(r.stop, "");
    ASSERT_EQ(r.rows(), 31u);
    std::vector<double> x(x0.begin(), x0.begin() + m), point(m + q), y(m), g(q);
    for (std::size_t k = 0; k <= 30; ++k) {
      // Without a table the reference is zero. With one, step k reads table row k / 3, capped at
      // 9: k = 30 would give 10, one past the last row. The value uses the same expression as the
      // table so that the bits agree.
      std::vector<double> u(q, 0.0);
      if (c.table)
        for (std::size_t e = 0; e < q; ++e)
          u[e] = 0.1 * static_cast<double>(std::min<std::size_t>(k / 3, 9)) - 0.3 * e;
      // A controller of more outputs than inputs has no single-model Evaluate.
      const bool wide = c.q > c.m;
      if (c.controller && !wide) {
        ASSERT_EQ(Evaluate(x.data(), g.data(), loop.controller), 1);
        // With a controller the table acts as a reference added to the controller's output, not as
        // a replacement for it.
        for (std::size_t e = 0; e < q; ++e) u[e] = g[e] + u[e];
      }
      // A controller without a reference goes through the two-model Evaluate, which feeds the
      // plant itself. Otherwise u is already known and is appended to the states, in the plant's
      // input order.
      if (c.controller && !c.table) {
        ASSERT_EQ(Evaluate(x.data(), y.data(), loop.plant, loop.controller), 1);
      } else {
        std::copy(x.begin(), x.end(), point.begin());
        std::copy(u.begin(), u.end(), point.begin() + m);
        ASSERT_EQ(Evaluate(point.data(), y.data(), loop.plant), 1);
      }
      EXPECT_EQ(r.t[k], 0.5 * k);
      for (std::size_t i = 0; i < m; ++i) {
        ASSERT_EQ(r.x[k * m + i], x[i]) << "row " << k;
        ASSERT_EQ(r.y[k * m + i], y[i]) << "row " << k;
      }
      // A wide controller leaves no separately computed u to compare with, so that case is judged
      // by x and y.
      for (std::size_t e = 0; e < q && !wide; ++e) ASSERT_EQ(r.u[k * q + e], u[e]) << "row " << k;
      // In the discrete reading the plant's output is the next state.
      x = y;
    }
  }
}

TEST(Simulation, ALinearTableIsJoinedAndAHeldOneJumps) {
  // x(k+1) = u: the state is the input one step late.
  const Model plant = linear_model(2, {{0.0, 0.0, 1.0}}, named({"x", "u"}, {"next"}));
  SimulationOptions options;
  // dt and the reading stay at their defaults, a discrete run with a step of 1, so the rows fall
  // at t = 0 to 6.
  options.steps = 6;
  options.input.times = {1.0, 3.0, 5.0};
  options.input.values = {0.0, 1.0, -1.0};
  // At t = 2 the held table still gives 0 while the joined one is halfway from 0 to 1, at 0.5. At
  // t = 4 they give 1 and 0. Before the first time both take the first value, and after the last
  // time both keep the last.
  const std::vector<double> held = {0.0, 0.0, 0.0, 1.0, 1.0, -1.0, -1.0};
  const std::vector<double> joined = {0.0, 0.0, 0.5, 1.0, 0.0, -1.0, -1.0};
  for (Interpolation way : {Interpolation::Hold, Interpolation::Linear}) {
    options.input.interpolation = way;
    const Trajectory r = simulate(plant, {0.0}, options);
    EXPECT_EQ(r.u, way == Interpolation::Hold ? held : joined);
  }
}

TEST(Simulation, AContinuousRunUnderAHeldTableStepsAtItsTimes) {
  // x' = u, u a staircase: x is its integral, a broken line.
  const Model plant = linear_model(2, {{0.0, 0.0, 1.0}}, named({"x", "u"}, {"dx"}, {-10, 10}));
  SimulationOptions options;
  options.reading = Reading::Continuous;
  options.steps = 8;
  options.dt = 0.25;
  // The jumps at 0.3 and 1.1 lie between rows, which are 0.25 apart. Between jumps the derivative
  // is constant and integrates exactly up to rounding, so a step taken across a jump would show up
  // as an error.
  options.input.times = {0.0, 0.3, 1.1};
  options.input.values = {1.0, -2.0, 0.5};
  const Trajectory r = simulate(plant, {0.0}, options);
  ASSERT_EQ(r.stop, "");
  // x climbs to 0.3, falls by 2 * 0.8 = 1.6 to -1.3 at t = 1.1, then rises at slope 0.5 to -0.85
  // at t = 2.
  auto integral = [](double t) {
    if (t <= 0.3) return t;
    if (t <= 1.1) return 0.3 - 2.0 * (t - 0.3);
    return 0.3 - 1.6 + 0.5 * (t - 1.1);
  };
  for (std::size_t k = 0; k < r.rows(); ++k)
    EXPECT_NEAR(r.x[k], integral(r.t[k]), 1e-9) << "row " << k;
}

TEST(Simulation, RangeExitsAreReportedAndNaNsAndDivergencesStopTheRun) {
  // x(k+1) = 2 x + u.
  const Model plant = linear_model(2, {{0.0, 2.0, 1.0}}, named({"x", "u"}, {"next"}));
  SimulationOptions options;
  options.steps = 40;
  options.input.times = {0.0};
  options.input.values = {0.0};
  Trajectory r = simulate(plant, {0.3}, options);
  // The state is 0.3 * 2^k, so it stays outside its range from step 2 on, yet each variable is
  // listed once, at its first exit. The output first leaves [-100, 100] at step 8, with 153.6.
  ASSERT_EQ(r.range_exits.size(), 2u);
  EXPECT_EQ(r.range_exits[0].variable, "plant input x");
  EXPECT_EQ(r.range_exits[0].step, 2u);
  EXPECT_DOUBLE_EQ(r.range_exits[0].value, 1.2);
  EXPECT_EQ(r.range_exits[1].variable, "plant output next");
  // The range is 2 wide, so the limit lies 2e6 beyond it. Step 22 gives 1258291.2, still below,
  // and step 23 gives 0.3 * 2^23 = 2516582.4.
  EXPECT_EQ(r.stop,
            "stopped at step 23 (t = 23): the state x is 2516582.4, more than 1e+06 times "
            "its range's width outside [-1, 1] (diverged)");
  // The diverged state is not recorded: rows 0 to 22 remain.
  EXPECT_EQ(r.rows(), 23u);

  options.input.times = {0.0, 3.0};
  options.input.values = {0.0, NAN};
  r = simulate(plant, {0.1}, options);
  EXPECT_EQ(r.stop, "stopped at step 3 (t = 3): the input u is NaN");
  // Unlike a diverged state, the row where the input turns NaN is kept, giving rows 0 to 3.
  EXPECT_EQ(r.rows(), 4u);

  // x' = x from 1 passes 2e6 near t = ln(2e6).
  const Model growth = linear_model(1, {{0.0, 1.0}}, named({"x"}, {"dx"}));
  // Starting from fresh options drops the table, which this plant without external inputs has no
  // use for.
  options = SimulationOptions();
  options.reading = Reading::Continuous;
  options.steps = 30;
  r = simulate(growth, {1.0}, options);
  // rfind with position 0 tests for a prefix. The step number that follows depends on the step
  // size control, so it is not pinned.
  EXPECT_EQ(r.stop.rfind("stopped at integrator step ", 0), 0u) << r.stop;
  EXPECT_NE(r.stop.find("(diverged)"), std::string::npos) << r.stop;
  // The limit is crossed at about t = 14.51, so with a row per unit of time those from 0 to 14
  // survive.
  EXPECT_EQ(r.rows(), 15u);

  // With rows far closer than the integrator's steps, every row before the
  // divergence is kept still: the last at t = 14.5 < ln(2e6 + 1) < 14.55.
  options.steps = 400;
  options.dt = 0.05;
  r = simulate(growth, {1.0}, options);
  EXPECT_NE(r.stop.find("(diverged)"), std::string::npos) << r.stop;
  // 14.5 / 0.05 = 290 steps, plus the initial row.
  ASSERT_EQ(r.rows(), 291u);
  EXPECT_NEAR(r.x.back(), std::exp(14.5), 1e-5 * std::exp(14.5));
}

TEST(Simulation, TheIntegratorsStepsFollowItsTolerancesNotTheRows) {
  // x' = -x sampled at 2001 rows: a few dozen steps, and every row on the
  // closed form to the tolerances.
  const Model decay = linear_model(1, {{0.0, -1.0}}, named({"x"}, {"dx"}));
  SimulationOptions options;
  options.reading = Reading::Continuous;
  options.steps = 2000;
  options.dt = 0.005;
  options.relative_tolerance = 1e-9;
  options.absolute_tolerance = 1e-12;
  const Trajectory r = simulate(decay, {0.8}, options);
  ASSERT_EQ(r.stop, "");
  ASSERT_EQ(r.rows(), 2001u);
  // Far fewer steps than the 2001 rows means that rows are filled in between step ends, and the
  // check below holds those rows to the closed form too.
  EXPECT_LT(r.integrator_steps, 200u);
  for (std::size_t k = 0; k < r.rows(); ++k) {
    EXPECT_NEAR(r.x[k], 0.8 * std::exp(-r.t[k]), 1e-9) << "row " << k;
    // Exact equality asks that y be the model's output at the very x stored in the row.
    EXPECT_EQ(r.y[k], -r.x[k]) << "row " << k;
  }
  // The last time must be exactly 10, which a running sum of 2000 rounded steps of 0.005 could
  // miss.
  EXPECT_EQ(r.t.back(), 10.0);
}

TEST(Simulation, BadOptionsAndModelsThatDoNotFitAreRefused) {
  const Model plant = linear_model(2, {{0.0, 0.5, 1.0}}, named({"x", "u"}, {"next"}));
  const Model wide =
      linear_model(2, {{0.0, 0.5, 1.0}, {0.0, 1.0, 0.0}}, named({"a", "b"}, {"p", "q"}));
  SimulationOptions options;
  options.steps = 3;
  // Runs simulate and returns the message of the Error it throws. The options are captured by
  // reference, so each call sees the changes made just before it.
  auto refusal = [&](const Model& model, std::vector<double> x0) {
    try {
      simulate(model, x0, options);
    } catch (const Error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(refusal(plant, {0.0}),
            "the plant has 1 external input: give a table of u, a controller or both");
  // Equal times are refused as well as decreasing ones, and the message counts rows from 1.
  options.input.times = {0.0, 0.0};
  options.input.values = {1.0, 2.0};
  EXPECT_EQ(refusal(plant, {0.0}), "the table's times must increase: row 2 has 0 after 0");
  // The table is now valid, so the two-value initial state is the one thing left to refuse.
  options.input.times = {0.0};
  options.input.values = {1.0};
  EXPECT_EQ(refusal(plant, {0.0, 1.0}),
            "the initial state must hold 1 value, one per output of the plant, not 2");
  options.controller = &wide;
  EXPECT_EQ(refusal(plant, {0.0}),
            "the controller does not fit the plant: it must have 1 input (the plant's states) "
            "and 1 output (the plant's external inputs), not 2 and 2");
  // Removing the controller leaves the time step as the sole fault.
  options.controller = nullptr;
  options.dt = 0.0;
  EXPECT_EQ(refusal(plant, {0.0}), "the time step must be above 0");
}

// --- Equilibria ---

// One state on [-1, 1]; with w1 = (1 + x)/2 and w2 = (1 - x)/2 (triangles
// that sum to 1) and consequents (1 + d) x - 1/4 and (d - 1) x - 1/4, the
// output is x^2 - 1/4 + d x: roots +-1/2 for d = 0, fixed points +-1/2 for d = 1.
Model quadratic(double d) {
  // The identity holds on [-1, 1], where the triangles sum to 1. At x = 1/2 the weights are 0.75
  // and 0.25, and for d = 0 the output is 0.75 * 0.25 + 0.25 * -0.75 = 0.
  System system = sized_model(1, {2});
  set_function(*system.read_Rule(0, 0), 0, TRIMF, {-1.0, 1.0, 3.0});
  set_consequent(*system.read_Rule(0, 0), {-0.25, 1.0 + d});
  set_function(*system.read_Rule(1, 0), 0, TRIMF, {-3.0, -1.0, 1.0});
  set_consequent(*system.read_Rule(1, 0), {-0.25, d - 1.0});
  return Model(std::move(system), named({"x"}, {"f"}));
}

TEST(Equilibria, KnownRootsAndTheirVerdicts) {
  struct Case {
    const char* name;
    Reading reading;
    double d;
    // The slope is 2x + d: -1 and 1 for d = 0, 0 and 2 for d = 1.
    std::vector<double> slopes;  // f'(x) at -1/2 and 1/2
  };
  const std::vector<Case> cases = {
      {"continuous", Reading::Continuous, 0.0, {-1.0, 1.0}},
      {"discrete", Reading::Discrete, 1.0, {0.0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EquilibriumOptions options;
    options.reading = c.reading;
    // The checks below rely on the points coming in ascending order of x.
    const std::vector<Equilibrium> found = equilibria(quadratic(c.d), options);
    ASSERT_EQ(found.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      EXPECT_NEAR(found[k].x[0], k == 0 ? -0.5 : 0.5, 1e-12);
      EXPECT_NEAR(found[k].jacobian[0], c.slopes[k], 1e-9);
      ASSERT_EQ(found[k].eigenvalues.size(), 1u);
      EXPECT_NEAR(found[k].eigenvalues[0].real(), c.slopes[k], 1e-9);
      EXPECT_TRUE(found[k].in_range);
    }
    // In continuous time the sign of the slope decides, in discrete time whether its size is below
    // 1: -1 and 0 are stable, 1 and 2 are not.
    EXPECT_EQ(found[0].stability, Stability::Stable);
    EXPECT_EQ(found[1].stability, Stability::Unstable);
  }
}

TEST(Equilibria, TheClosedLoopTakesTheControllersGain) {
  // x' = x + u, unstable alone; u = -2 x + r from the controller: x = r,
  // with slope 1 - 2 = -1.
  const Model plant = linear_model(2, {{0.0, 1.0, 1.0}}, named({"x", "u"}, {"dx"}));
  const Model controller = linear_model(1, {{0.0, -2.0}}, named({"x"}, {"u"}));
  EquilibriumOptions options;
  options.controller = &controller;
  // With a controller, u is the reference added to its output, so the plant receives -2 * 0.25 +
  // 0.25 = -0.25, the value expected in found[0].u.
  options.u = {0.25};
  std::vector<Equilibrium> found = equilibria(plant, options);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].x[0], 0.25, 1e-12);
  EXPECT_NEAR(found[0].u[0], -0.25, 1e-12);
  EXPECT_NEAR(found[0].jacobian[0], -1.0, 1e-9);
  EXPECT_EQ(found[0].stability, Stability::Stable);
  // Open loop under u = -0.25: the same point, unstable.
  options.controller = nullptr;
  // Without a controller u goes straight into the plant: x - 0.25 = 0 gives the same point, but
  // the slope is back to 1.
  options.u = {-0.25};
  found = equilibria(plant, options);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(found[0].x[0], 0.25, 1e-12);
  EXPECT_EQ(found[0].stability, Stability::Unstable);
}

TEST(Equilibria, TwoStatesGiveTheirMatrixsEigenvalues) {
  struct Case {
    const char* name;
    std::vector<std::vector<double>> coefficients;  // x' = A x + c
    std::vector<double> root;
    std::vector<std::complex<double>> eigenvalues;  // largest real part first
    Stability verdict;
  };
  using C = std::complex<double>;
  const std::vector<Case> cases = {
      {"damped", {{0.1, 0.0, 1.0}, {0.2, -2.0, -3.0}}, {0.1 - 0.05 * 3 / 1.0, -0.1}, {}, {}},
      {"centre",
       {{0.0, 0.0, 1.0}, {0.0, -1.0, 0.0}},
       {0.0, 0.0},
       {C(0, 1), C(0, -1)},
       Stability::Marginal},
      {"saddle",
       {{0.2, 1.0, 0.0}, {0.0, 0.0, -1.0}},
       {-0.2, 0.0},
       {C(1, 0), C(-1, 0)},
       Stability::Unstable},
  };
  // The case is copied because the loop fills in the expected values of "damped".
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    if (c.eigenvalues.empty()) {
      // x1' = x2 + 0.1, x2' = -2 x1 - 3 x2 + 0.2: x2 = -0.1, x1 = (0.2 + 0.3) / 2.
      c.root = {0.25, -0.1};
      // The matrix [0 1; -2 -3] has the characteristic polynomial s^2 + 3s + 2 = (s + 1)(s + 2).
      c.eigenvalues = {C(-1, 0), C(-2, 0)};
      c.verdict = Stability::Stable;
    }
    const Model plant = linear_model(2, c.coefficients, named({"p", "v"}, {"dp", "dv"}));
    const std::vector<Equilibrium> found = equilibria(plant, EquilibriumOptions());
    ASSERT_EQ(found.size(), 1u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(found[0].x[i], c.root[i], 1e-12);
      // The order is part of the check: larger real part first, and for the conjugate pair the
      // positive imaginary part first.
      EXPECT_NEAR(found[0].eigenvalues[i].real(), c.eigenvalues[i].real(), 1e-9);
      EXPECT_NEAR(found[0].eigenvalues[i].imag(), c.eigenvalues[i].imag(), 1e-9);
    }
    EXPECT_EQ(found[0].stability, c.verdict);
  }
}

TEST(Equilibria, TheVerdictsTolerance) {
  using C = std::complex<double>;
  // A real part must clear zero by more than the tolerance to count: -1e-8 does, -1e-10 does not.
  EXPECT_EQ(stability_of({C(-1e-8, 1)}, Reading::Continuous, 1e-9), Stability::Stable);
  EXPECT_EQ(stability_of({C(-1e-10, 1)}, Reading::Continuous, 1e-9), Stability::Marginal);
  // One growing mode decides the verdict, however fast the other decays.
  EXPECT_EQ(stability_of({C(1e-8, 0), C(-3, 0)}, Reading::Continuous, 1e-9), Stability::Unstable);
  // The discrete reading measures the modulus against 1: 0.6 + 0.8i lies on the unit circle, 0.6 +
  // 0.7i has modulus 0.92, and -1.1 is outside despite its negative real part.
  EXPECT_EQ(stability_of({C(0.6, 0.8)}, Reading::Discrete, 1e-9), Stability::Marginal);
  EXPECT_EQ(stability_of({C(0.6, 0.7)}, Reading::Discrete, 1e-9), Stability::Stable);
  EXPECT_EQ(stability_of({C(-1.1, 0)}, Reading::Discrete, 1e-9), Stability::Unstable);
  // A NaN eigenvalue proves neither stability nor instability, and the verdict is Marginal.
  EXPECT_EQ(stability_of({C(NAN, 0)}, Reading::Discrete, 1e-9), Stability::Marginal);
}

}  // namespace
