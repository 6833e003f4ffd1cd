// Membership functions: base class, shapes and factory.
#include "membership.h"

#include <cmath>

#include "mex.h"

namespace {

bool valid_type(int t) { return t >= 0 && t < MF_TYPE_COUNT; }

// exp((c - x)a) and the sigmoid 1/(exp((c - x)a) + 1).
double sig_exp(double x, double a, double c) { return std::exp((c - x) * a); }
double sigmoid(double x, double a, double c) { return 1.0 / (sig_exp(x, a, c) + 1.0); }

double s_eval(double x, double a, double b) {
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

double s_evalder(double x, double a, double b) {
  if (x <= a) return 0.0;
  if (x >= b) return 0.0;
  double m = (a + b) * 0.5;
  if (x <= m) return 4 * (x - a) / ((b - a) * (b - a));
  return 4 * (b - x) / ((b - a) * (b - a));
}

double z_eval(double x, double a, double b) {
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

double z_evalder(double x, double a, double b) {
  if (x <= a) return 0.0;
  if (x >= b) return 0.0;
  double m = (a + b) * 0.5;
  if (x <= m) return -4 * (x - a) / ((a - b) * (a - b));
  return -4 * (b - x) / ((a - b) * (a - b));
}

}  // namespace

// ---- Membership ----

Membership::Membership() : params(), num_params(0), mf_type(NOMF) {}

// Every class constructor passes at most MAX_PARAMS values.
Membership::Membership(TYPE_MF t, std::initializer_list<double> values)
    : params(), num_params(static_cast<int>(values.size())), mf_type(t) {
  int k = 0;
  for (double v : values) params[k++] = v;
}

Membership::Membership(Membership const& other) = default;

Membership& Membership::operator=(Membership const& other) {
  if (this == &other) return *this;
  num_params = other.n_param();
  mf_type = other.type();
  for (int k = 0; k < MAX_PARAMS; ++k) params[k] = k < num_params ? other.read(k) : 0.0;
  return *this;
}

Membership::~Membership() = default;

double Membership::eval(double) const { return 0.0; }
double Membership::evalder(double) const { return 0.0; }
int Membership::test() const { return 1; }
int Membership::edit(int index, double value) {
  if (index < 0 || index >= num_params) return 0;
  params[index] = value;
  return 1;
}

double Membership::out_of_range() {
  mexPrintf("%s\n", E_ArrayExceded);
  return 0.0;
}

int Membership::type(TYPE_MF t) {
  if (t == mf_type) return 1;
  if (!valid_type(t)) return 0;
  num_params = MF_PARAM_NUMBER[t];
  mf_type = t;
  for (double& p : params) p = 0.0;
  return 1;
}

// ---- Nomf ----

Nomf::Nomf() : Membership(NOMF, {}) {}
double Nomf::eval(double) const {
  mexErrMsgTxt(E_NomfUse);
  return 0.0;  // not reached; for hosts whose mexErrMsgTxt is not declared noreturn
}
double Nomf::evalder(double) const { return 0.0; }

// ---- Bellmf ----

Bellmf::Bellmf(double a, double b, double c) : Membership(BELLMF, {a, b, c}) {}

double Bellmf::eval(double x) const {
  double u = (x - params[2]) / params[0];
  return 1 / (std::pow(std::fabs(u), 2 * params[1]) + 1);
}

double Bellmf::evalder(double x) const {
  double a = params[0], b = params[1];
  double u = (x - params[2]) / a;
  double mu = eval(x);
  double sgn = u > 0 ? 1.0 : (u < 0 ? -1.0 : 0.0);
  return -2 * b * mu * mu * std::pow(std::fabs(u), 2 * b - 1) * sgn / a;
}

int Bellmf::test() const { return params[0] == 0.0 ? 0 : 1; }

// ---- Constmf ----

Constmf::Constmf(double k) : Membership(CONSTMF, {k}) {}
double Constmf::eval(double) const { return params[0]; }
double Constmf::evalder(double) const { return 0.0; }

// ---- Gaussmf ----

Gaussmf::Gaussmf(double c, double s) : Membership(GAUSSMF, {c, s}) {}

double Gaussmf::eval(double x) const {
  double u = (x - params[0]) / params[1];
  return std::exp(-u * u);
}

double Gaussmf::evalder(double x) const {
  double c = params[0], s = params[1];
  return -2 * eval(x) * (x - c) / (s * s);
}

int Gaussmf::test() const {
  if (params[1] == 0.0) return 0;
  if (params[1] < 0) params[1] = -params[1];
  return 1;
}

// ---- Gauss2mf ----

Gauss2mf::Gauss2mf(double c1, double s1, double c2, double s2)
    : Membership(GAUSS2MF, {c1, s1, c2, s2}) {}

double Gauss2mf::eval(double x) const {
  double c1 = params[0], s1 = params[1], c2 = params[2], s2 = params[3];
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

double Gauss2mf::evalder(double x) const {
  double c1 = params[0], s1 = params[1], c2 = params[2], s2 = params[3];
  double g1 = x < c1 ? 2 * (c1 - x) / (s1 * s1) : 0.0;
  double g2 = x > c2 ? 2 * (c2 - x) / (s2 * s2) : 0.0;
  return eval(x) * (g1 + g2);
}

int Gauss2mf::test() const {
  if (params[1] == 0.0 || params[3] == 0.0) return 0;
  if (params[1] < 0) params[1] = -params[1];
  if (params[3] < 0) params[3] = -params[3];
  return 1;
}

// ---- Pimf ----

Pimf::Pimf(double a, double b, double c, double d) : Membership(PIMF, {a, b, c, d}) {}

double Pimf::eval(double x) const {
  return z_eval(x, params[2], params[3]) * s_eval(x, params[0], params[1]);
}

double Pimf::evalder(double x) const {
  double a = params[0], b = params[1], c = params[2], d = params[3];
  return z_eval(x, c, d) * s_evalder(x, a, b) + z_evalder(x, c, d) * s_eval(x, a, b);
}

// ---- PSigmf ----

PSigmf::PSigmf(double a1, double c1, double a2, double c2) : Membership(PSIGMF, {a1, c1, a2, c2}) {}

double PSigmf::eval(double x) const {
  return sigmoid(x, params[0], params[1]) * sigmoid(x, params[2], params[3]);
}

double PSigmf::evalder(double x) const {
  double a1 = params[0], c1 = params[1], a2 = params[2], c2 = params[3];
  double s1 = sigmoid(x, a1, c1), s2 = sigmoid(x, a2, c2);
  double e1 = sig_exp(x, a1, c1), e2 = sig_exp(x, a2, c2);
  return s2 * (a1 * e1 * s1 * s1) + s1 * (a2 * e2 * s2 * s2);
}

// ---- Smf ----

Smf::Smf(double a, double b) : Membership(SMF, {a, b}) {}
double Smf::eval(double x) const { return s_eval(x, params[0], params[1]); }
double Smf::evalder(double x) const { return s_evalder(x, params[0], params[1]); }

// ---- Sigmf ----

Sigmf::Sigmf(double a, double c) : Membership(SIGMF, {a, c}) {}

double Sigmf::eval(double x) const { return sigmoid(x, params[0], params[1]); }

double Sigmf::evalder(double x) const {
  double mu = eval(x);
  return sig_exp(x, params[0], params[1]) * (params[0] * mu * mu);
}

// ---- Sig2mf ----

Sig2mf::Sig2mf(double a1, double c1, double a2, double c2) : Membership(SIG2MF, {a1, c1, a2, c2}) {}

double Sig2mf::eval(double x) const {
  return sigmoid(x, params[0], params[1]) - sigmoid(x, params[2], params[3]);
}

double Sig2mf::evalder(double x) const {
  double a1 = params[0], c1 = params[1], a2 = params[2], c2 = params[3];
  double s1 = sigmoid(x, a1, c1), s2 = sigmoid(x, a2, c2);
  return a1 * sig_exp(x, a1, c1) * s1 * s1 - a2 * sig_exp(x, a2, c2) * s2 * s2;
}

// ---- Trapmf ----

Trapmf::Trapmf(double a, double b, double c, double d) : Membership(TRAPMF, {a, b, c, d}) {}

double Trapmf::eval(double x) const {
  double a = params[0], b = params[1], c = params[2], d = params[3];
  if (a < x && x < b) return (x - a) / (b - a);
  if (c < x && x < d) return (d - x) / (d - c);
  if (b <= x && x <= c) return 1.0;
  return 0.0;
}

// At a corner the derivative is the mean of the slopes on its two sides.
double Trapmf::evalder(double x) const {
  double a = params[0], b = params[1], c = params[2], d = params[3];
  if (a < x && x < b) return 1 / (b - a);
  if (c < x && x < d) return -1 / (d - c);
  if (x == a || x == b) return 0.5 / (b - a);
  if (x == c || x == d) return -0.5 / (d - c);
  return 0.0;
}

int Trapmf::test() const {
  if (params[2] >= params[3]) params[2] = params[3] - EPSILON;
  if (params[0] >= params[1]) params[0] = params[1] - EPSILON;
  return 1;
}

// ---- Trap2mf ----

Trap2mf::Trap2mf(double a1, double b1, double c1, double d1, double a2, double b2, double c2,
                 double d2)
    : Membership(TRAP2MF, {a1, b1, c1, d1, a2, b2, c2, d2}) {}

double Trap2mf::eval(double x) const {
  double a1 = params[0], b1 = params[1], c1 = params[2], d1 = params[3];
  double a2 = params[4], b2 = params[5], c2 = params[6], d2 = params[7];
  if (x <= a1) return 0.0;
  if (x >= d2) return 0.0;
  if (d1 <= x && x <= a2) return 0.0;
  if (a1 < x && x < b1) return (x - a1) / (b1 - a1 + EPSILON);
  if (c1 < x && x < d1) return (d1 - x) / (d1 - c1 + EPSILON);
  if (a2 < x && x < b2) return (x - a2) / (b2 - a2 + EPSILON);
  if (c2 < x && x < d2) return (d2 - x) / (d2 - c2 + EPSILON);
  return 1.0;
}

double Trap2mf::evalder(double x) const {
  double a1 = params[0], b1 = params[1], c1 = params[2], d1 = params[3];
  double a2 = params[4], b2 = params[5], c2 = params[6], d2 = params[7];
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

// Each neighbouring pair once, left to right; a lowered value is not compared
// again with its left neighbour.
int Trap2mf::test() const {
  for (int i = 0; i < num_params - 1; ++i)
    if (params[i] >= params[i + 1]) params[i] = params[i + 1] - EPSILON;
  return 1;
}

// ---- Trimf ----

Trimf::Trimf(double a, double b, double c) : Membership(TRIMF, {a, b, c}) {}

double Trimf::eval(double x) const {
  double a = params[0], b = params[1], c = params[2];
  if (a < x && x <= b) return (x - a) / (b - a);
  if (b < x && x < c) return (c - x) / (c - b);
  return 0.0;
}

double Trimf::evalder(double x) const {
  double a = params[0], b = params[1], c = params[2];
  if (a < x && x < b) return 1 / (b - a);
  if (b < x && x < c) return -1 / (c - b);
  if (x == a) return 0.5 / (b - a);
  if (x == b) return 0.5 * (1 / (b - a) - 1 / (c - b));
  if (x == c) return -0.5 / (c - b);
  return 0.0;
}

int Trimf::test() const {
  if (params[0] >= params[1]) params[0] = params[1] - EPSILON;
  return 1;
}

// ---- Zmf ----

Zmf::Zmf(double a, double b) : Membership(ZMF, {a, b}) {}
double Zmf::eval(double x) const { return z_eval(x, params[0], params[1]); }
double Zmf::evalder(double x) const { return z_evalder(x, params[0], params[1]); }

// ---- Factory ----

Membership* createMF(TYPE_MF t) {
  switch (t) {
    case NOMF:
      return new Nomf();
    case BELLMF:
      return new Bellmf(0.25, 2.5, 0.5);
    case CONSTMF:
      return new Constmf(1.0);
    case GAUSSMF:
      return new Gaussmf(0.5, 0.3);
    case GAUSS2MF:
      return new Gauss2mf(0.45, 0.25, 0.55, 0.25);
    case PIMF:
      return new Pimf(0.05, 0.45, 0.55, 0.95);
    case PSIGMF:
      return new PSigmf(11.0, 0.25, -11.0, 0.75);
    case SMF:
      return new Smf(0.05, 0.45);
    case SIGMF:
      return new Sigmf(14.0, 0.25);
    case SIG2MF:
      return new Sig2mf(11.0, 0.25, 11.0, 0.75);
    case TRAPMF:
      return new Trapmf(0.05, 0.45, 0.55, 0.95);
    case TRAP2MF:
      return new Trap2mf(0.0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1.0);
    case TRIMF:
      return new Trimf(0.0, 0.5, 1.0);
    case ZMF:
      return new Zmf(0.55, 0.95);
  }
  return nullptr;
}
