// Membership functions: the base class, the shapes' classes and the factory.
#include "membership.h"

#include <new>
#include <type_traits>

#include "function_place.h"
#include "mex.h"
#include "shapes.h"

namespace {

// Takes an int so that any value cast to TYPE_MF can be tested before it indexes MF_PARAM_NUMBER.
bool valid_type(int t) { return t >= 0 && t < MF_TYPE_COUNT; }

}  // namespace

// ---- Membership ----

Membership::Membership() : params(), num_params(0), mf_type(NOMF) {}

// Every class constructor passes at most kMaxParams values.
Membership::Membership(TYPE_MF t, std::initializer_list<double> values)
    : params(), num_params(static_cast<int>(values.size())), mf_type(t) {
  // params starts as all zeros, so the places past num_params stay 0.
  int k = 0;
  for (double v : values) params[k++] = v;
}

Membership::Membership(Membership const& other) = default;

Membership& Membership::operator=(Membership const& other) {
  if (this == &other) return *this;
  num_params = other.n_param();
  mf_type = other.type();
  // Every place is written, with zeros past the new count, so assigning a TRIMF over a TRAP2MF
  // leaves none of the old last five parameters. The object's C++ class stays as it was; only its
  // mf_type follows other.
  for (int k = 0; k < kMaxParams; ++k) params[k] = k < num_params ? other.read(k) : 0.0;
  return *this;
}

Membership::~Membership() = default;

// The shape is chosen by mf_type, not by the object's class, so a function changed by type() or by
// assignment evaluates as its new shape.
double Membership::eval(double x) const { return shapes::value(mf_type, params, x); }

double Membership::evalder(double x) const { return shapes::derivative(mf_type, params, x); }

int Membership::test() const { return 1; }
int Membership::edit(int index, double value) {
  // The index counts from 0 and must be below the current type's parameter count. The value is
  // stored as given; test() is not run here.
  if (index < 0 || index >= num_params) return 0;
  params[index] = value;
  return 1;
}

double Membership::out_of_range() {
  mexPrintf("%s\n", E_ArrayExceded);
  return 0.0;
}

int Membership::type(TYPE_MF t) {
  // Setting the type it already has returns before the reset below, so the parameters are kept. A
  // real change clears them all to 0.0, not to the factory's defaults: GAUSSMF to TRIMF leaves
  // three zeros for the caller to fill in.
  if (t == mf_type) return 1;
  if (!valid_type(t)) return 0;
  num_params = MF_PARAM_NUMBER[t];
  mf_type = t;
  for (double& p : params) p = 0.0;
  return 1;
}

// ---- The shapes' classes: constructors and their own parameter checks ----

Nomf::Nomf() : Membership(NOMF, {}) {}

double Nomf::eval(double x) const {
  // A Nomf object may have been given another type since it was made; it then evaluates as that
  // shape, and the error is raised only while the type is still NOMF.
  if (mf_type != NOMF) return Membership::eval(x);
  mexErrMsgTxt(E_NomfUse);
  return 0.0;  // not reached; for hosts whose mexErrMsgTxt is not declared noreturn
}
Bellmf::Bellmf(double a, double b, double c) : Membership(BELLMF, {a, b, c}) {}
Constmf::Constmf(double k) : Membership(CONSTMF, {k}) {}
Gaussmf::Gaussmf(double c, double s) : Membership(GAUSSMF, {c, s}) {}
Gauss2mf::Gauss2mf(double c1, double s1, double c2, double s2)
    : Membership(GAUSS2MF, {c1, s1, c2, s2}) {}
Pimf::Pimf(double a, double b, double c, double d) : Membership(PIMF, {a, b, c, d}) {}
PSigmf::PSigmf(double a1, double c1, double a2, double c2) : Membership(PSIGMF, {a1, c1, a2, c2}) {}
Smf::Smf(double a, double b) : Membership(SMF, {a, b}) {}
Sigmf::Sigmf(double a, double c) : Membership(SIGMF, {a, c}) {}
Sig2mf::Sig2mf(double a1, double c1, double a2, double c2) : Membership(SIG2MF, {a1, c1, a2, c2}) {}
Trapmf::Trapmf(double a, double b, double c, double d) : Membership(TRAPMF, {a, b, c, d}) {}
Trap2mf::Trap2mf(double a1, double b1, double c1, double d1, double a2, double b2, double c2,
                 double d2)
    : Membership(TRAP2MF, {a1, b1, c1, d1, a2, b2, c2, d2}) {}
Trimf::Trimf(double a, double b, double c) : Membership(TRIMF, {a, b, c}) {}
Zmf::Zmf(double a, double b) : Membership(ZMF, {a, b}) {}

int Bellmf::test() const { return params[0] == 0.0 ? 0 : 1; }

int Gaussmf::test() const {
  if (params[1] == 0.0) return 0;
  // A negative width is stored back as its absolute value, so -0.3 becomes 0.3: a passing test may
  // change the parameters.
  if (params[1] < 0) params[1] = -params[1];
  return 1;
}

int Gauss2mf::test() const {
  // Both widths are checked for zero before either sign is changed, so a refused function keeps
  // its parameters as they were.
  if (params[1] == 0.0 || params[3] == 0.0) return 0;
  if (params[1] < 0) params[1] = -params[1];
  if (params[3] < 0) params[3] = -params[3];
  return 1;
}

int Trapmf::test() const {
  // The pairs (c, d) and (a, b) are repaired separately, and b is not compared with c. The left
  // value of a pair gives way: a = 0.6 with b = 0.5 becomes 0.5 - EPSILON.
  if (params[2] >= params[3]) params[2] = params[3] - EPSILON;
  if (params[0] >= params[1]) params[0] = params[1] - EPSILON;
  return 1;
}

// Each neighbouring pair once, left to right; a lowered value is not compared
// again with its left neighbour.
int Trap2mf::test() const {
  for (int i = 0; i < num_params - 1; ++i)
    if (params[i] >= params[i + 1]) params[i] = params[i + 1] - EPSILON;
  return 1;
}

int Trimf::test() const {
  if (params[0] >= params[1]) params[0] = params[1] - EPSILON;
  return 1;
}

// ---- Factory ----

namespace {

// make(f) of the function f of type t with its default parameters; null for
// a type outside 0 to 13.
template <typename Make>
Membership* with_defaults(TYPE_MF t, Make make) {
  // Each case hands make a temporary of the shape's own class, so the generic callables below know
  // the concrete type to copy. A value outside the enumerators matches no case and reaches the
  // null return.
  switch (t) {
    case NOMF:
      return make(Nomf());
    case BELLMF:
      return make(Bellmf(0.25, 2.5, 0.5));
    case CONSTMF:
      return make(Constmf(1.0));
    case GAUSSMF:
      return make(Gaussmf(0.5, 0.3));
    case GAUSS2MF:
      return make(Gauss2mf(0.45, 0.25, 0.55, 0.25));
    case PIMF:
      return make(Pimf(0.05, 0.45, 0.55, 0.95));
    case PSIGMF:
      return make(PSigmf(11.0, 0.25, -11.0, 0.75));
    case SMF:
      return make(Smf(0.05, 0.45));
    case SIGMF:
      return make(Sigmf(14.0, 0.25));
    case SIG2MF:
      return make(Sig2mf(11.0, 0.25, 11.0, 0.75));
    case TRAPMF:
      return make(Trapmf(0.05, 0.45, 0.55, 0.95));
    case TRAP2MF:
      return make(Trap2mf(0.0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0));
    case TRIMF:
      return make(Trimf(0.0, 0.5, 1.0));
    case ZMF:
      return make(Zmf(0.55, 0.95));
  }
  return nullptr;
}

}  // namespace

Membership* createMF(TYPE_MF t) {
  // decay_t strips the const and the reference from f's type, so new copies the whole shape class
  // rather than a bare Membership. The caller owns the result.
  return with_defaults(
      t, [](auto const& f) -> Membership* { return new std::decay_t<decltype(f)>(f); });
}

Membership* construct_function(TYPE_MF t, void* place) {
  return with_defaults(t, [place](auto const& f) -> Membership* {
    using Shape = std::decay_t<decltype(f)>;
    // A shape class that outgrew Membership would stop the build here instead of writing past its
    // place in a rule's block.
    static_assert(
        sizeof(Shape) <= sizeof(FunctionPlace) && alignof(Shape) <= alignof(FunctionPlace),
        "every shape's class fits a function's place");
    // Placement new allocates nothing: place must already have the size and alignment of a
    // FunctionPlace, and the result must not be passed to delete.
    return new (place) Shape(f);
  });
}
