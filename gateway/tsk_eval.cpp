// tskeval, tsklinearize and tskfiring: the model's outputs, its
// linearization and the firing degrees of one output's rules.
#include <cmath>
#include <string>
#include <vector>

#include "algorithms/evaluation_plan.h"
#include "algorithms/one_pass_linearization.h"
#include "algorithms/utilities.h"
#include "tsk_support.h"

namespace tskmex {

namespace {

Failure result_count(int nlhs, int most) {
  if (nlhs > most)
    return most == 1 ? failure(kArguments, "gives one result")
                     : failure(kArguments, "gives at most %d results", most);
  return success();
}

// Rows of a real double matrix of the given width; [] holds no point.
Failure points_argument(const Argument& a, int width) {
  if (!is_real_doubles(a.array) || mxGetNumberOfDimensions(a.array) != 2 ||
      (mxGetN(a.array) != static_cast<size_t>(width) &&
       (mxGetM(a.array) != 0 || mxGetN(a.array) != 0)))
    return failure(kArguments, "%s must be a real double matrix with %d columns, one point per row",
                   a.name, width);
  return success();
}

}  // namespace

Failure tskeval(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2 && nrhs != 3) return failure(kArguments, "expects MODEL, X and perhaps FEEDER");
  Failure f = result_count(nlhs, 1);
  if (f.failed) return f;
  System model, feeder;
  FisNames names, feeder_names;
  if ((f = model_argument(prhs[0], model, names)).failed) return f;
  const int m = model.outputs();
  int width = model.inputs();
  if (nrhs == 3) {
    if ((f = model_argument(prhs[2], feeder, feeder_names)).failed) return f;
    if (feeder.inputs() != m || model.inputs() != m + feeder.outputs())
      return failure(kModel,
                     "FEEDER does not fit MODEL: MODEL has %d outputs and %d inputs, so FEEDER "
                     "needs %d inputs and %d outputs; it has %d and %d",
                     m, model.inputs(), m, model.inputs() - m, feeder.inputs(), feeder.outputs());
    width = m;
  } else if ((f = evaluable(model, "MODEL")).failed) {
    return f;
  }
  if ((f = points_argument({prhs[1], "X", ""}, width)).failed) return f;

  const size_t points = mxIsEmpty(prhs[1]) ? 0 : mxGetM(prhs[1]);
  const double* x = mxGetPr(prhs[1]);
  // The plan takes rows of points; MATLAB matrices hold columns.
  std::vector<double> in(points * static_cast<size_t>(width)), out(points * static_cast<size_t>(m));
  for (size_t p = 0; p < points; ++p)
    for (int i = 0; i < width; ++i) in[p * width + i] = x[p + points * i];
  const EvaluationPlan plan(model);
  EvaluationPlan::BatchOptions options;
  options.threads = 0;  // the threads the process may run on; the results do not depend on it
  int status = 1;
  if (points > 0 && nrhs == 2) {
    status = plan.evaluate(in.data(), out.data(), points, options);
  } else if (points > 0) {
    const EvaluationPlan fed(feeder);
    if (fed.ready()) {
      status = plan.evaluate_fed(fed, in.data(), out.data(), points, options);
    } else {
      // A feeder with more outputs than inputs is fine in series but has no
      // plan of its own (no state/external layout): the library's two-model form.
      for (size_t p = 0; p < points && status != 0; ++p)
        status = Evaluate(&in[p * width], &out[p * m], model, feeder);
    }
  }
  if (status == 0) return failure(kModel, "the model cannot be evaluated");
  Array y = double_matrix(points, static_cast<size_t>(m));
  for (size_t p = 0; p < points; ++p)
    for (int o = 0; o < m; ++o) mxGetPr(y.get())[p + points * o] = out[p * m + o];
  plhs[0] = y.release();
  return success();
}

Failure tsklinearize(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3 && nrhs != 4)
    return failure(kArguments, "expects MODEL, X, U and perhaps H or 'declared'");
  Failure f = result_count(nlhs, 3);
  if (f.failed) return f;
  System model;
  FisNames names;
  if ((f = model_argument(prhs[0], model, names)).failed) return f;
  if ((f = evaluable(model, "MODEL")).failed) return f;
  const int m = model.outputs();
  const int q = model.inputs() - m;
  std::vector<double> x, u;
  if ((f = vector_argument({prhs[1], "X", "state input"}, m, x)).failed) return f;
  if ((f = vector_argument({prhs[2], "U", "external input"}, q, u)).failed) return f;
  double h = 0.0;
  std::string form;
  const bool differences = nrhs == 4 && !mxIsChar(prhs[3]);
  if (nrhs == 4 && !differences && (!text_of(prhs[3], form) || form != "declared"))
    return failure(kArguments, "the fourth argument must be a step H or 'declared'");
  if (differences) {
    const mxArray* step = prhs[3];
    if (!is_real_doubles(step) || mxGetNumberOfElements(step) != 1 ||
        !std::isfinite(mxGetPr(step)[0]) || mxGetPr(step)[0] == 0.0)
      return failure(kArguments, "H must be a finite real step other than 0");
    h = mxGetPr(step)[0];
  }

  Array a = double_matrix(m, m), b = double_matrix(m, q), y0 = double_matrix(m, 1);
  // The library fills rows (one per output); MATLAB matrices hold columns.
  std::vector<double> a_rows(static_cast<size_t>(m) * m), b_rows(static_cast<size_t>(m) * q);
  std::vector<double*> a_pointers(m), b_pointers(m);
  for (int i = 0; i < m; ++i) {
    a_pointers[i] = a_rows.data() + static_cast<size_t>(i) * m;
    b_pointers[i] = b_rows.data() + static_cast<size_t>(i) * q;
  }
  double* outputs = nlhs >= 3 ? mxGetPr(y0.get()) : nullptr;
  if (differences) {
    if (!linearaprox(model, x.data(), u.data(), a_pointers.data(), b_pointers.data(), h, outputs))
      return failure(kEvaluation,
                     "the model's outputs are infinite or at least 2^53 in magnitude at the "
                     "point or a step away from it");
  } else if (form == "declared") {
    // A flag of 0 means an entry is infinite or huge; the entries are all written.
    linearization(model, x.data(), u.data(), a_pointers.data(), b_pointers.data(), outputs);
  } else {
    // The same derivatives in one pass over the rules (linear, not quadratic,
    // in their number); the same flag.
    linearization_one_pass(model, x.data(), u.data(), a_pointers.data(), b_pointers.data(),
                           outputs);
  }
  for (int i = 0; i < m; ++i) {
    for (int t = 0; t < m; ++t) mxGetPr(a.get())[i + static_cast<size_t>(m) * t] = a_pointers[i][t];
    for (int l = 0; l < q; ++l) mxGetPr(b.get())[i + static_cast<size_t>(m) * l] = b_pointers[i][l];
  }
  plhs[0] = a.release();
  if (nlhs >= 2) plhs[1] = b.release();
  if (nlhs >= 3) plhs[2] = y0.release();
  return success();
}

Failure tskfiring(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) return failure(kArguments, "expects MODEL, OUTPUT and X");
  Failure f = result_count(nlhs, 2);
  if (f.failed) return f;
  System model;
  FisNames names;
  if ((f = model_argument(prhs[0], model, names)).failed) return f;
  if ((f = evaluable(model, "MODEL")).failed) return f;
  const int n = model.inputs();
  int o = 0;
  if ((f = index_argument({prhs[1], "OUTPUT", "an output of the model"}, model.outputs(), o))
          .failed)
    return f;
  std::vector<double> x;
  if ((f = vector_argument({prhs[2], "X", "input"}, n, x)).failed) return f;

  const int rules = model.rules(o);
  Array w = double_matrix(rules, 1), dw = double_matrix(rules, n);
  std::vector<double> gradient(static_cast<size_t>(n));
  for (int r = 0; r < rules; ++r) {
    double degree = 0.0;
    const int status = nlhs >= 2 ? activation(model, o, r, x.data(), &degree, gradient.data())
                                 : activation(model, o, r, x.data(), &degree);
    if (status != 0)
      return failure(kModel, "rule %d of output %d cannot be evaluated", r + 1, o + 1);
    mxGetPr(w.get())[r] = degree;
    for (int j = 0; nlhs >= 2 && j < n; ++j)
      mxGetPr(dw.get())[r + static_cast<size_t>(rules) * j] = gradient[j];
  }
  plhs[0] = w.release();
  if (nlhs >= 2) plhs[1] = dw.release();
  return success();
}

}  // namespace tskmex
