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
//
// Misuse ends the call with an Octave error: this is test code.
#include <strings.h>

#include <cstring>
#include <memory>
#include <vector>

#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "model/constants.h"
#include "model/membership.h"
#include "model/system.h"

namespace {

bool isDoubleMatrix(const mxArray* a) { return mxIsDouble(a) && !mxIsComplex(a); }

void evaluate(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  if (nrhs != 3 || !isDoubleMatrix(prhs[2]))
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

void membership(int nrhs, mxArray* plhs[], const mxArray* prhs[]) {
  char name[16];
  if (nrhs != 4 || mxGetString(prhs[1], name, sizeof name) != 0 || !isDoubleMatrix(prhs[2]) ||
      !isDoubleMatrix(prhs[3])) {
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

}  // namespace

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  char command[16];
  if (nlhs > 1 || nrhs < 1 || mxGetString(prhs[0], command, sizeof command) != 0) {
    mexErrMsgTxt("tsk_library: Y = tsk_library(COMMAND, ...)");
  }
  if (std::strcmp(command, "evaluate") == 0) {
    evaluate(nrhs, plhs, prhs);
  } else if (std::strcmp(command, "mf") == 0) {
    membership(nrhs, plhs, prhs);
  } else {
    mexErrMsgTxt("tsk_library: unknown command");
  }
}
