// tskeval, tsklinearize and tskfiring: the model's outputs, its
// linearization and the firing degrees of one output's rules.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "tsk_support.h"

namespace tskmex {

namespace {

Failure result_count(int nlhs, int most) {
  // An nlhs of 0 passes: MATLAB still takes plhs[0] then, as the value of ans.
  if (nlhs > most)
    return most == 1 ? failure(kArguments, "gives one result")
                     : failure(kArguments, "gives at most %d results", most);
  return success();
}

// Rows of a real double matrix of the given width; [] holds no point.
Failure points_argument(const Argument& a, int width) {
  // The width is waived only for a 0-by-0 matrix. With width 3, a 0-by-3 matrix passes by its
  // columns, but a 0-by-5 one is refused.
  if (!is_real_doubles(a.array) || mxGetNumberOfDimensions(a.array) != 2 ||
      (mxGetN(a.array) != static_cast<size_t>(width) &&
       (mxGetM(a.array) != 0 || mxGetN(a.array) != 0)))
    return failure(kArguments, "%s must be a real double matrix with %d columns, one point per row",
                   a.name, width);
  return success();
}

}  // namespace

Failure tskeval(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The optional FEEDER changes what a row of X means. Without it a row holds all inputs of MODEL;
  // with it a row holds only the m values that FEEDER takes, and FEEDER's outputs make up the
  // remaining inputs.
  if (nrhs != 2 && nrhs != 3) return failure(kArguments, "expects MODEL, X and perhaps FEEDER");
  Failure f = result_count(nlhs, 1);
  if (f.failed) return f;
  tskfuzzy::Model model, feeder;
  if ((f = model_argument(prhs[0], model)).failed) return f;
  const int m = model.outputs();
  int width = model.inputs();
  tskfuzzy::EvaluateOptions options;  // threads: as many as the process may run on
  if (nrhs == 3) {
    if ((f = model_argument(prhs[2], feeder)).failed) return f;
    // The two models must close on each other. A MODEL with 2 outputs and 3 inputs needs a FEEDER
    // with 2 inputs and 3 - 2 = 1 output.
    if (feeder.inputs() != m || model.inputs() != m + feeder.outputs())
      return failure(kModel,
                     "FEEDER does not fit MODEL: MODEL has %d outputs and %d inputs, so FEEDER "
                     "needs %d inputs and %d outputs; it has %d and %d",
                     m, model.inputs(), m, model.inputs() - m, feeder.inputs(), feeder.outputs());
    // options keeps a pointer to the local feeder, which therefore has to live until evaluate
    // returns.
    options.feeder = &feeder;
    width = m;
  } else if ((f = evaluable(model, "MODEL")).failed) {
    return f;
  }
  if ((f = points_argument({prhs[1], "X", ""}, width)).failed) return f;

  // An empty X counts as 0 points, so neither branch below runs and the result is a 0-by-m matrix.
  const size_t points = mxIsEmpty(prhs[1]) ? 0 : mxGetM(prhs[1]);
  const double* x = mxGetPr(prhs[1]);
  // y owns the matrix until the release at the end, so a failure on the way leaves plhs[0] unset.
  Array y = double_matrix(points, static_cast<size_t>(m));
  if (y == nullptr) return failure(kModel, "not enough memory for the outputs");
  try {
    if (points == 1) {
      // A MATLAB row is the library's point: no copies.
      model.evaluate(x, mxGetPr(y.get()), options);
    } else if (points > 1) {
      // The library takes rows of points; MATLAB matrices hold columns.
      std::vector<double> in(points * static_cast<size_t>(width));
      std::vector<double> out(points * static_cast<size_t>(m));
      // Input i of point p moves from p + points * i to p * width + i. With 3 points and 2 inputs,
      // input 1 of point 1 goes from element 4 to element 3; the loop after the evaluation does
      // the reverse for the outputs.
      for (size_t p = 0; p < points; ++p)
        for (int i = 0; i < width; ++i) in[p * width + i] = x[p + points * i];
      model.evaluate(in.data(), out.data(), points, options);
      for (size_t p = 0; p < points; ++p)
        for (int o = 0; o < m; ++o) mxGetPr(y.get())[p + points * o] = out[p * m + o];
    }
  } catch (const tskfuzzy::Error& error) {
    return failure(kModel, "%s", error.what());
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for %lu points", static_cast<unsigned long>(points));
  }
  plhs[0] = y.release();
  return success();
}

Failure tsklinearize(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3 && nrhs != 4)
    return failure(kArguments, "expects MODEL, X, U and perhaps H or 'declared'");
  Failure f = result_count(nlhs, 3);
  if (f.failed) return f;
  tskfuzzy::Model model;
  if ((f = model_argument(prhs[0], model)).failed) return f;
  if ((f = evaluable(model, "MODEL")).failed) return f;
  const int m = model.outputs();
  // The inputs are taken as m states, one per output, and q external inputs. With 2 outputs and 3
  // inputs, q is 1, A is 2-by-2 and B is 2-by-1.
  const int q = model.inputs() - m;
  std::vector<double> x, u;
  if ((f = vector_argument({prhs[1], "X", "state input"}, m, x)).failed) return f;
  if ((f = vector_argument({prhs[2], "U", "external input"}, q, u)).failed) return f;
  // The closed form in one pass over the rules (linear, not quadratic, in
  // their number), the declared closed form, or differences of a step.
  tskfuzzy::LinearizeOptions options;
  std::string form;
  // Text as the fourth argument names a form, and anything else there is taken as a step, which is
  // checked further down.
  const bool differences = nrhs == 4 && !mxIsChar(prhs[3]);
  if (nrhs == 4 && !differences && (!text_of(prhs[3], form) || form != "declared"))
    return failure(kArguments, "the fourth argument must be a step H or 'declared'");
  // form is still empty when no text was given, so the default method stays in options.
  if (form == "declared") options.method = tskfuzzy::Linearizer::Declared;
  if (differences) {
    const mxArray* step = prhs[3];
    // The element count is tested before the value is read, and the order of the || chain matters:
    // an empty H has no element 0 to look at.
    if (!is_real_doubles(step) || mxGetNumberOfElements(step) != 1 ||
        !std::isfinite(mxGetPr(step)[0]) || mxGetPr(step)[0] == 0.0)
      return failure(kArguments, "H must be a finite real step other than 0");
    options.method = tskfuzzy::Linearizer::Differences;
    options.step = mxGetPr(step)[0];
  }

  tskfuzzy::Linearization l;
  try {
    // An entry that is infinite or huge is written all the same (in_range).
    l = model.linearize(x.data(), u.data(), options);
  } catch (const tskfuzzy::Error& error) {
    // Only a usage error is put down to the caller's arguments; the other library errors are
    // reported as failures of the evaluation at this point.
    return failure(error.kind() == tskfuzzy::ErrorKind::Usage ? kArguments : kEvaluation, "%s",
                   error.what());
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for the linearization");
  }
  Array a = double_matrix(m, m), b = double_matrix(m, q), y0 = double_matrix(m, 1);
  if (a == nullptr || b == nullptr || y0 == nullptr)
    return failure(kModel, "not enough memory for the linearization");
  // The library fills rows (one per output); MATLAB matrices hold columns.
  for (int i = 0; i < m; ++i) {
    // Row i, column t is element i * m + t in the library and i + m * t in MATLAB. For m = 2, the
    // entry in row 0, column 1 moves from element 1 to element 2.
    for (int t = 0; t < m; ++t)
      mxGetPr(a.get())[i + static_cast<size_t>(m) * t] = l.A[static_cast<size_t>(i) * m + t];
    for (int k = 0; k < q; ++k)
      mxGetPr(b.get())[i + static_cast<size_t>(m) * k] = l.B[static_cast<size_t>(i) * q + k];
    mxGetPr(y0.get())[i] = l.y0[i];
  }
  plhs[0] = a.release();
  // B and y0 are computed in any case but handed over only when asked for; otherwise their holders
  // free them on return.
  if (nlhs >= 2) plhs[1] = b.release();
  if (nlhs >= 3) plhs[2] = y0.release();
  return success();
}

Failure tskfiring(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 3) return failure(kArguments, "expects MODEL, OUTPUT and X");
  Failure f = result_count(nlhs, 2);
  if (f.failed) return f;
  tskfuzzy::Model model;
  if ((f = model_argument(prhs[0], model)).failed) return f;
  if ((f = evaluable(model, "MODEL")).failed) return f;
  const int n = model.inputs();
  int o = 0;
  // The caller counts outputs from 1, while o comes back counted from 0, as firing takes it.
  if ((f = index_argument({prhs[1], "OUTPUT", "an output of the model"}, model.outputs(), o))
          .failed)
    return f;
  std::vector<double> x;
  if ((f = vector_argument({prhs[2], "X", "input"}, n, x)).failed) return f;

  tskfuzzy::Firing firing;
  try {
    firing = model.firing(o, x.data());
  } catch (const tskfuzzy::Error& error) {
    return failure(kModel, "%s", error.what());
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for the firing degrees");
  }
  // The number of rules is read from the result, and it sets the rows of both matrices: w has one
  // column, dw one column per input.
  const size_t rules = firing.degrees.size();
  Array w = double_matrix(rules, 1), dw = double_matrix(rules, n);
  if (w == nullptr || dw == nullptr) return failure(kModel, "not enough memory for the degrees");
  for (size_t r = 0; r < rules; ++r) {
    mxGetPr(w.get())[r] = firing.degrees[r];
    // The gradients lie rule by rule and are spread into columns. With 4 rules and 2 inputs, rule
    // 1's slope for input 1 moves from element 3 to element 5.
    for (int j = 0; j < n; ++j) mxGetPr(dw.get())[r + rules * j] = firing.gradients[r * n + j];
  }
  plhs[0] = w.release();
  if (nlhs >= 2) plhs[1] = dw.release();
  return success();
}

}  // namespace tskmex
