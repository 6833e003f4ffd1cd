// The derivative of each shape's degree with respect to each of its
// parameters, beside model/shapes.h, which computes the degrees and their
// slopes in x. Fitting a model's antecedents needs them.
//
// parameter_derivatives(t, p, x, d) writes MF_PARAM_NUMBER[t] values to d, in
// the order of the shape's parameters. A NaN x gives NaN for every one; x =
// -inf or +inf gives 0 (the shapes' limits there do not move with their
// parameters), except CONSTMF, whose degree is its parameter (1). NOMF and a
// tag outside the table write nothing.
//
// Where the degree has a corner at x (the feet, shoulders and peaks of the
// piecewise-linear shapes), the derivative is the mean of the derivatives on
// the two sides of x, as the slopes in x are; a central difference with a
// small step gives the same. The spline shapes (SMF, ZMF, PIMF) have
// continuous derivatives at their joints and take that value. Where a shape
// degenerates to a step (SMF or ZMF with a >= b, a trapezoid's side of width
// 0), the derivatives of its parameters are 0. A bell's derivative with
// respect to its centre is 0 at the centre, the mean of its two sides (which
// are infinite for an exponent below 1/2), and with respect to its exponent
// 0 there, the limit for a positive exponent.
#ifndef TSK_MODEL_SHAPE_PARAMETERS_H
#define TSK_MODEL_SHAPE_PARAMETERS_H

#include <cmath>
#include <limits>

#include "constants.h"
#include "shapes.h"

namespace shapes {

namespace parameter_detail {

// The derivatives of the spline rise S(x; a, b) with respect to a and b.
inline void s_rise(double x, double a, double b, double& da, double& db) {
  da = db = 0.0;
  if (!(a < b) || x <= a || x >= b) return;
  double const width = b - a;
  if (x <= (a + b) * 0.5) {
    double const v = (x - a) / width;
    da = 4 * v * (x - b) / (width * width);
    db = -4 * v * v / width;
  } else {
    double const w = (b - x) / width;
    da = -4 * w * w / width;
    db = -4 * w * (x - a) / (width * width);
  }
}

// sigmoid(x; a, c) = 1/(exp((c - x)a) + 1) and its derivatives in a and c.
inline double sigmoid(double x, double a, double c, double& da, double& dc) {
  double const e = a == 0.0 ? 1.0 : std::exp((c - x) * a);
  double const s = 1.0 / (e + 1.0);
  double const r = std::isinf(e) ? 0.0 : s * s * e;  // -ds/d((c - x)a)
  da = -r * (c - x);
  dc = -r * a;
  return s;
}

// The derivatives of a rising side (x - a)/(b - a + guard) in a and b, and of
// a falling side (d - x)/(d - c + guard) in c and d.
inline void rising(double x, double a, double b, double guard, double& da, double& db) {
  double const width = b - a + guard;
  da = (x - b - guard) / (width * width);
  db = -(x - a) / (width * width);
}
inline void falling(double x, double c, double d, double guard, double& dc, double& dd) {
  double const width = d - c + guard;
  dc = (d - x) / (width * width);
  dd = (x - c + guard) / (width * width);
}

// The piecewise-linear shapes: the derivatives of the piece that holds the
// points just beside x on the side `side` (-1 or +1), evaluated at x.
inline void tri_piece(const double* p, double x, double side, double* d) {
  double const a = p[0], b = p[1], c = p[2];
  double const at = std::nextafter(x, side * std::numeric_limits<double>::infinity());
  d[0] = d[1] = d[2] = 0.0;
  if (a < at && at < b) rising(x, a, b, 0.0, d[0], d[1]);
  if (b < at && at < c) falling(x, b, c, 0.0, d[1], d[2]);
}

inline void trap_piece(const double* p, double x, double side, double* d) {
  double const a = p[0], b = p[1], c = p[2], e = p[3];
  double const at = std::nextafter(x, side * std::numeric_limits<double>::infinity());
  d[0] = d[1] = d[2] = d[3] = 0.0;
  if (a < at && at < b) {
    rising(x, a, b, 0.0, d[0], d[1]);
  } else if (c < at && at < e) {
    falling(x, c, e, 0.0, d[2], d[3]);
  }
}

inline void trap2_piece(const double* p, double x, double side, double* d) {
  double const at = std::nextafter(x, side * std::numeric_limits<double>::infinity());
  for (int i = 0; i < 8; ++i) d[i] = 0.0;
  if (at <= p[0] || at >= p[7] || (p[3] <= at && at <= p[4])) return;
  if (p[0] < at && at < p[1]) {
    rising(x, p[0], p[1], EPSILON, d[0], d[1]);
  } else if (p[2] < at && at < p[3]) {
    falling(x, p[2], p[3], EPSILON, d[2], d[3]);
  } else if (p[4] < at && at < p[5]) {
    rising(x, p[4], p[5], EPSILON, d[4], d[5]);
  } else if (p[6] < at && at < p[7]) {
    falling(x, p[6], p[7], EPSILON, d[6], d[7]);
  }
}

// The mean of the pieces' derivatives on the two sides of x: at a corner
// they differ, elsewhere both sides are the one piece that holds x.
template <typename Piece>
inline void two_sided(Piece piece, const double* p, double x, int count, double* d) {
  double left[8], right[8];
  piece(p, x, -1.0, left);
  piece(p, x, 1.0, right);
  for (int i = 0; i < count; ++i) d[i] = left[i] == right[i] ? left[i] : 0.5 * (left[i] + right[i]);
}

}  // namespace parameter_detail

inline void parameter_derivatives(TYPE_MF t, const double* p, double x, double* d) {
  using namespace parameter_detail;
  if (t <= NOMF || t >= MF_TYPE_COUNT) return;
  int const count = MF_PARAM_NUMBER[t];
  if (std::isnan(x) || std::isinf(x)) {
    for (int i = 0; i < count; ++i) d[i] = std::isnan(x) ? x : 0.0;
    if (t == CONSTMF && !std::isnan(x)) d[0] = 1.0;
    return;
  }
  switch (t) {
    case BELLMF: {
      double const a = p[0], b = p[1];
      double const u = (x - p[2]) / a;
      double const q = std::pow(std::fabs(u), 2 * b);
      double const mu = 1 / (q + 1);
      // mu^2 q, the common factor; 0 where q overflows and mu is 0.
      double const r = std::isinf(q) ? 0.0 : mu * mu * q;
      d[0] = 2 * b * r / a;
      d[1] = u == 0.0 ? 0.0 : -2 * r * std::log(std::fabs(u));
      d[2] = u == 0.0 ? 0.0 : 2 * b * r / (u * a);
      return;
    }
    case CONSTMF:
      d[0] = 1.0;
      return;
    case GAUSSMF: {
      double const s = p[1];
      double const u = (x - p[0]) / s;
      double const mu = std::exp(-u * u);
      d[0] = 2 * mu * u / s;
      d[1] = 2 * mu * u * u / s;
      return;
    }
    case GAUSS2MF: {
      double const c1 = p[0], s1 = p[1], c2 = p[2], s2 = p[3];
      double f1 = 1.0, f2 = 1.0, u1 = 0.0, u2 = 0.0;
      if (x < c1) {
        u1 = (x - c1) / s1;
        f1 = std::exp(-u1 * u1);
      }
      if (x > c2) {
        u2 = (x - c2) / s2;
        f2 = std::exp(-u2 * u2);
      }
      double const mu = f1 * f2;
      d[0] = 2 * mu * u1 / s1;
      d[1] = 2 * mu * u1 * u1 / s1;
      d[2] = 2 * mu * u2 / s2;
      d[3] = 2 * mu * u2 * u2 / s2;
      return;
    }
    case PIMF: {
      double const a = p[0], b = p[1], c = p[2], e = p[3];
      double const rise = shapes::detail::s_value(x, a, b);
      double const fall = shapes::detail::z_value(x, c, e);
      double da, db, dc, de;
      s_rise(x, a, b, da, db);
      s_rise(x, c, e, dc, de);  // the fall is 1 - S(x; c, d)
      d[0] = fall * da;
      d[1] = fall * db;
      d[2] = -rise * dc;
      d[3] = -rise * de;
      return;
    }
    case PSIGMF: {
      double da1, dc1, da2, dc2;
      double const s1 = sigmoid(x, p[0], p[1], da1, dc1);
      double const s2 = sigmoid(x, p[2], p[3], da2, dc2);
      d[0] = da1 * s2;
      d[1] = dc1 * s2;
      d[2] = s1 * da2;
      d[3] = s1 * dc2;
      return;
    }
    case SMF:
      s_rise(x, p[0], p[1], d[0], d[1]);
      return;
    case SIGMF:
      sigmoid(x, p[0], p[1], d[0], d[1]);
      return;
    case SIG2MF: {
      double da2, dc2;
      sigmoid(x, p[0], p[1], d[0], d[1]);
      sigmoid(x, p[2], p[3], da2, dc2);
      d[2] = -da2;
      d[3] = -dc2;
      return;
    }
    case TRAPMF:
      two_sided(trap_piece, p, x, 4, d);
      return;
    case TRAP2MF:
      two_sided(trap2_piece, p, x, 8, d);
      return;
    case TRIMF:
      two_sided(tri_piece, p, x, 3, d);
      return;
    case ZMF:
      // Z(x; a, b) is 1 - S(x; a, b) wherever a < b.
      s_rise(x, p[0], p[1], d[0], d[1]);
      d[0] = -d[0];
      d[1] = -d[1];
      return;
    default:
      return;
  }
}

}  // namespace shapes

#endif
