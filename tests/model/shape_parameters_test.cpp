#include "model/shape_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/shapes.h"

namespace {

struct Shape {
  TYPE_MF type;
  std::vector<double> params;
};

// Shapes of every type, some of them in more than one form (a bell of a low
// exponent, falling sigmoids, a sigmoid of slope 0).
const std::vector<Shape> kShapes = {
    {BELLMF, {0.25, 2.5, 0.5}},
    {BELLMF, {-0.3, 0.4, 0.2}},
    {CONSTMF, {0.7}},
    {GAUSSMF, {0.5, 0.3}},
    {GAUSSMF, {0.1, -0.2}},
    {GAUSS2MF, {0.45, 0.25, 0.55, 0.15}},
    {GAUSS2MF, {0.6, 0.2, 0.3, 0.1}},
    {PIMF, {0.05, 0.45, 0.55, 0.95}},
    {PIMF, {0.1, 0.6, 0.4, 0.9}},
    {PSIGMF, {11.0, 0.25, -11.0, 0.75}},
    {SMF, {0.05, 0.45}},
    {SIGMF, {14.0, 0.25}},
    {SIGMF, {-6.0, 0.5}},
    {SIGMF, {0.0, 0.5}},
    {SIG2MF, {11.0, 0.25, 11.0, 0.75}},
    {TRAPMF, {0.05, 0.45, 0.55, 0.95}},
    {TRAPMF, {0.1, 0.3, 0.3, 0.8}},
    {TRAP2MF, {0.0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}},
    {TRIMF, {0.0, 0.5, 1.0}},
    {TRIMF, {0.2, 0.3, 0.9}},
    {ZMF, {0.55, 0.95}},
};

// A sweep over the shape's support and beyond, and each of its parameters,
// where the piecewise shapes have their corners.
std::vector<double> points_for(const Shape& shape) {
  std::vector<double> points;
  for (int k = 0; k <= 40; ++k) points.push_back(-0.5 + 0.05 * k + 0.0123);
  for (double p : shape.params) points.push_back(p);
  for (size_t i = 0; i + 1 < shape.params.size(); ++i)
    points.push_back(0.5 * (shape.params[i] + shape.params[i + 1]));
  return points;
}

double central_difference(const Shape& shape, int i, double x, double h) {
  std::vector<double> up = shape.params, down = shape.params;
  up[i] += h;
  down[i] -= h;
  return (shapes::value(shape.type, up.data(), x) - shapes::value(shape.type, down.data(), x)) /
         (2 * h);
}

TEST(ParameterDerivatives, AgreeWithCentralDifferencesOnEveryShapeAtEveryPoint) {
  int checked = 0;
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(MF_NAMES[shape.type]);
    int const count = MF_PARAM_NUMBER[shape.type];
    ASSERT_EQ(static_cast<int>(shape.params.size()), count);
    for (double x : points_for(shape)) {
      SCOPED_TRACE("x = " + std::to_string(x));
      double d[8];
      shapes::parameter_derivatives(shape.type, shape.params.data(), x, d);
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        double const h = 1e-7;
        double const expected = central_difference(shape, i, x, h);
        // A step of half the size must agree too, or the difference straddles
        // a change of piece that the derivative cannot see.
        double const finer = central_difference(shape, i, x, h / 2);
        if (std::fabs(expected - finer) > 1e-4 * (1 + std::fabs(expected))) continue;
        EXPECT_NEAR(d[i], expected, 1e-5 * (1 + std::fabs(expected)));
        ++checked;
      }
    }
  }
  // Nearly every pair is checked; the skipped ones are the few where a
  // parameter sits on another's corner.
  EXPECT_GT(checked, 1500);
}

TEST(ParameterDerivatives, TakeTheMeanOfTheTwoSidesAtCorners) {
  // The shape's parameters and the expected derivatives in fixed arrays
  // (unused entries 0): GCC 12 warns falsely of vectors in nested aggregates
  // in an optimised build.
  struct Case {
    TYPE_MF type;
    double params[4];
    double x;
    double expected[4];
  };
  const Case cases[] = {
      // Foot a of a triangle: the rising side has d/da = -1/(b - a), outside 0.
      {TRIMF, {0.0, 0.5, 1.0}, 0.0, {-1.0, 0.0, 0.0}},
      // Its peak: d/db is -1/(b - a) on the left and 1/(c - b) on the right.
      {TRIMF, {0.0, 0.25, 1.0}, 0.25, {0.0, 0.5 * (1 / 0.75 - 4), 0.0}},
      // A trapezoid's shoulder b: -1/(b - a) below it, 0 on the plateau.
      {TRAPMF, {0.0, 0.5, 0.6, 1.0}, 0.5, {0.0, -1.0, 0.0, 0.0}},
      // A bell's centre: d/dc and d/db are 0.
      {BELLMF, {0.3, 0.25, 0.2}, 0.2, {0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MF_NAMES[c.type]);
    double d[8];
    shapes::parameter_derivatives(c.type, c.params, c.x, d);
    for (int i = 0; i < MF_PARAM_NUMBER[c.type]; ++i) EXPECT_NEAR(d[i], c.expected[i], 1e-12) << i;
  }
}

TEST(ParameterDerivatives, NanGivesNanAndInfinityGivesZeroExceptForTheConstant) {
  double const inf = std::numeric_limits<double>::infinity();
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(MF_NAMES[shape.type]);
    int const count = MF_PARAM_NUMBER[shape.type];
    double d[8];
    shapes::parameter_derivatives(shape.type, shape.params.data(),
                                  std::numeric_limits<double>::quiet_NaN(), d);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(std::isnan(d[i])) << i;
    for (double x : {-inf, inf}) {
      shapes::parameter_derivatives(shape.type, shape.params.data(), x, d);
      for (int i = 0; i < count; ++i) EXPECT_EQ(d[i], shape.type == CONSTMF ? 1.0 : 0.0) << i;
    }
  }
  // Far out but finite, where the bell's power overflows: no NaN.
  const double bell[] = {0.25, 2.5, 0.5};
  double d[3];
  shapes::parameter_derivatives(BELLMF, bell, 1e300, d);
  for (double v : d) EXPECT_EQ(v, 0.0);
}

TEST(ParameterDerivatives, WriteNothingForNomfOrATagOutsideTheTable) {
  double d[2] = {5.0, 5.0};
  shapes::parameter_derivatives(NOMF, nullptr, 0.5, d);
  shapes::parameter_derivatives(static_cast<TYPE_MF>(MF_TYPE_COUNT), nullptr, 0.5, d);
  shapes::parameter_derivatives(static_cast<TYPE_MF>(-1), nullptr, 0.5, d);
  EXPECT_EQ(d[0], 5.0);
  EXPECT_EQ(d[1], 5.0);
}

}  // namespace
