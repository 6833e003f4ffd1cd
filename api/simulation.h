// The closed loop of a model in state-space layout: simulation of a plant
// under a table of inputs, a controller or both, and its equilibria with
// their stability.
//
// A plant with m outputs and n >= m inputs reads its first m inputs as the
// state x and the other q = n - m as the external inputs u. Its outputs are
// read, as the caller chooses, as the next state (Reading::Discrete,
// x(k+1) = f(x(k), u(k))) or as the derivative (Reading::Continuous,
// dx/dt = f(x, u)). A controller fits the plant as in the two-model
// evaluation: m inputs (the state) and q outputs (the plant's u).
#ifndef TSK_API_SIMULATION_H
#define TSK_API_SIMULATION_H

#include <complex>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "api/error.h"
#include "api/model.h"

namespace tskfuzzy {

enum class Reading { Discrete, Continuous };

// Between the times of a table: the last row's values (Hold) or the straight
// line to the next row (Linear). Before the first time the first row holds,
// after the last time the last row.
enum class Interpolation { Hold, Linear };

// u over time: rows of one time and q values, times increasing.
struct InputTable {
  std::vector<double> times;
  std::vector<double> values;  // times.size() rows of q values, row after row
  Interpolation interpolation = Interpolation::Hold;
};

struct SimulationOptions {
  Reading reading = Reading::Discrete;
  // The closed loop: the controller's outputs are u. With a table as well,
  // the table's values (a reference or a disturbance) are added to them.
  const Model* controller = nullptr;
  InputTable input;  // empty: no table
  // The rows of the trajectory are at t = k * dt, k = 0 to steps. Discrete:
  // one step of the model per row. Continuous: the integrator takes its own
  // steps and the rows sample its solution.
  std::size_t steps = 0;
  double dt = 1.0;
  // Continuous integration (Boost.Odeint's Dormand-Prince 5(4) with step
  // control): the error of each step is kept under
  // absolute_tolerance + relative_tolerance * |x|, state by state.
  double relative_tolerance = 1e-6;
  double absolute_tolerance = 1e-9;
  std::size_t max_integrator_steps = 1000000;
  // A state that leaves its range by more than divergence times the range's
  // width has diverged, and so has an output that is infinite or at least
  // 2^53 in magnitude: the run stops there.
  double divergence = 1e6;
  // Called now and then with the share of the run done (0 to 1).
  std::function<void(double)> progress;
};

// The first time a variable was seen outside its range.
struct RangeExit {
  std::string variable;  // "plant input NAME", "plant output NAME", "controller output NAME"
  std::size_t step;      // the trajectory's row (discrete) or the integrator's step
  double t;
  double value;
  Range range;
};

struct Trajectory {
  int states = 0, externals = 0;
  std::vector<double> t;  // rows
  std::vector<double> x;  // rows x states
  std::vector<double> u;  // rows x externals
  std::vector<double> y;  // rows x states: the plant's outputs, f(x, u)
  std::vector<RangeExit> range_exits;
  // Empty when the run reached its end; otherwise why it stopped, naming the
  // step and the time (the rows up to there are kept).
  std::string stop;
  std::size_t integrator_steps = 0;  // accepted steps (continuous)
  std::size_t rows() const { return t.size(); }
};

// Raises Usage for bad options (sizes, times, tolerances), Evaluation for
// models that cannot be evaluated or do not fit together.
Trajectory simulate(const Model& plant, const std::vector<double>& x0,
                    const SimulationOptions& options);

enum class Stability { Stable, Unstable, Marginal };
const char* stability_name(Stability stability);  // "stable", "unstable", "marginal"

struct EquilibriumOptions {
  Reading reading = Reading::Continuous;
  const Model* controller = nullptr;
  // The external inputs (open loop), or what is added to the controller's
  // outputs (closed loop); empty for zeros.
  std::vector<double> u;
  // Newton starts from a grid of starts_per_state points on each state's
  // range (at most max_starts points in all, the rest left out evenly).
  int starts_per_state = 7;
  std::size_t max_starts = 4096;
  int max_iterations = 60;
  // A point is an equilibrium when every residual (f(x, u), or f(x, u) - x)
  // is at most residual_tolerance * (1 + the output range's width).
  double residual_tolerance = 1e-9;
  // Stable when every eigenvalue's real part (continuous) is below
  // -stability_tolerance, or its modulus (discrete) below
  // 1 - stability_tolerance; unstable when one is above +tolerance (or
  // 1 + tolerance); marginal otherwise.
  double stability_tolerance = 1e-9;
};

struct Equilibrium {
  std::vector<double> x;  // states
  std::vector<double> u;  // the plant's external inputs there
  // The loop's Jacobian (states x states, row after row): A of the plant, or
  // A + B K with K the controller's Jacobian, K = dg/dx.
  std::vector<double> jacobian;
  std::vector<std::complex<double>> eigenvalues;
  Stability stability = Stability::Marginal;
  double residual = 0.0;  // the largest |f(x, u)| (or |f(x, u) - x|)
  bool in_range = true;   // x and u within the plant's input ranges
};

// Every equilibrium found, duplicates merged, in increasing order of x.
// Points where no rule of an output fires (its value 0 for want of rules)
// are left out.
std::vector<Equilibrium> equilibria(const Model& plant, const EquilibriumOptions& options);

// The verdict on a Jacobian's eigenvalues by the reading's rule.
Stability stability_of(const std::vector<std::complex<double>>& eigenvalues, Reading reading,
                       double tolerance);

}  // namespace tskfuzzy

#endif
