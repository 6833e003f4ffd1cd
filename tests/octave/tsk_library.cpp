// A test-only MEX function that exposes the library's own computations to the
// Octave tests, so that the toolkit's evalfis and the m-file membership
// functions can be compared with them:
//
//   Y = tsk_library('evaluate', MODEL, X)  outputs of MODEL (a FIS structure,
//       a .fis or a .txt name) at each row of X, by Evaluate; one row of Y
//       per row of X.
//   Y = tsk_library('mf', TYPE, PARAMS, X)  eval of a membership function of
//       TYPE (a name of MF_NAMES, any case) with PARAMS in the library's
//       order, at each element of X; Y has the size of X.
//   [A, B, Y0] = tsk_library('linearize', MODEL, X, U[, H])  linearization
//       (linearaprox with H); A and B as nested rows, output by output.
//   [W, DW] = tsk_library('firing', MODEL, O, X)  activation of each rule of
//       output O (from 1), with its gradient, rule by rule.
//   [ANTECEDENTS, CONSEQUENTS] = tsk_library('params', MODEL)  the whole
//       model's vectors, as rows.
//   Y = tsk_library('evaluate_and', FIS, X)  outputs of the FIS structure,
//       read through the normalising import with its AND method (prod or
//       min), by evaluate_system under that conjunction.
//
// Misuse ends the call with an Octave error: this is test code.
#include <strings.h>

#include <cstring>
#include <memory>
#include <vector>

#include "algorithms/conjunction.h"
#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_import.h"
#include "mex.h"
#include "model/constants.h"
#include "model/membership.h"
#include "model/system.h"

namespace {

bool is_double_matrix(const mxArray* a) { return mxIsDouble(a) && !mxIsComplex(a); }

void evaluate(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  if (nrhs != 3 || !is_double_matrix(prhs[2]))
    mexErrMsgTxt("tsk_library: evaluate needs MODEL and X");
  System model;
  if (!readModel(prhs[1], model)) mexErrMsgTxt("tsk_library: the model could not be read");
  size_t points = mxGetM(prhs[2]);
  size_t n = static_cast<size_t>(model.inputs());
  size_t m = static_cast<size_t>(model.outputs());
  if (mxGetN(prhs[2]) != n) mexErrMsgTxt("tsk_library: X needs one column per input");
  plhs[0] = mxCreateDoubleMatrix(points, m, mxREAL);
  const double* x = mxGetPr(prhs[2]);
  double* y = mxGetPr(plhs[0]);
  std::vector<double> in(n), out(m);
  for (size_t p = 0; p < points; ++p) {
    for (size_t i = 0; i < n; ++i) in[i] = x[p + i * points];  // column order
    if (Evaluate(in.data(), out.data(), model) == 0)
      mexErrMsgTxt("tsk_library: Evaluate refused the model");
    for (size_t o = 0; o < m; ++o) y[p + o * points] = out[o];
  }
}

void evaluate_and(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  if (nrhs != 3 || !is_double_matrix(prhs[2]))
    mexErrMsgTxt("tsk_library: evaluate_and needs FIS and X");
  FisImport imported = normalize_fis(prhs[1], AndMethods::ProductOrMinimum);
  if (!imported.fis) mexErrMsgTxt(("tsk_library: " + imported.refusal).c_str());
  fis_as_product(imported.fis.get());
  System model;
  if (!FIS2System(imported.fis.get(), model))
    mexErrMsgTxt("tsk_library: the model could not be read");
  size_t points = mxGetM(prhs[2]);
  size_t n = static_cast<size_t>(model.inputs());
  size_t m = static_cast<size_t>(model.outputs());
  if (mxGetN(prhs[2]) != n) mexErrMsgTxt("tsk_library: X needs one column per input");
  plhs[0] = mxCreateDoubleMatrix(points, m, mxREAL);
  const double* x = mxGetPr(prhs[2]);
  double* y = mxGetPr(plhs[0]);
  std::vector<double> in(n), out(m);
  for (size_t p = 0; p < points; ++p) {
    for (size_t i = 0; i < n; ++i) in[i] = x[p + i * points];  // column order
    if (evaluate_system(in.data(), out.data(), model, imported.conjunction) == 0)
      mexErrMsgTxt("tsk_library: the model cannot be evaluated");
    for (size_t o = 0; o < m; ++o) y[p + o * points] = out[o];
  }
}

void membership(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  char name[16];
  if (nrhs != 4 || mxGetString(prhs[1], name, sizeof name) != 0 || !is_double_matrix(prhs[2]) ||
      !is_double_matrix(prhs[3])) {
    mexErrMsgTxt("tsk_library: mf needs TYPE, PARAMS and X");
  }
  int type = -1;
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    if (strcasecmp(name, MF_NAMES[t]) == 0) type = t;
  }
  std::unique_ptr<Membership> mf(createMF(static_cast<TYPE_MF>(type)));
  if (!mf || type == NOMF) mexErrMsgTxt("tsk_library: unknown or unevaluable type");
  size_t count = mxGetNumberOfElements(prhs[2]);
  if (count != static_cast<size_t>(mf->n_param()))
    mexErrMsgTxt("tsk_library: wrong number of params");
  for (size_t k = 0; k < count; ++k) mf->edit(static_cast<int>(k), mxGetPr(prhs[2])[k]);
  size_t rows = mxGetM(prhs[3]), cols = mxGetN(prhs[3]);
  plhs[0] = mxCreateDoubleMatrix(rows, cols, mxREAL);
  for (size_t k = 0; k < rows * cols; ++k) mxGetPr(plhs[0])[k] = mf->eval(mxGetPr(prhs[3])[k]);
}

System read_or_fail(const mxArray* source) {
  System model;
  if (!readModel(source, model)) mexErrMsgTxt("tsk_library: the model could not be read");
  return model;
}

void linearize(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  if (nrhs != 4 && nrhs != 5) mexErrMsgTxt("tsk_library: linearize needs MODEL, X, U[, H]");
  System model = read_or_fail(prhs[1]);
  const int m = model.outputs(), q = model.inputs() - m;
  std::vector<std::vector<double>> a(m, std::vector<double>(m)), b(m, std::vector<double>(q + 1));
  std::vector<double*> ar, br;
  for (int i = 0; i < m; ++i) {
    ar.push_back(a[i].data());
    br.push_back(b[i].data());
  }
  std::vector<double> y0(m);
  if (nrhs == 5)
    linearaprox(model, mxGetPr(prhs[2]), mxGetPr(prhs[3]), ar.data(), br.data(),
                mxGetScalar(prhs[4]), y0.data());
  else
    linearization(model, mxGetPr(prhs[2]), mxGetPr(prhs[3]), ar.data(), br.data(), y0.data());
  plhs[0] = mxCreateDoubleMatrix(m, m, mxREAL);
  plhs[1] = mxCreateDoubleMatrix(m, q, mxREAL);
  plhs[2] = mxCreateDoubleMatrix(m, 1, mxREAL);
  for (int i = 0; i < m; ++i) {
    for (int t = 0; t < m; ++t) mxGetPr(plhs[0])[i + m * t] = a[i][t];
    for (int l = 0; l < q; ++l) mxGetPr(plhs[1])[i + m * l] = b[i][l];
    mxGetPr(plhs[2])[i] = y0[i];
  }
}

void firing(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  if (nrhs != 4) mexErrMsgTxt("tsk_library: firing needs MODEL, O and X");
  System model = read_or_fail(prhs[1]);
  const int o = static_cast<int>(mxGetScalar(prhs[2])) - 1, n = model.inputs();
  const int rules = model.rules(o);
  plhs[0] = mxCreateDoubleMatrix(rules, 1, mxREAL);
  plhs[1] = mxCreateDoubleMatrix(rules, n, mxREAL);
  std::vector<double> x(mxGetPr(prhs[3]), mxGetPr(prhs[3]) + n), gradient(n);
  for (int r = 0; r < rules; ++r) {
    if (activation(model, o, r, x.data(), mxGetPr(plhs[0]) + r, gradient.data()) != 0)
      mexErrMsgTxt("tsk_library: activation refused the rule");
    for (int j = 0; j < n; ++j) mxGetPr(plhs[1])[r + rules * j] = gradient[j];
  }
}

void params(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  if (nrhs != 2) mexErrMsgTxt("tsk_library: params needs MODEL");
  System model = read_or_fail(prhs[1]);
  plhs[0] = mxCreateDoubleMatrix(1, NumbersOfAntecedentsData(model), mxREAL);
  plhs[1] = mxCreateDoubleMatrix(1, NumbersOfConsequentsData(model), mxREAL);
  getAntecedents(model, mxGetPr(plhs[0]));
  getConsequents(model, mxGetPr(plhs[1]));
}

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char command[16];
  if (nlhs > 3 || nrhs < 1 || mxGetString(prhs[0], command, sizeof command) != 0) {
    mexErrMsgTxt("tsk_library: Y = tsk_library(COMMAND, ...)");
  }
  if (std::strcmp(command, "evaluate") == 0) {
    evaluate(nrhs, plhs, prhs);
  } else if (std::strcmp(command, "evaluate_and") == 0) {
    evaluate_and(nrhs, plhs, prhs);
  } else if (std::strcmp(command, "mf") == 0) {
    membership(nrhs, plhs, prhs);
  } else if (std::strcmp(command, "linearize") == 0) {
    linearize(nrhs, plhs, prhs);
  } else if (std::strcmp(command, "firing") == 0) {
    firing(nrhs, plhs, prhs);
  } else if (std::strcmp(command, "params") == 0) {
    params(nrhs, plhs, prhs);
  } else {
    mexErrMsgTxt("tsk_library: unknown command");
  }
}
