// Membership functions: the base class, the thirteen shapes and the factory.
#ifndef TSK_MODEL_MEMBERSHIP_H
#define TSK_MODEL_MEMBERSHIP_H

#include <initializer_list>

#include "constants.h"

class Membership {
 public:
  Membership();
  Membership(Membership const& other);
  Membership& operator=(Membership const& other);
  virtual ~Membership();

  // The degree and its derivative at x, of the shape of the type tag
  // (model/shapes.h), whatever the object's class: a retagged object and
  // its copies compute the same. An object tagged NOMF has no shape: both
  // are 0.0 (only a Nomf's eval reports).
  virtual double eval(double x) const;
  virtual double evalder(double x) const;

  // Deliberately not virtual: through a Membership pointer or reference this
  // always accepts. The six shapes that declare their own test hide it: each
  // checks and repairs its parameters for a library user who holds an
  // object of that class itself (Trimf t(...); t.test()), which the system
  // never does, reaching every function through a Membership pointer. They
  // are kept as the library's interface, and tested as such.
  int test() const;

  int n_param() const { return num_params; }
  TYPE_MF type() const { return mf_type; }
  // The n_param() parameters, for the evaluations' shape calls.
  double const* parameters() const { return params; }
  int edit(int index, double value);
  double read(int index) const {
    if (index < 0 || index >= num_params) return out_of_range();
    return params[index];
  }
  // Changes the type tag and parameter count (parameters become 0.0); the
  // object then computes the new type's shape.
  int type(TYPE_MF t);

 protected:
  static double out_of_range();
  Membership(TYPE_MF t, std::initializer_list<double> values);

  // The most parameters a type has (TRAP2MF). They are held in the object
  // itself, which saves evaluation a second indirection.
  static constexpr int kMaxParams = 8;

  // The fields in their declared order. Kept in the object so that const
  // shapes' test can repair parameters in place.
  mutable double params[kMaxParams];
  int num_params;
  TYPE_MF mf_type;
};

// Marks an input the rule does not test. Evaluating it ends the MEX call
// (while it is tagged NOMF; retagged, it computes its new shape).
class Nomf : public Membership {
 public:
  Nomf();
  double eval(double x) const override;
};

// 1/(|(x-c)/a|^(2b) + 1); params: width a, exponent b, centre c.
class Bellmf : public Membership {
 public:
  Bellmf(double a, double b, double c);
  int test() const;
};

// The constant k for every x; params: k.
class Constmf : public Membership {
 public:
  explicit Constmf(double k);
};

// exp(-((x-c)/s)^2); params: centre c, width s.
class Gaussmf : public Membership {
 public:
  Gaussmf(double c, double s);
  int test() const;
};

// Left half-Gaussian below c1, right half-Gaussian above c2, 1 between;
// params: c1, s1, c2, s2.
class Gauss2mf : public Membership {
 public:
  Gauss2mf(double c1, double s1, double c2, double s2);
  int test() const;
};

// Rising S from a to b times falling Z from c to d; params: a, b, c, d.
class Pimf : public Membership {
 public:
  Pimf(double a, double b, double c, double d);
};

// Product of two sigmoids; params: a1, c1, a2, c2.
class PSigmf : public Membership {
 public:
  PSigmf(double a1, double c1, double a2, double c2);
};

// Spline rise from foot a to shoulder b; params: a, b.
class Smf : public Membership {
 public:
  Smf(double a, double b);
};

// 1/(exp((c-x)a) + 1); params: slope a, centre c.
class Sigmf : public Membership {
 public:
  Sigmf(double a, double c);
};

// Difference of two sigmoids; params: a1, c1, a2, c2.
class Sig2mf : public Membership {
 public:
  Sig2mf(double a1, double c1, double a2, double c2);
};

// Trapezoid with feet a, d and shoulders b, c; params: a, b, c, d.
class Trapmf : public Membership {
 public:
  Trapmf(double a, double b, double c, double d);
  int test() const;
};

// Two trapezoids side by side, 0 between them;
// params: a1, b1, c1, d1, a2, b2, c2, d2.
class Trap2mf : public Membership {
 public:
  Trap2mf(double a1, double b1, double c1, double d1, double a2, double b2, double c2, double d2);
  int test() const;
};

// Triangle with feet a, c and peak b; params: a, b, c.
class Trimf : public Membership {
 public:
  Trimf(double a, double b, double c);
  int test() const;
};

// Spline fall from shoulder a to foot b; params: a, b.
class Zmf : public Membership {
 public:
  Zmf(double a, double b);
};

// A new function of type t with its default parameters, owned by the caller;
// null for a type outside 0 to 13.
Membership* createMF(TYPE_MF t);

#endif
