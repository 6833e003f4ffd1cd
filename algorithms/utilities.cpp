// Subsystem extraction, parameter vectors, evaluation and linearization.
#include "utilities.h"

#include <cmath>
#include <utility>
#include <vector>

#include "mex.h"

int subSystem(System& source, System& result, int n, int* outputs, int* rules) {
  int const n_in = source.inputs();
  int const n_out = source.outputs();

  std::vector<int> count(n_out > 0 ? n_out : 0, 0);
  for (int k = 0; k < n; ++k) {
    int const o = outputs[k];
    if (o < 0 || o >= n_out) return 1;
    ++count[o];
  }
  for (int o = 0; o < n_out; ++o)
    if (count[o] == 0) return 1;

  System reduced(n_in, n_out, count.data());
  // From here count[o] is the next free rule slot of output o.
  for (int o = 0; o < n_out; ++o) count[o] = 0;
  for (int k = 0; k < n; ++k) {
    int const o = outputs[k];
    Rule* rule = source.read_Rule(rules[k], o);
    if (rule == nullptr) return 1;
    if (!reduced.write_Rule(*rule, count[o], o)) return 1;
    ++count[o];
  }
  result = std::move(reduced);
  return 0;
}

namespace {

// Rule r of output o, or null (without a printed line) for an invalid index.
Rule* findRule(System& model, int o, int r) {
  if (o < 0 || o >= model.outputs() || r < 0 || r >= model.rules(o)) return nullptr;
  return model.read_Rule(r, o);
}

int antecedentCount(Rule& rule, int n_in) {
  int count = 0;
  for (int k = 0; k < n_in; ++k) {
    Membership const* mf = rule.read_function(k);
    if (mf != nullptr) count += mf->n_param();
  }
  return count;
}

// Copies the rule's parameters to values[pos...]; false at an empty slot.
bool readAntecedents(Rule& rule, int n_in, double* values, int& pos) {
  for (int k = 0; k < n_in; ++k) {
    Membership const* mf = rule.read_function(k);
    if (mf == nullptr || !mf->test()) return false;
    for (int p = 0; p < mf->n_param(); ++p) values[pos++] = mf->read(p);
  }
  return true;
}

bool writeAntecedents(Rule& rule, int n_in, double const* values, int& pos) {
  for (int k = 0; k < n_in; ++k) {
    Membership* mf = rule.read_function(k);
    if (mf == nullptr) return false;
    for (int p = 0; p < mf->n_param(); ++p) mf->edit(p, values[pos++]);
    if (!mf->test()) return false;
  }
  return true;
}

void readConsequents(Rule const& rule, int n_in, double* values, int& pos) {
  for (int p = 0; p <= n_in; ++p) values[pos++] = rule.read_TSK(p);
}

void writeConsequents(Rule& rule, int n_in, double const* values, int& pos) {
  for (int p = 0; p <= n_in; ++p) rule.write_TSK(values[pos++], p);
}

}  // namespace

int NumbersOfAntecedentsData(System& model) {
  int count = 0;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      count += antecedentCount(*model.read_Rule(r, o), model.inputs());
  return count;
}

int NumbersOfAntecedentsData(System& model, int o, int r) {
  Rule* rule = findRule(model, o, r);
  return rule == nullptr ? 0 : antecedentCount(*rule, model.inputs());
}

int NumbersOfConsequentsData(System& model) {
  int count = 0;
  for (int o = 0; o < model.outputs(); ++o) count += model.rules(o) * (model.inputs() + 1);
  return count;
}

int NumbersOfConsequentsData(System& model, int o, int r) {
  return findRule(model, o, r) == nullptr ? 0 : model.inputs() + 1;
}

int getAntecedents(System& model, double* values) {
  int const count = NumbersOfAntecedentsData(model);
  int pos = 0;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      if (!readAntecedents(*model.read_Rule(r, o), model.inputs(), values, pos)) return 0;
  return count;
}

int getAntecedents(System& model, double* values, int o, int r) {
  Rule* rule = findRule(model, o, r);
  if (rule == nullptr) return 0;
  int const count = antecedentCount(*rule, model.inputs());
  int pos = 0;
  if (!readAntecedents(*rule, model.inputs(), values, pos)) return 0;
  return count;
}

int setAntecedents(System& model, double const* values) {
  if (!model.test()) return 0;
  int pos = 0;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      if (!writeAntecedents(*model.read_Rule(r, o), model.inputs(), values, pos)) return 0;
  return 1;
}

int setAntecedents(System& model, double const* values, int o, int r) {
  if (!model.test()) return 0;
  Rule* rule = findRule(model, o, r);
  if (rule == nullptr) return 0;
  int pos = 0;
  return writeAntecedents(*rule, model.inputs(), values, pos) ? 1 : 0;
}

int getConsequents(System& model, double* values) {
  int pos = 0;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      readConsequents(*model.read_Rule(r, o), model.inputs(), values, pos);
  return NumbersOfConsequentsData(model);
}

int getConsequents(System& model, double* values, int o, int r) {
  Rule* rule = findRule(model, o, r);
  if (rule == nullptr) return 0;
  int pos = 0;
  readConsequents(*rule, model.inputs(), values, pos);
  return model.inputs() + 1;
}

int setConsequents(System& model, double const* values) {
  if (!model.test()) return 0;
  int pos = 0;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r)
      writeConsequents(*model.read_Rule(r, o), model.inputs(), values, pos);
  return 1;
}

int setConsequents(System& model, double const* values, int o, int r) {
  if (!model.test()) return 0;
  Rule* rule = findRule(model, o, r);
  if (rule == nullptr) return 0;
  int pos = 0;
  writeConsequents(*rule, model.inputs(), values, pos);
  return 1;
}

namespace {

// One input of a rule at a point: its degree and slope; unused for NOMF.
struct Factor {
  bool used;
  double value;
  double slope;
};

// Degrees (and, when asked, slopes) of the rule's n functions at the n
// values x; false when a slot is empty.
bool ruleFactors(Rule& rule, int n, double const* x, bool slopes, Factor* factors) {
  for (int k = 0; k < n; ++k) {
    Membership const* mf = rule.read_function(k);
    if (mf == nullptr) return false;
    factors[k].used = mf->type() != NOMF;
    if (factors[k].used) {
      factors[k].value = mf->eval(x[k]);
      factors[k].slope = slopes ? mf->evalder(x[k]) : 0.0;
    }
  }
  return true;
}

double degreeOf(Factor const* factors, int n) {
  double w = 1.0;
  for (int k = 0; k < n; ++k)
    if (factors[k].used) w *= factors[k].value;
  return w;
}

// Partial derivative of the degree with respect to input j.
double slopeOf(Factor const* factors, int n, int j) {
  if (!factors[j].used) return 0.0;
  double d = factors[j].slope;
  for (int k = 0; k < n; ++k)
    if (k != j && factors[k].used) d *= factors[k].value;
  return d;
}

// Firing degree at the n values x; false when a slot is empty. The hot path
// of the evaluations, so it neither stores nor differentiates.
bool firing(Rule& rule, int n, double const* x, double& w) {
  double d = 1.0;
  for (int k = 0; k < n; ++k) {
    Membership const* mf = rule.read_function(k);
    if (mf == nullptr) return false;
    if (mf->type() != NOMF) d *= mf->eval(x[k]);
  }
  w = d;
  return true;
}

// True when adding 1 leaves |v| unchanged: v infinite, or from 2^53 up so
// large that the 1 is lost to rounding. Never for NaN.
bool tooLarge(double v) { return std::fabs(v) + 1.0 <= std::fabs(v); }

bool allSlotsSet(System& model) {
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      for (int k = 0; k < model.inputs(); ++k)
        if (rule->read_function(k) == nullptr) return false;
    }
  return true;
}

}  // namespace

int activation(System& model, int o, int r, double* x, double* degree) {
  return activation(model, o, r, x, degree, nullptr);
}

// gradient may be null (the five-argument form).
int activation(System& model, int o, int r, double* x, double* degree, double* gradient) {
  if (o < 0 || o >= model.outputs()) {
    mexPrintf("%s\n", E_OutputExceded);
    return 1;
  }
  Rule* rule = findRule(model, o, r);
  if (rule == nullptr) return 1;
  int const n = model.inputs();
  if (n < model.outputs()) return 1;  // no state/external layout, as in evaluation
  std::vector<Factor> factors(n);
  if (!ruleFactors(*rule, n, x, gradient != nullptr, factors.data())) return 1;
  *degree = degreeOf(factors.data(), n);
  if (gradient != nullptr)
    for (int j = 0; j < n; ++j) gradient[j] = slopeOf(factors.data(), n, j);
  return 0;
}

int Evaluate(double const* x, double* y, System& model) {
  int const m = model.outputs();
  int const n = model.inputs();
  if (m <= 0) return 1;
  if (n < m) return 0;

  // sums[p]: the coefficients at position p weighted by the degrees.
  std::vector<double> sums(n + 1);
  std::vector<double> out(m);
  int flag = 1;
  for (int o = 0; o < m; ++o) {
    for (double& s : sums) s = 0.0;
    double weight = 0.0;
    int const count = model.rules(o);
    for (int j = 0; j < count; ++j) {
      Rule* rule = model.read_Rule(j, o);
      double w;
      if (!firing(*rule, n, x, w)) return 0;
      weight += w;
      for (int p = 0; p <= n; ++p) sums[p] += rule->read_TSK(p) * w;
    }
    // The regressor is 1 then the state values; the external terms follow.
    double num = 0.0;
    num += sums[0] * 1.0;
    for (int p = 1; p <= m; ++p) num += sums[p] * x[p - 1];
    for (int e = 0; e < n - m; ++e) num += sums[m + 1 + e] * x[m + e];
    out[o] = num / (weight + EPSILON);
    if (flag == 1 && tooLarge(out[o])) flag = -1;
  }
  for (int o = 0; o < m; ++o) y[o] = out[o];
  return flag;
}

int Evaluate(double const* x, double* y, System& first, System& second) {
  int const m = first.outputs();
  int const q = second.outputs();
  if (second.inputs() != m || first.inputs() != m + q) return 0;

  std::vector<double> z(m + 1);
  z[0] = 1.0;
  for (int t = 0; t < m; ++t) z[t + 1] = x[t];

  // Second model: F[p * q + k] is its coefficient sum at position p,
  // normalised by output k's degrees; v holds x then its outputs g.
  std::vector<double> F((m + 1) * q);
  std::vector<double> v(m + q);
  std::vector<double> sums(m + q + 1);
  for (int t = 0; t < m; ++t) v[t] = x[t];
  for (int k = 0; k < q; ++k) {
    for (int p = 0; p <= m; ++p) sums[p] = 0.0;
    double weight = 0.0;
    for (int j = 0; j < second.rules(k); ++j) {
      Rule* rule = second.read_Rule(j, k);
      double e;
      if (!firing(*rule, m, x, e)) return 0;
      weight += e;
      for (int p = 0; p <= m; ++p) sums[p] += rule->read_TSK(p) * e;
    }
    double g = 0.0;
    for (int p = 0; p <= m; ++p) {
      F[p * q + k] = sums[p] / (weight + EPSILON);
      g += z[p] * F[p * q + k];
    }
    v[m + k] = g;
  }

  std::vector<double> out(m);
  int flag = 1;
  for (int i = 0; i < m; ++i) {
    for (double& s : sums) s = 0.0;
    double weight = 0.0;
    for (int j = 0; j < first.rules(i); ++j) {
      Rule* rule = first.read_Rule(j, i);
      double h;
      if (!firing(*rule, m + q, v.data(), h)) return 0;
      weight += h;
      for (int p = 0; p <= m + q; ++p) sums[p] += rule->read_TSK(p) * h;
    }
    double total = 0.0;
    for (int p = 0; p <= m; ++p) {
      double fed = 0.0;
      for (int k = 0; k < q; ++k) fed += sums[m + 1 + k] * F[p * q + k];
      total += (sums[p] + fed) * z[p];
    }
    out[i] = total / (EPSILON + weight);
    if (flag == 1 && tooLarge(out[i])) flag = -1;
  }
  for (int i = 0; i < m; ++i) y[i] = out[i];
  return flag;
}

int linearization(System& model, double const* x, double const* u, double** A, double** B,
                  double* y0) {
  int const m = model.outputs();
  int const n = model.inputs();
  int const q = n - m;
  if (m > 0 && (q < 0 || !allSlotsSet(model))) return 0;

  // The point: state values, then external values.
  std::vector<double> point(n > 0 ? n : 0);
  for (int t = 0; t < m; ++t) point[t] = x[t];
  for (int l = 0; l < q; ++l) point[m + l] = u[l];

  int flag = 1;
  auto update = [&flag](double entry) {
    if (flag == 1 && tooLarge(entry)) flag = 0;
  };

  std::vector<Factor> factors(n > 0 ? n : 0);
  for (int i = 0; i < m; ++i) {
    int const count = model.rules(i);
    // Per rule j: degree w[j]; coefficient c at a[c * count + j]; slope of
    // the degree with respect to input k (state, then external) at
    // d[k * count + j]. Stored by position so the cross sums run over
    // contiguous values.
    std::vector<double> w(count), a(count * (n + 1)), d(count * n);
    double S = 0.0;
    for (int j = 0; j < count; ++j) {
      Rule* rule = model.read_Rule(j, i);
      ruleFactors(*rule, n, point.data(), true, factors.data());
      w[j] = degreeOf(factors.data(), n);
      S += w[j];
      for (int k = 0; k < n; ++k) d[k * count + j] = slopeOf(factors.data(), n, k);
      for (int c = 0; c <= n; ++c) a[c * count + j] = rule->read_TSK(c);
    }

    // Derivative of output i with respect to input v (consequent position v+1).
    auto derivative = [&](int v) {
      double const* dv = &d[v * count];
      double N = 0.0;
      for (int j = 0; j < count; ++j) N += a[(v + 1) * count + j] * w[j];
      double T = 0.0;
      for (int c = 0; c <= n; ++c) {
        double const* ac = &a[c * count];
        double C = 0.0;
        for (int j = 0; j < count; ++j)
          for (int k = 0; k < count; ++k) C += (dv[j] * w[k]) * (ac[j] - ac[k]);
        // Positions 0..m pair with the regressor (1, x), the rest with u.
        double const factor = c == 0 ? 1.0 : point[c - 1];
        T = C * factor / (S * S + EPSILON) + T;
      }
      return N / (EPSILON + S) + T;
    };

    for (int l = 0; l < q; ++l) {
      B[i][l] = derivative(m + l);
      update(B[i][l]);
    }
    for (int t = 0; t < m; ++t) {
      A[i][t] = derivative(t);
      update(A[i][t]);
    }
  }

  if (y0 != nullptr && Evaluate(point.data(), y0, model) != 1) flag = 0;
  return flag;
}

int linearaprox(System& model, double const* x, double const* u, double** A, double** B, double h,
                double* y0) {
  int const m = model.outputs();
  int const n = model.inputs();
  int const q = n - m;
  if (q < 0) return 0;

  std::vector<double> z0(n);
  for (int t = 0; t < m; ++t) z0[t] = x[t];
  for (int l = 0; l < q; ++l) z0[m + l] = u[l];
  std::vector<double> z(z0);
  std::vector<double> f0(m), f1(m);

  if (Evaluate(z0.data(), f0.data(), model) != 1) return 0;
  for (int c = 0; c < n; ++c) {
    z[c] = h + z[c];
    if (Evaluate(z.data(), f1.data(), model) != 1) return 0;
    for (int i = 0; i < m; ++i) {
      double const entry = (f1[i] - f0[i]) / h;
      if (c < m)
        A[i][c] = entry;
      else
        B[i][c - m] = entry;
    }
    z[c] = z0[c];
  }
  if (y0 != nullptr && Evaluate(z0.data(), y0, model) != 1) return 0;
  return 1;
}
