/*
 * Checks the membership functions from creation to evaluation: the factory and its defaults,
 * access to parameters, copying and retyping, the values and slopes of the shapes, and the test()
 * methods that accept, adjust or refuse parameters. Most tests obtain an object from createMF, set
 * it with edit and compare what read, eval or evalder gives. The type tag, not the class of the
 * object, decides which shape is computed, and several tests pin that down. Printed messages are
 * trapped between begin_capture and end_capture, so silence can be checked as well.
 */
#include "model/membership.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "mex_host.h"
#include "model/rule.h"
#include "model/shapes.h"

namespace {

// Starts from the defaults of the type and overwrites them in order. A shorter list leaves the
// remaining defaults in place; a longer one fails the check, since edit returns 0 past the last
// parameter.
std::unique_ptr<Membership> make(TYPE_MF t, std::vector<double> const& params) {
  std::unique_ptr<Membership> mf(createMF(t));
  for (size_t k = 0; k < params.size(); ++k) EXPECT_EQ(mf->edit(static_cast<int>(k), params[k]), 1);
  return mf;
}

// Stays within n_param, because read prints a message for an index outside it. A function without
// parameters gives an empty list.
std::vector<double> params_of(Membership const& mf) {
  std::vector<double> values;
  for (int k = 0; k < mf.n_param(); ++k) values.push_back(mf.read(k));
  return values;
}

TEST(CreateMF, GivesEveryTypeItsClassCountAndDefaults) {
  struct Case {
    TYPE_MF type;
    std::vector<double> defaults;
  };
  const std::vector<Case> cases = {
      {NOMF, {}},
      {BELLMF, {0.25, 2.5, 0.5}},
      {CONSTMF, {1.0}},
      {GAUSSMF, {0.5, 0.3}},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}},
      {PIMF, {0.05, 0.45, 0.55, 0.95}},
      {PSIGMF, {11.0, 0.25, -11.0, 0.75}},
      {SMF, {0.05, 0.45}},
      {SIGMF, {14.0, 0.25}},
      {SIG2MF, {11.0, 0.25, 11.0, 0.75}},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}},
      {TRAP2MF, {0.0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}},
      {TRIMF, {0.0, 0.5, 1.0}},
      {ZMF, {0.55, 0.95}},
  };
  // Ties the table to the enumeration: a type added without a row here fails at once.
  ASSERT_EQ(cases.size(), static_cast<size_t>(MF_TYPE_COUNT));
  for (Case const& c : cases) {
    SCOPED_TRACE(MF_NAMES[c.type]);
    // Created directly and not through make, so the values compared are the factory's own.
    std::unique_ptr<Membership> mf(createMF(c.type));
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(mf->type(), c.type);
    EXPECT_EQ(mf->n_param(), MF_PARAM_NUMBER[c.type]);
    EXPECT_EQ(params_of(*mf), c.defaults);
  }
}

TEST(CreateMF, RefusesTypesOutsideTheTable) {
  mexhost::begin_capture();
  // The table has 14 types, 0 to 13, so 14 is the first value past its end and -1 the last one
  // before it. Both give null without a message, which leaves the reporting to the caller.
  EXPECT_EQ(createMF(static_cast<TYPE_MF>(14)), nullptr);
  EXPECT_EQ(createMF(static_cast<TYPE_MF>(-1)), nullptr);
  EXPECT_EQ(mexhost::end_capture(), "");
}

TEST(Membership, EditAndReadCheckTheIndex) {
  std::unique_ptr<Membership> mf(createMF(GAUSSMF));
  mexhost::begin_capture();
  // A Gaussian has two parameters, so 2 is the first bad index. edit signals this only by its
  // result of 0 and leaves the stored values as they were.
  EXPECT_EQ(mf->edit(2, 1.0), 0);
  EXPECT_EQ(mf->edit(-1, 1.0), 0);
  EXPECT_EQ(mexhost::end_capture(), "");
  EXPECT_EQ(params_of(*mf), (std::vector<double>{0.5, 0.3}));
  // edit checks the index but not the value: a negative width is stored as it is and is left for
  // test() to deal with.
  EXPECT_EQ(mf->edit(1, -3.0), 1);
  EXPECT_EQ(mf->read(1), -3.0);

  mexhost::begin_capture();
  // 0.0 is also a legitimate parameter value, so only the printed message tells a bad read from a
  // good one.
  EXPECT_EQ(mf->read(2), 0.0);
  EXPECT_EQ(mf->read(-1), 0.0);
  EXPECT_EQ(mexhost::end_capture(), "Array limit exceded.\nArray limit exceded.\n");

  std::unique_ptr<Membership> nomf(createMF(NOMF));
  mexhost::begin_capture();
  // NOMF has no parameters, so even index 0 is out of range.
  EXPECT_EQ(nomf->read(0), 0.0);
  EXPECT_EQ(mexhost::end_capture(), "Array limit exceded.\n");
}

// A zero width and a foot above the peak are what Gaussmf::test and Trimf::test act on when called
// on the concrete class, as the ShapeTest cases show. Through a base pointer those checks do not
// run, so a result of 1 here says nothing about the parameters.
TEST(Membership, TestThroughABasePointerAlwaysAcceptsAndChangesNothing) {
  std::unique_ptr<Membership> gauss = make(GAUSSMF, {0.5, 0.0});
  std::unique_ptr<Membership> tri = make(TRIMF, {3.0, 2.0, 4.0});
  EXPECT_EQ(gauss->test(), 1);
  EXPECT_EQ(tri->test(), 1);
  EXPECT_EQ(params_of(*gauss), (std::vector<double>{0.5, 0.0}));
  EXPECT_EQ(params_of(*tri), (std::vector<double>{3.0, 2.0, 4.0}));
}

TEST(Membership, AssignmentCopiesIndependentlyAndIgnoresSelf) {
  Trimf source(1, 2, 3);
  Trimf target(0, 0.5, 1);
  // The later edit of target must not reach source, so the assignment has to copy the values and
  // not share their storage.
  target = source;
  EXPECT_EQ(params_of(target), (std::vector<double>{1, 2, 3}));
  target.edit(0, 9);
  EXPECT_EQ(source.read(0), 1);

  // Both names refer to one object. An assignment that released its own parameters before copying
  // would lose them here.
  Membership& self = target;
  self = target;
  EXPECT_EQ(params_of(target), (std::vector<double>{9, 2, 3}));

  // The copy constructor must give the same independence as assignment and keep the type tag.
  Trimf copy(source);
  copy.edit(1, 7);
  EXPECT_EQ(source.read(1), 2);
  EXPECT_EQ(copy.type(), TRIMF);
}

TEST(Membership, RetypingResetsTheParametersToZero) {
  Gaussmf mf(0.5, 0.3);
  // Setting the type it already has succeeds and leaves the parameters alone; only a real change
  // clears them.
  EXPECT_EQ(mf.type(GAUSSMF), 1);
  EXPECT_EQ(params_of(mf), (std::vector<double>{0.5, 0.3}));
  // A refused type returns 0 and leaves the old tag in force.
  EXPECT_EQ(mf.type(static_cast<TYPE_MF>(14)), 0);
  EXPECT_EQ(mf.type(), GAUSSMF);
  EXPECT_EQ(mf.type(TRIMF), 1);
  EXPECT_EQ(mf.type(), TRIMF);
  // The count changes with the type, from two to three here, and the old values are not carried
  // over. Callers therefore have to set all parameters after a change of type.
  EXPECT_EQ(params_of(mf), (std::vector<double>{0, 0, 0}));
}

// A function's shape is that of its type tag, however the tag was set, so
// that a slot, a copy made of its tag and a fresh object agree.
TEST(Membership, ComputesTheShapeOfItsTypeTag) {
  Rule rule(1);
  // The slot first holds a Gaussian and is then overwritten with a triangle, so its object may
  // have been made for a different shape from the one it must now compute.
  ASSERT_EQ(rule.change_function(GAUSSMF, 0), 1);
  ASSERT_EQ(rule.write_function(Trimf(0, 0.5, 1), 0), 1);
  Rule copy(rule);
  // On the rising side the value is 0.25 / 0.5 = 0.5 and the slope 1 / 0.5 = 2. A Gaussian left
  // behind in the slot would give other numbers.
  EXPECT_EQ(rule.read_function(0)->eval(0.25), 0.5);
  EXPECT_EQ(copy.read_function(0)->eval(0.25), 0.5);
  EXPECT_EQ(rule.read_function(0)->evalder(0.25), 2.0);

  Gaussmf retyped(0.5, 0.3);
  // The three edits that follow are required, because retyping sets the new parameters to 0.
  ASSERT_EQ(retyped.type(TRIMF), 1);
  retyped.edit(0, 0.0);
  retyped.edit(1, 0.5);
  retyped.edit(2, 1.0);
  // On the falling side, (1 - 0.75) / 0.5 = 0.5 with slope -1 / 0.5 = -2.
  EXPECT_EQ(retyped.eval(0.75), 0.5);
  EXPECT_EQ(retyped.evalder(0.75), -2.0);

  Membership held;  // what callers of Rule::read_function(Membership&, int) pass
  // Assigning to a base object keeps only the tag and the parameters, and those are enough to
  // compute the sigmoid.
  held = Sigmf(14, 0.25);
  // At its centre a sigmoid is 1 / (1 + 1) = 0.5 and its slope is 14 * 0.5 * 0.5 = 3.5.
  EXPECT_EQ(held.eval(0.25), 0.5);
  EXPECT_EQ(held.evalder(0.25), 3.5);
}

TEST(Nomf, DerivativeIsZeroWithoutAMessage) {
  std::unique_ptr<Membership> mf(createMF(NOMF));
  mexhost::begin_capture();
  // Only the value of a Nomf raises an error; its derivative quietly gives 0.
  EXPECT_EQ(mf->evalder(0.3), 0.0);
  EXPECT_EQ(mexhost::end_capture(), "");
}

// Has the signature of a MEX entry point so that mexhost::call can run it. The print after eval
// would show up in the captured text if eval came back.
void evaluate_nomf(int, mxArray*[], int, const mxArray*[]) {
  std::unique_ptr<Membership> mf(createMF(NOMF));
  mf->eval(0.5);
  mexPrintf("not reached\n");
}

// Only a Nomf reports its evaluation; it ends the call.
TEST(Nomf, EvaluationEndsTheCallWithItsMessage) {
  mexhost::begin_capture();
  // The error of eval is caught at this boundary and turned into a nonzero status, which is why
  // the evaluation must happen inside such a call.
  int status = mexhost::call(evaluate_nomf, 0, nullptr, 0, nullptr);
  std::string printed = mexhost::end_capture();
  EXPECT_NE(status, 0);
  EXPECT_EQ(printed, std::string("Error using mexFunction\n") + E_NomfUse + "\n");
}

// The base object, and any other object tagged NOMF, has no shape: its degree
// and derivative are 0.0, without a message, also outside any MEX call,
// where an error would end the process. A Nomf retagged computes its new shape.
TEST(Membership, TaggedNomfGivesZeroAndOnlyANomfReports) {
  mexhost::begin_capture();
  const Membership base;
  EXPECT_EQ(base.eval(0.5), 0.0);
  EXPECT_EQ(base.evalder(0.5), 0.0);
  Gaussmf retyped(0.5, 0.3);
  // The class is still Gaussmf, but the tag alone counts: with NOMF there is no shape and no
  // error.
  retyped.type(NOMF);
  EXPECT_EQ(retyped.eval(0.5), 0.0);
  EXPECT_EQ(retyped.evalder(0.5), 0.0);
  Membership held;
  // The tag is copied but not the class, so the result behaves as a base object and does not raise
  // the error of a Nomf.
  held = Nomf();
  EXPECT_EQ(held.eval(0.5), 0.0);
  Nomf retagged;
  // The reverse direction: the object is still a Nomf by class, yet with another tag it computes a
  // value instead of ending the call.
  retagged.type(CONSTMF);
  retagged.edit(0, 0.25);
  EXPECT_EQ(retagged.eval(3.0), 0.25);
  EXPECT_EQ(mexhost::end_capture(), "");
}

// |actual - expected| <= tolerance, where a NaN expects a NaN.
void expect_close(double actual, double expected, double tolerance) {
  // NaN is tested first because any comparison with it is false; the tolerance is ignored in that
  // case.
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << actual;
  } else if (tolerance == 0) {
    // A tolerance of 0 asks for exact equality, used where the result should carry no rounding
    // error.
    EXPECT_EQ(actual, expected);
  } else {
    EXPECT_NEAR(actual, expected, tolerance);
  }
}

// {type, params, x, eval, evalder}: the shapes at their characteristic points.
struct ShapeCase {
  TYPE_MF type;
  std::vector<double> params;
  double x;
  double value;
  double derivative;
  double tolerance;
};

TEST(Shapes, TakeTheirDocumentedValues) {
  // One width away from the centre a Gaussian is exp(-1), since the exponent is the squared ratio
  // without a factor of one half. For a width of 0.3 the slope there is -2 * exp(-1) * 0.3 / 0.09.
  const double e1 = std::exp(-1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Formulas applied blindly at infinity can give 0 * inf, which is NaN. A sigmoid with slope
  // parameter 0, for example, must still give 0.5 there.
  const double inf = std::numeric_limits<double>::infinity();
  // At a corner of a piecewise linear shape the derivative is the mean of the slopes on both
  // sides. For the triangle 0, 0.5, 1 these are 0, 2, -2 and 0, so the corners give 1, 0 and -1.
  // For the trapezoid the edge slope is 1 / 0.4 = 2.5, hence 1.25 at its corners. When both
  // parameters of an SMF or ZMF coincide, the shape is a step that already has the value 1 at the
  // step itself.
  const std::vector<ShapeCase> cases = {
      {TRIMF, {0, 0.5, 1}, 0.25, 0.5, 2.0, 0},
      {TRIMF, {0, 0.5, 1}, 0.75, 0.5, -2.0, 0},
      {TRIMF, {0, 0.5, 1}, 0.0, 0.0, 1.0, 0},
      {TRIMF, {0, 0.5, 1}, 0.5, 1.0, 0.0, 0},
      {TRIMF, {0, 0.5, 1}, 1.0, 0.0, -1.0, 0},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, 0.45, 1.0, 1.25, 1e-12},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, 0.5, 1.0, 0.0, 0},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, 0.55, 1.0, -1.25, 1e-12},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, 0.05, 0.0, 1.25, 1e-12},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, 0.95, 0.0, -1.25, 1e-12},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, 0.75, 0.5, -2.5, 1e-12},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, 0.5, 0.0, 0.0, 0},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, 0.4, 0.0, -5.0, 1e-12},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, 0.25, 1.0, 0.0, 0},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, 0.85, 1.0, 0.0, 0},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, 0.1, 0.5, 5.0, 1e-12},
      {GAUSSMF, {0.5, 0.3}, 0.5, 1.0, 0.0, 0},
      {GAUSSMF, {0.5, 0.3}, 0.8, e1, -2 * e1 * 0.3 / 0.09, 1e-12},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, 0.45, 1.0, 0.0, 0},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, 0.5, 1.0, 0.0, 0},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, 0.55, 1.0, 0.0, 0},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, 0.2, e1, e1 * 2 * 0.25 / 0.0625, 1e-12},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, 0.8, e1, -e1 * 2 * 0.25 / 0.0625, 1e-12},
      {BELLMF, {0.25, 2.5, 0.5}, 0.75, 0.5, -5.0, 1e-12},
      {BELLMF, {0.25, 2.5, 0.5}, 0.5, 1.0, 0.0, 0},
      {SMF, {0.05, 0.45}, 0.25, 0.5, 5.0, 1e-12},
      {SMF, {0.05, 0.45}, 0.05, 0.0, 0.0, 0},
      {SMF, {0.05, 0.45}, 0.45, 1.0, 0.0, 0},
      {ZMF, {0.55, 0.95}, 0.75, 0.5, -5.0, 1e-12},
      {ZMF, {0.55, 0.95}, 0.55, 1.0, 0.0, 0},
      {ZMF, {0.55, 0.95}, 0.95, 0.0, 0.0, 0},
      {SMF, {0.5, 0.5}, 0.5, 1.0, 0.0, 0},
      {SMF, {0.5, 0.5}, 0.49, 0.0, 0.0, 0},
      {ZMF, {0.5, 0.5}, 0.5, 1.0, 0.0, 0},
      {ZMF, {0.5, 0.5}, 0.51, 0.0, 0.0, 0},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, 0.5, 1.0, 0.0, 0},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, 0.25, 0.5, 5.0, 1e-12},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, 0.75, 0.5, -5.0, 1e-12},
      {SIGMF, {14, 0.25}, 0.25, 0.5, 3.5, 1e-12},
      {SIG2MF, {11, 0.25, 11, 0.75}, 0.5, 0.8798266996519848, 0.0, 1e-12},
      {PSIGMF, {11, 0.25, -11, 0.75}, 0.5, 0.8834371051811184, 0.0, 1e-12},
      {CONSTMF, {1.0}, -7.0, 1.0, 0.0, 0},
      {CONSTMF, {0.25}, 1e9, 0.25, 0.0, 0},
      // A missing measurement fires nothing: NaN in, NaN out, for every shape.
      {BELLMF, {0.25, 2.5, 0.5}, nan, nan, nan, 0},
      {CONSTMF, {1.0}, nan, nan, nan, 0},
      {GAUSSMF, {0.5, 0.3}, nan, nan, nan, 0},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, nan, nan, nan, 0},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, nan, nan, nan, 0},
      {PSIGMF, {11, 0.25, -11, 0.75}, nan, nan, nan, 0},
      {SMF, {0.05, 0.45}, nan, nan, nan, 0},
      {SMF, {0.5, 0.5}, nan, nan, nan, 0},
      {SIGMF, {14, 0.25}, nan, nan, nan, 0},
      {SIG2MF, {11, 0.25, 11, 0.75}, nan, nan, nan, 0},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, nan, nan, nan, 0},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, nan, nan, nan, 0},
      {TRIMF, {0, 0.5, 1}, nan, nan, nan, 0},
      {ZMF, {0.55, 0.95}, nan, nan, nan, 0},
      {ZMF, {0.5, 0.5}, nan, nan, nan, 0},
      // At the infinities: the shape's limit, and a derivative of 0.
      {BELLMF, {0.25, 2.5, 0.5}, -inf, 0.0, 0.0, 0},
      {BELLMF, {0.25, 2.5, 0.5}, inf, 0.0, 0.0, 0},
      {BELLMF, {0.25, -1.0, 0.5}, inf, 1.0, 0.0, 0},
      {BELLMF, {0.25, 0.0, 0.5}, -inf, 0.5, 0.0, 0},
      {CONSTMF, {0.25}, -inf, 0.25, 0.0, 0},
      {CONSTMF, {0.25}, inf, 0.25, 0.0, 0},
      {GAUSSMF, {0.5, 0.3}, -inf, 0.0, 0.0, 0},
      {GAUSSMF, {0.5, -0.3}, inf, 0.0, 0.0, 0},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, -inf, 0.0, 0.0, 0},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, inf, 0.0, 0.0, 0},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, -inf, 0.0, 0.0, 0},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, inf, 0.0, 0.0, 0},
      {PSIGMF, {11, 0.25, -11, 0.75}, -inf, 0.0, 0.0, 0},
      {PSIGMF, {11, 0.25, -11, 0.75}, inf, 0.0, 0.0, 0},
      {PSIGMF, {0, 0.25, -11, 0.75}, -inf, 0.5, 0.0, 0},
      {SMF, {0.05, 0.45}, -inf, 0.0, 0.0, 0},
      {SMF, {0.05, 0.45}, inf, 1.0, 0.0, 0},
      {SIGMF, {14, 0.25}, -inf, 0.0, 0.0, 0},
      {SIGMF, {14, 0.25}, inf, 1.0, 0.0, 0},
      {SIGMF, {-3, 0.5}, -inf, 1.0, 0.0, 0},
      {SIGMF, {0, 0.5}, inf, 0.5, 0.0, 0},
      {SIGMF, {0, 0.5}, -inf, 0.5, 0.0, 0},
      {SIG2MF, {11, 0.25, 11, 0.75}, -inf, 0.0, 0.0, 0},
      {SIG2MF, {11, 0.25, 11, 0.75}, inf, 0.0, 0.0, 0},
      {SIG2MF, {11, 0.25, 0, 0.75}, inf, 0.5, 0.0, 0},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, -inf, 0.0, 0.0, 0},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, inf, 0.0, 0.0, 0},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, -inf, 0.0, 0.0, 0},
      {TRAP2MF, {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0}, inf, 0.0, 0.0, 0},
      {TRIMF, {0, 0.5, 1}, -inf, 0.0, 0.0, 0},
      {TRIMF, {0, 0.5, 1}, inf, 0.0, 0.0, 0},
      {ZMF, {0.55, 0.95}, -inf, 1.0, 0.0, 0},
      {ZMF, {0.55, 0.95}, inf, 0.0, 0.0, 0},
      {ZMF, {0.5, 0.5}, -inf, 1.0, 0.0, 0},
  };
  for (ShapeCase const& c : cases) {
    SCOPED_TRACE(std::string(MF_NAMES[c.type]) + " at x = " + std::to_string(c.x));
    // Uses the parameters as given, without calling test(), so degenerate and negative ones reach
    // the formulas unchanged.
    std::unique_ptr<Membership> mf = make(c.type, c.params);
    expect_close(mf->eval(c.x), c.value, c.tolerance);
    expect_close(mf->evalder(c.x), c.derivative, c.tolerance);
  }
}

// With the default parameters the first edge runs from 0 to 0.2, so the linear value at 0.1 is
// exactly 0.5. The result must lie below it by less than 1e-15, so simplifying the formula to the
// plain ratio fails the first check. This is also why the table above allows this point a
// tolerance.
TEST(Shapes, Trap2mfEpsilonKeepsItsEdgeJustBelowTheLinearValue) {
  std::unique_ptr<Membership> mf(createMF(TRAP2MF));
  EXPECT_LT(mf->eval(0.1), 0.5);
  EXPECT_NEAR(mf->eval(0.1), 0.5, 1e-15);
}

// Every derivative agrees with a central difference of its function on each
// piece of the shape (points chosen away from corners).
TEST(Shapes, DerivativeMatchesCentralDifferenceOnEveryPiece) {
  struct Case {
    TYPE_MF type;
    std::vector<double> params;
    // At least one point for each piece: the nine for TRAP2MF cover its eight corners' nine
    // intervals, including the flat parts outside.
    std::vector<double> points;
  };
  // NOMF has no row, because evaluating a Nomf raises an error. The rows with negative parameters
  // check that the derivative follows the function there too.
  const std::vector<Case> cases = {
      {BELLMF, {0.25, 2.5, 0.5}, {-0.3, 0.2, 0.45, 0.55, 0.8, 1.4}},
      {BELLMF, {-0.4, 1.5, 0.1}, {-1.0, 0.0, 0.3, 0.9}},
      {GAUSSMF, {0.5, 0.3}, {-0.2, 0.3, 0.5, 0.7, 1.1}},
      {GAUSS2MF, {0.45, 0.25, 0.55, 0.25}, {0.1, 0.3, 0.5, 0.7, 0.9}},
      {PIMF, {0.05, 0.45, 0.55, 0.95}, {0.0, 0.1, 0.3, 0.5, 0.6, 0.85, 1.0}},
      {PSIGMF, {11, 0.25, -11, 0.75}, {-0.5, 0.1, 0.4, 0.6, 0.9, 1.5}},
      {SMF, {0.05, 0.45}, {0.0, 0.1, 0.2, 0.3, 0.4, 0.6}},
      {SIGMF, {14, 0.25}, {-0.5, 0.1, 0.25, 0.4, 1.0}},
      {SIGMF, {-3, 0.5}, {-1.0, 0.5, 2.0}},
      {SIG2MF, {11, 0.25, 11, 0.75}, {-0.5, 0.2, 0.5, 0.8, 1.3}},
      {TRAPMF, {0.05, 0.45, 0.55, 0.95}, {0.0, 0.2, 0.5, 0.7, 1.0}},
      {TRAP2MF,
       {0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0},
       {-0.1, 0.1, 0.25, 0.35, 0.5, 0.7, 0.85, 0.95, 1.1}},
      {TRIMF, {0, 0.5, 1}, {-0.5, 0.2, 0.7, 1.5}},
      {ZMF, {0.55, 0.95}, {0.4, 0.6, 0.7, 0.8, 0.9, 1.0}},
      {CONSTMF, {0.3}, {-1.0, 0.0, 2.0}},
  };
  // Points must lie further than this from a corner, or the difference would mix the slopes of two
  // pieces.
  const double h = 1e-6;
  for (Case const& c : cases) {
    std::unique_ptr<Membership> mf = make(c.type, c.params);
    for (double x : c.points) {
      SCOPED_TRACE(std::string(MF_NAMES[c.type]) + " at x = " + std::to_string(x));
      double numeric = (mf->eval(x + h) - mf->eval(x - h)) / (2 * h);
      // The tolerance grows with the slope: 1e-6 on a flat part, 1.1e-5 where the slope is 10.
      EXPECT_NEAR(mf->evalder(x), numeric, 1e-6 * (1 + std::fabs(numeric)));
    }
  }
}

// The combined call that the evaluations use gives exactly the two separate
// ones, also off the shapes' pieces and at the special values.
TEST(Shapes, ValueAndDerivativeTogetherEqualThemApart) {
  const double inf = std::numeric_limits<double>::infinity();
  // Includes corners and both infinities, but no NaN: that is unequal to itself and would fail the
  // exact comparisons below.
  const std::vector<double> points = {-inf, -3.0, -0.25, 0.0,  0.05, 0.1,  0.2, 0.25, 0.3, 0.45,
                                      0.5,  0.55, 0.6,   0.75, 0.8,  0.95, 1.0, 1.7,  inf};
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    std::unique_ptr<Membership> mf(createMF(static_cast<TYPE_MF>(t)));
    for (double x : points) {
      SCOPED_TRACE(std::string(MF_NAMES[t]) + " at x = " + std::to_string(x));
      shapes::ValueSlope both = shapes::value_and_derivative(mf->type(), mf->parameters(), x);
      // The object made for NOMF is a Nomf, whose eval raises an error. Outside a MEX call that
      // would end the process, so its value is compared only with shapes::value.
      if (t != NOMF) {
        EXPECT_EQ(both.value, mf->eval(x));
      }
      EXPECT_EQ(both.value, shapes::value(mf->type(), mf->parameters(), x));
      // Compared without a tolerance, so the combined and separate calculations must round alike;
      // reordering the arithmetic in one of them can break this.
      EXPECT_EQ(both.slope, mf->evalder(x));
    }
  }
}

TEST(ShapeTest, GaussiansAndBellRefuseZeroWidthsAndFlipNegativeOnes) {
  Gaussmf negative(0.5, -0.3);
  // test() is not a pure check: it accepts a negative width and stores its absolute value.
  EXPECT_EQ(negative.test(), 1);
  EXPECT_EQ(negative.read(1), 0.3);
  Gaussmf zero(0.5, 0.0);
  EXPECT_EQ(zero.test(), 0);

  // The widths are the second and fourth parameters; both are flipped while the centres stay.
  Gauss2mf both(0.4, -0.2, 0.6, -0.1);
  EXPECT_EQ(both.test(), 1);
  EXPECT_EQ(params_of(both), (std::vector<double>{0.4, 0.2, 0.6, 0.1}));
  Gauss2mf right_zero(0.4, -0.2, 0.6, 0.0);
  EXPECT_EQ(right_zero.test(), 0);
  // The left width is still negative, so a refused function is left unchanged: both widths are
  // checked for zero before either is flipped.
  EXPECT_EQ(right_zero.read(1), -0.2);

  // The width of a bell is its first parameter, so the zero at the end is harmless and the one in
  // front is what gets refused.
  EXPECT_EQ(Bellmf(0.0, 2, 0).test(), 0);
  EXPECT_EQ(Bellmf(-1.0, 2, 0).test(), 1);
}

TEST(ShapeTest, PiecewiseLinearShapesLowerOutOfOrderFeet) {
  Trimf falling(0.6, 0.5, 1.0);
  EXPECT_EQ(falling.test(), 1);
  // The foot at 0.6 lies above the peak at 0.5 and is moved to just below it, which leaves a very
  // steep edge but no division by zero. The outer foot at 1.0 is in order.
  EXPECT_EQ(falling.read(0), 0.4999999999999999);
  Trimf far(3.0, 2.0, 4.0);
  far.test();
  EXPECT_EQ(far.read(0), 2.0);  // 2.0 - 1e-16 rounds back to 2.0

  // Each edge is a pair whose first value must lie below its second. Both pairs are reversed here,
  // and in each one only the first value moves: 0.5 to just under 0.4 and 0.9 to just under 0.8.
  Trapmf trap(0.5, 0.4, 0.9, 0.8);
  EXPECT_EQ(trap.test(), 1);
  EXPECT_EQ(params_of(trap), (std::vector<double>{0.4 - EPSILON, 0.4, 0.8 - EPSILON, 0.8}));

  // Only the second of the four pairs is out of order, 0.3 before 0.25, so the other six
  // parameters must come through unchanged.
  Trap2mf trap2(0, 0.2, 0.3, 0.25, 0.6, 0.8, 0.9, 1.0);
  EXPECT_EQ(trap2.test(), 1);
  EXPECT_EQ(params_of(trap2),
            (std::vector<double>{0, 0.2, 0.25 - EPSILON, 0.25, 0.6, 0.8, 0.9, 1.0}));
}

}  // namespace
