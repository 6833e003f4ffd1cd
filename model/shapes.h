// What each membership-function type computes: the degree and its derivative
// at x, chosen by the type tag over the type's parameter array. This is the
// only home of the shapes' formulas; Membership::eval and evalder, the
// evaluations and the linearization all come here, so every object of a type
// computes the same shape whatever its class.
//
// p holds the type's MF_PARAM_NUMBER[t] parameters in the order of the
// membership-function table. At a finite x the results follow the shapes'
// formulas exactly, in their order of arithmetic. A NaN x gives NaN for both
// the degree and the derivative; x = -inf or +inf gives the shape's limit and
// a derivative of 0. NOMF (an input the rule does not test) and a tag outside
// the table give 0.0 for both: callers skip NOMF, and a Nomf's eval
// reports its use.
#ifndef TSK_MODEL_SHAPES_H
#define TSK_MODEL_SHAPES_H

#include <cmath>

#include "constants.h"

namespace shapes {

// A degree and its derivative at one point.
struct ValueSlope {
  double value;
  double slope;
};

namespace detail {

// exp((c - x)a). A slope of 0 makes the sigmoid the constant 1/2, also at an
// infinite x, where the product would be NaN.
inline double sig_exp(double x, double a, double c) {
  return a == 0.0 ? 1.0 : std::exp((c - x) * a);
}
inline double sigmoid_of(double e) { return 1.0 / (e + 1.0); }

inline double s_value(double x, double a, double b) {
  double m = (a + b) * 0.5;
  if (a < b) {
    if (x <= a) return 0.0;
    if (x <= m) {
      double v = (x - a) / (b - a);
      return 2 * v * v;
    }
    if (x >= b) return 1.0;
    double w = (b - x) / (b - a);
    return 1 - 2 * w * w;
  }
  return x >= m ? 1.0 : 0.0;
}

inline double s_slope(double x, double a, double b) {
  if (x <= a) return 0.0;
  if (x >= b) return 0.0;
  double m = (a + b) * 0.5;
  if (x <= m) return 4 * (x - a) / ((b - a) * (b - a));
  return 4 * (b - x) / ((b - a) * (b - a));
}

inline double z_value(double x, double a, double b) {
  double m = (a + b) * 0.5;
  if (a < b) {
    if (x <= a) return 1.0;
    if (x >= b) return 0.0;
    if (x <= m) {
      double v = (x - a) / (a - b);
      return 1 - 2 * v * v;
    }
    double w = (b - x) / (a - b);
    return 2 * w * w;
  }
  return x <= m ? 1.0 : 0.0;
}

inline double z_slope(double x, double a, double b) {
  if (x <= a) return 0.0;
  if (x >= b) return 0.0;
  double m = (a + b) * 0.5;
  if (x <= m) return -4 * (x - a) / ((a - b) * (a - b));
  return -4 * (b - x) / ((a - b) * (a - b));
}

inline double bell_value(double const* p, double x) {
  double u = (x - p[2]) / p[0];
  return 1 / (std::pow(std::fabs(u), 2 * p[1]) + 1);
}

// A Gaussian's degree exp(-u*u) from the scaled distance u = (x - c)/s.
inline double gauss_distance(double const* p, double x) { return (x - p[0]) / p[1]; }
inline double gauss_of(double u) { return std::exp(-u * u); }

inline double gauss_value(double const* p, double x) { return gauss_of(gauss_distance(p, x)); }

inline double gauss2_value(double const* p, double x) {
  double c1 = p[0], s1 = p[1], c2 = p[2], s2 = p[3];
  double f1 = 1.0, f2 = 1.0;
  if (x < c1) {
    double u1 = (x - c1) / s1;
    f1 = std::exp(-u1 * u1);
  }
  if (x > c2) {
    double u2 = (x - c2) / s2;
    f2 = std::exp(-u2 * u2);
  }
  return f2 * f1;
}

inline double trap_value(double const* p, double x) {
  double a = p[0], b = p[1], c = p[2], d = p[3];
  if (a < x && x < b) return (x - a) / (b - a);
  if (c < x && x < d) return (d - x) / (d - c);
  if (b <= x && x <= c) return 1.0;
  return 0.0;
}

// At a corner of the piecewise-linear shapes the derivative is the mean of
// the slopes on its two sides.
inline double trap_slope(double const* p, double x) {
  double a = p[0], b = p[1], c = p[2], d = p[3];
  if (a < x && x < b) return 1 / (b - a);
  if (c < x && x < d) return -1 / (d - c);
  if (x == a || x == b) return 0.5 / (b - a);
  if (x == c || x == d) return -0.5 / (d - c);
  return 0.0;
}

inline double trap2_value(double const* p, double x) {
  double a1 = p[0], b1 = p[1], c1 = p[2], d1 = p[3];
  double a2 = p[4], b2 = p[5], c2 = p[6], d2 = p[7];
  if (x <= a1) return 0.0;
  if (x >= d2) return 0.0;
  if (d1 <= x && x <= a2) return 0.0;
  if (a1 < x && x < b1) return (x - a1) / (b1 - a1 + EPSILON);
  if (c1 < x && x < d1) return (d1 - x) / (d1 - c1 + EPSILON);
  if (a2 < x && x < b2) return (x - a2) / (b2 - a2 + EPSILON);
  if (c2 < x && x < d2) return (d2 - x) / (d2 - c2 + EPSILON);
  return 1.0;
}

inline double trap2_slope(double const* p, double x) {
  double a1 = p[0], b1 = p[1], c1 = p[2], d1 = p[3];
  double a2 = p[4], b2 = p[5], c2 = p[6], d2 = p[7];
  if (a1 < x && x < b1) return 1 / (b1 - a1 + EPSILON);
  if (c1 < x && x < d1) return -1 / (d1 - c1 + EPSILON);
  if (a2 < x && x < b2) return 1 / (b2 - a2 + EPSILON);
  if (c2 < x && x < d2) return -1 / (d2 - c2 + EPSILON);
  if (x == a1 || x == b1) return 0.5 / (b1 - a1 + EPSILON);
  if (x == c1 || x == d1) return -0.5 / (d1 - c1 + EPSILON);
  if (x == a2 || x == b2) return 0.5 / (b2 - a2 + EPSILON);
  if (x == c2 || x == d2) return -0.5 / (d2 - c2 + EPSILON);
  return 0.0;
}

inline double tri_value(double const* p, double x) {
  double a = p[0], b = p[1], c = p[2];
  if (a < x && x <= b) return (x - a) / (b - a);
  if (b < x && x < c) return (c - x) / (c - b);
  return 0.0;
}

inline double tri_slope(double const* p, double x) {
  double a = p[0], b = p[1], c = p[2];
  if (a < x && x < b) return 1 / (b - a);
  if (b < x && x < c) return -1 / (c - b);
  if (x == a) return 0.5 / (b - a);
  if (x == b) return 0.5 * (1 / (b - a) - 1 / (c - b));
  if (x == c) return -0.5 / (c - b);
  return 0.0;
}

}  // namespace detail

// The degree of type t with parameters p at x.
inline double value(TYPE_MF t, double const* p, double x) {
  using namespace detail;
  if (std::isnan(x)) return t == NOMF ? 0.0 : x;
  switch (t) {
    case BELLMF:
      return bell_value(p, x);
    case CONSTMF:
      return p[0];
    case GAUSSMF:
      return gauss_value(p, x);
    case GAUSS2MF:
      return gauss2_value(p, x);
    case PIMF:
      return z_value(x, p[2], p[3]) * s_value(x, p[0], p[1]);
    case PSIGMF:
      return sigmoid_of(sig_exp(x, p[0], p[1])) * sigmoid_of(sig_exp(x, p[2], p[3]));
    case SMF:
      return s_value(x, p[0], p[1]);
    case SIGMF:
      return sigmoid_of(sig_exp(x, p[0], p[1]));
    case SIG2MF:
      return sigmoid_of(sig_exp(x, p[0], p[1])) - sigmoid_of(sig_exp(x, p[2], p[3]));
    case TRAPMF:
      return trap_value(p, x);
    case TRAP2MF:
      return trap2_value(p, x);
    case TRIMF:
      return tri_value(p, x);
    case ZMF:
      return z_value(x, p[0], p[1]);
    default:  // NOMF, or a tag outside the table
      return 0.0;
  }
}

// The degree and its derivative together, each bit for bit what value and
// derivative give; shapes whose derivative uses their degree compute it once.
inline ValueSlope value_and_derivative(TYPE_MF t, double const* p, double x) {
  using namespace detail;
  if (t == NOMF) return {0.0, 0.0};
  if (std::isnan(x)) return {x, x};
  if (std::isinf(x)) return {value(t, p, x), 0.0};
  switch (t) {
    case BELLMF: {
      double a = p[0], b = p[1];
      double u = (x - p[2]) / a;
      double mu = bell_value(p, x);
      double sgn = u > 0 ? 1.0 : (u < 0 ? -1.0 : 0.0);
      return {mu, -2 * b * mu * mu * std::pow(std::fabs(u), 2 * b - 1) * sgn / a};
    }
    case CONSTMF:
      return {p[0], 0.0};
    case GAUSSMF: {
      double c = p[0], s = p[1];
      double mu = gauss_value(p, x);
      return {mu, -2 * mu * (x - c) / (s * s)};
    }
    case GAUSS2MF: {
      double c1 = p[0], s1 = p[1], c2 = p[2], s2 = p[3];
      double mu = gauss2_value(p, x);
      double g1 = x < c1 ? 2 * (c1 - x) / (s1 * s1) : 0.0;
      double g2 = x > c2 ? 2 * (c2 - x) / (s2 * s2) : 0.0;
      return {mu, mu * (g1 + g2)};
    }
    case PIMF: {
      double a = p[0], b = p[1], c = p[2], d = p[3];
      double z = z_value(x, c, d), s = s_value(x, a, b);
      return {z * s, z * s_slope(x, a, b) + z_slope(x, c, d) * s};
    }
    case PSIGMF: {
      double a1 = p[0], a2 = p[2];
      double e1 = sig_exp(x, a1, p[1]), e2 = sig_exp(x, a2, p[3]);
      double s1 = sigmoid_of(e1), s2 = sigmoid_of(e2);
      return {s1 * s2, s2 * (a1 * e1 * s1 * s1) + s1 * (a2 * e2 * s2 * s2)};
    }
    case SMF:
      return {s_value(x, p[0], p[1]), s_slope(x, p[0], p[1])};
    case SIGMF: {
      double e = sig_exp(x, p[0], p[1]);
      double mu = sigmoid_of(e);
      return {mu, e * (p[0] * mu * mu)};
    }
    case SIG2MF: {
      double a1 = p[0], a2 = p[2];
      double e1 = sig_exp(x, a1, p[1]), e2 = sig_exp(x, a2, p[3]);
      double s1 = sigmoid_of(e1), s2 = sigmoid_of(e2);
      return {s1 - s2, a1 * e1 * s1 * s1 - a2 * e2 * s2 * s2};
    }
    case TRAPMF:
      return {trap_value(p, x), trap_slope(p, x)};
    case TRAP2MF:
      return {trap2_value(p, x), trap2_slope(p, x)};
    case TRIMF:
      return {tri_value(p, x), tri_slope(p, x)};
    case ZMF:
      return {z_value(x, p[0], p[1]), z_slope(x, p[0], p[1])};
    default:
      return {0.0, 0.0};
  }
}

// The derivative of the degree with respect to x.
inline double derivative(TYPE_MF t, double const* p, double x) {
  return value_and_derivative(t, p, x).slope;
}

}  // namespace shapes

#endif
