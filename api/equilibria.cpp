// Equilibria of a plant, alone under fixed inputs or in a loop with its
// controller, and their stability (api/simulation.h).
//
// Newton's method on F(x) = f(x, u(x)) (continuous) or f(x, u(x)) - x
// (discrete), u(x) = g(x) + r with g the controller (or 0), from a grid of
// starts over the states' ranges. Its Jacobian is the library's closed-form
// linearization: A + B K, K the controller's own A and B side by side
// (dg/dx), minus the identity for the discrete reading. Eigen 3 solves the
// steps (column-pivoting QR, which copes with a singular Jacobian) and gives
// the eigenvalues.
#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <vector>

#include "api/output_models.h"
#include "api/simulation.h"

namespace tskfuzzy {

namespace {

using Eigen::MatrixXd;
using Eigen::VectorXd;

[[noreturn]] void refuse(const std::string& message) { throw Error(ErrorKind::Usage, message); }

double width_or_one(const Range& r) {
  const double w = r.max - r.min;
  return std::isfinite(w) && w > 0.0 ? w : 1.0;
}

// F, its Jacobian and u at a point.
struct LoopPoint {
  VectorXd residual;
  MatrixXd jacobian;
  std::vector<double> u;
  bool finite = false;
};

class LoopFunction {
 public:
  LoopFunction(const Model& plant, const EquilibriumOptions& options)
      : plant_(plant), options_(options), controller_(options.controller) {
    m_ = plant.outputs();
    q_ = plant.inputs() - m_;
    if (q_ < 0)
      throw Error(ErrorKind::Evaluation, "the plant has no equilibria to find: it has " +
                                             count_of(plant.inputs(), "input") +
                                             ", fewer than its " + count_of(m_, "output") +
                                             " (the state)");
    if (m_ == 0) refuse("the plant has no states");
    if (controller_) {
      check_controller(*controller_, m_, q_);
      if (q_ > m_) pieces_ = output_models(*controller_);
    }
    if (!options.u.empty() && options.u.size() != static_cast<std::size_t>(q_))
      refuse("u must hold " + count_of(q_, "value") + ", one per external input of the plant");
    if (q_ > 0 && !controller_ && options.u.empty())
      refuse("the plant has " + count_of(q_, "external input") +
             ": give their values or a controller");
    for (double v : options.u)
      if (!std::isfinite(v)) refuse("u must be finite");
  }

  int states() const { return m_; }

  LoopPoint at(const VectorXd& x) const {
    const std::size_t m = static_cast<std::size_t>(m_), q = static_cast<std::size_t>(q_);
    LoopPoint p;
    p.u.assign(q, 0.0);
    for (std::size_t k = 0; k < options_.u.size(); ++k) p.u[k] = options_.u[k];
    MatrixXd gain;  // K, q x m
    if (controller_ && q > 0) {
      gain.setZero(q_, m_);
      if (pieces_.empty()) {
        // The controller read as a model in state-space layout: its first q
        // inputs as states, the other m - q as externals.
        const Linearization c = controller_->linearize(x.data(), m > q ? x.data() + q : nullptr);
        for (std::size_t i = 0; i < q; ++i) {
          p.u[i] += c.y0[i];
          for (std::size_t j = 0; j < q; ++j) gain(i, j) = c.A[i * q + j];
          for (std::size_t j = 0; j < m - q; ++j) gain(i, q + j) = c.B[i * (m - q) + j];
        }
      } else {
        // Output by output: one state, the other m - 1 inputs external.
        for (std::size_t i = 0; i < q; ++i) {
          const Linearization c = pieces_[i].linearize(x.data(), m > 1 ? x.data() + 1 : nullptr);
          p.u[i] += c.y0[0];
          gain(i, 0) = c.A[0];
          for (std::size_t j = 1; j < m; ++j) gain(i, j) = c.B[j - 1];
        }
      }
    }
    const Linearization l = plant_.linearize(x.data(), q > 0 ? p.u.data() : nullptr);
    p.residual.resize(m_);
    p.jacobian.resize(m_, m_);
    for (std::size_t i = 0; i < m; ++i) {
      p.residual[i] = l.y0[i];
      for (std::size_t j = 0; j < m; ++j) p.jacobian(i, j) = l.A[i * m + j];
    }
    if (gain.size() > 0) {
      MatrixXd b(m_, q_);
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < q; ++j) b(i, j) = l.B[i * q + j];
      p.jacobian += b * gain;
    }
    if (options_.reading == Reading::Discrete) {
      p.residual -= x;
      p.jacobian -= MatrixXd::Identity(m_, m_);
    }
    p.finite = p.residual.allFinite() && p.jacobian.allFinite() &&
               std::all_of(p.u.begin(), p.u.end(), [](double v) { return std::isfinite(v); });
    return p;
  }

 private:
  const Model& plant_;
  const EquilibriumOptions& options_;
  const Model* controller_;
  std::vector<Model> pieces_;  // the controller's outputs one by one, when it has more than inputs
  int m_ = 0, q_ = 0;
};

// The largest residual, each over its allowance.
double scaled_residual(const VectorXd& residual, const std::vector<double>& allowance) {
  double worst = 0.0;
  for (Eigen::Index i = 0; i < residual.size(); ++i)
    worst = std::max(worst, std::fabs(residual[i]) / allowance[static_cast<std::size_t>(i)]);
  return worst;
}

// The starts: a grid of up to per_state points a state, at the middles of
// equal parts of each range.
std::vector<VectorXd> starts(const std::vector<Range>& ranges, int per_state,
                             std::size_t max_starts) {
  const std::size_t m = ranges.size();
  std::size_t k = static_cast<std::size_t>(per_state);
  auto count = [m](std::size_t per) {
    double total = 1.0;
    for (std::size_t i = 0; i < m; ++i) total *= static_cast<double>(per);
    return total;
  };
  while (k > 1 && count(k) > static_cast<double>(max_starts)) --k;
  const std::size_t total = static_cast<std::size_t>(count(k));
  std::vector<VectorXd> points;
  points.reserve(total);
  for (std::size_t index = 0; index < total; ++index) {
    VectorXd x(static_cast<Eigen::Index>(m));
    std::size_t rest = index;
    for (std::size_t i = 0; i < m; ++i) {
      const std::size_t j = rest % k;
      rest /= k;
      const Range& r = ranges[i];
      const double w = std::isfinite(r.max - r.min) ? r.max - r.min : 0.0;
      x[static_cast<Eigen::Index>(i)] =
          r.min + w * (static_cast<double>(j) + 0.5) / static_cast<double>(k);
    }
    points.push_back(x);
  }
  return points;
}

bool fires(const Model& plant, const VectorXd& x, const std::vector<double>& u) {
  std::vector<double> point(x.data(), x.data() + x.size());
  point.insert(point.end(), u.begin(), u.end());
  for (int o = 0; o < plant.outputs(); ++o) {
    const Firing f = plant.firing(o, point.data());
    double sum = 0.0;
    for (double d : f.degrees) sum += d;
    if (!(sum > 0.0)) return false;
  }
  return true;
}

bool within(const std::vector<double>& v, const std::vector<Variable>& variables,
            std::size_t from) {
  for (std::size_t k = 0; k < v.size(); ++k) {
    const Range& r = variables[from + k].range;
    if (!(v[k] >= r.min && v[k] <= r.max)) return false;
  }
  return true;
}

}  // namespace

const char* stability_name(Stability stability) {
  switch (stability) {
    case Stability::Stable:
      return "stable";
    case Stability::Unstable:
      return "unstable";
    default:
      return "marginal";
  }
}

Stability stability_of(const std::vector<std::complex<double>>& eigenvalues, Reading reading,
                       double tolerance) {
  // The worst eigenvalue against the boundary: the imaginary axis (real
  // part 0) or the unit circle (modulus 1).
  double worst = -HUGE_VAL;
  for (const std::complex<double>& e : eigenvalues) {
    const double d = reading == Reading::Continuous ? e.real() : std::abs(e) - 1.0;
    if (std::isnan(d)) return Stability::Marginal;
    worst = std::max(worst, d);
  }
  if (worst < -tolerance) return Stability::Stable;
  if (worst > tolerance) return Stability::Unstable;
  return Stability::Marginal;
}

std::vector<Equilibrium> equilibria(const Model& plant, const EquilibriumOptions& options) {
  if (options.starts_per_state < 1 || options.max_starts < 1 || options.max_iterations < 1)
    refuse("the search needs at least one start and one iteration");
  if (!(options.residual_tolerance > 0.0) || !(options.stability_tolerance >= 0.0))
    refuse("the tolerances must be above 0");
  const LoopFunction loop(plant, options);
  const std::size_t m = static_cast<std::size_t>(loop.states());
  const Description& d = plant.description();
  std::vector<Range> ranges;
  std::vector<double> widths, allowance;
  for (std::size_t i = 0; i < m; ++i) {
    ranges.push_back(d.inputs[i].range);
    widths.push_back(width_or_one(d.inputs[i].range));
    allowance.push_back(options.residual_tolerance * (1.0 + width_or_one(d.outputs[i].range)));
  }

  std::vector<Equilibrium> found;
  auto same = [&](const std::vector<double>& a, const VectorXd& b) {
    for (std::size_t i = 0; i < m; ++i)
      if (std::fabs(a[i] - b[static_cast<Eigen::Index>(i)]) > 1e-6 * widths[i]) return false;
    return true;
  };
  for (VectorXd x : starts(ranges, options.starts_per_state, options.max_starts)) {
    LoopPoint p = loop.at(x);
    double norm = p.finite ? scaled_residual(p.residual, allowance) : HUGE_VAL;
    bool converged = false;
    for (int iteration = 0; iteration < options.max_iterations && p.finite; ++iteration) {
      const VectorXd step = p.jacobian.colPivHouseholderQr().solve(-p.residual);
      if (!step.allFinite()) break;
      // Damped: halve the step until the residual falls.
      double scale = 1.0, taken = 0.0;
      bool fell = false;
      for (int halving = 0; halving < 30 && !fell; ++halving, scale /= 2) {
        const VectorXd next = x + scale * step;
        LoopPoint q = loop.at(next);
        if (!q.finite) continue;
        const double next_norm = scaled_residual(q.residual, allowance);
        if (next_norm < norm || (next_norm <= 1.0 && next_norm <= norm)) {
          fell = true;
          taken = scale;
          x = next;
          p = std::move(q);
          norm = next_norm;
        }
      }
      if (!fell) break;
      bool small = true;
      for (std::size_t i = 0; i < m; ++i)
        small = small && std::fabs(taken * step[static_cast<Eigen::Index>(i)]) <=
                             1e-12 * widths[i] + 1e-15 * std::fabs(x[static_cast<Eigen::Index>(i)]);
      if (norm <= 1.0 && small) {
        converged = true;
        break;
      }
      // A start that runs far off the ranges has no equilibrium near it.
      bool far = false;
      for (std::size_t i = 0; i < m; ++i)
        far = far || std::fabs(x[static_cast<Eigen::Index>(i)] -
                               (ranges[i].min + ranges[i].max) / 2) > 100 * widths[i];
      if (far) break;
    }
    if (!converged && !(p.finite && norm <= 1.0)) continue;
    // Where no rule of an output fires, that output is 0 for want of rules,
    // not by balance: no equilibrium of the model's making.
    if (!fires(plant, x, p.u)) continue;
    if (std::any_of(found.begin(), found.end(), [&](const Equilibrium& e) { return same(e.x, x); }))
      continue;
    Equilibrium e;
    e.x.assign(x.data(), x.data() + m);
    e.u = p.u;
    MatrixXd j = p.jacobian;
    if (options.reading == Reading::Discrete) j += MatrixXd::Identity(loop.states(), loop.states());
    e.jacobian.resize(m * m);
    for (std::size_t r = 0; r < m; ++r)
      for (std::size_t c = 0; c < m; ++c)
        e.jacobian[r * m + c] = j(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(c));
    const Eigen::EigenSolver<MatrixXd> solver(j, false);
    if (solver.info() == Eigen::Success)
      for (Eigen::Index k = 0; k < solver.eigenvalues().size(); ++k)
        e.eigenvalues.push_back(solver.eigenvalues()[k]);
    else
      e.eigenvalues.assign(m, std::complex<double>(NAN, NAN));
    std::sort(e.eigenvalues.begin(), e.eigenvalues.end(),
              [](const std::complex<double>& a, const std::complex<double>& b) {
                return a.real() != b.real() ? a.real() > b.real() : a.imag() > b.imag();
              });
    e.stability = stability_of(e.eigenvalues, options.reading, options.stability_tolerance);
    e.residual = p.residual.cwiseAbs().maxCoeff();
    e.in_range = within(e.x, d.inputs, 0) && within(e.u, d.inputs, m);
    found.push_back(std::move(e));
  }
  std::sort(found.begin(), found.end(),
            [](const Equilibrium& a, const Equilibrium& b) { return a.x < b.x; });
  return found;
}

}  // namespace tskfuzzy
