// tsksim and tskequilibria: the closed loop of a plant model in state-space
// layout (api/simulation.h).
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "algorithms/number_text.h"
#include "api/simulation.h"
#include "tsk_options.h"

namespace tskmex {

namespace {

// Runs a plant model, alone or with a controller, through the library's simulation or its search
// for equilibria, and hands the results back as host arrays. Both functions check the plant first,
// because its output and input counts fix the sizes expected of the state and the external inputs.
// They then fill an options struct from the name/value pairs, call the library with its exceptions
// turned into Failures, and copy its row-ordered results into column-ordered matrices. Slots in
// plhs are filled last, once nothing can fail any more.
Failure choice(const Option& o, const char* first, const char* second, bool& is_second) {
  std::string text;
  if (text_of(o.value, text)) {
    text = lower(text);
    if (text == first || text == second) {
      is_second = text == second;
      return success();
    }
  }
  return failure(kArguments, "the value of '%s' must be '%s' or '%s'", o.name.c_str(), first,
                 second);
}

// real_value has already refused NaN and infinity, so only the sign is left to check. value is
// overwritten even on failure, which does no harm as the callers then give up the whole call.
Failure positive(const Option& o, double& value) {
  if (!real_value(o.value, value) || !(value > 0))
    return failure(kArguments, "the value of '%s' must be a finite number above 0", o.name.c_str());
  return success();
}

// The plant's first inputs are its states, one per output, and the rest are external: 5 inputs and
// 3 outputs leave 2. The comparison keeps a negative difference from wrapping to a huge size_t.
size_t externals_of(const tskfuzzy::Model& plant) {
  return static_cast<size_t>(plant.inputs() > plant.outputs() ? plant.inputs() - plant.outputs()
                                                              : 0);
}

// values must hold rows * columns numbers, row after row. In a 2-by-3 matrix, row 1, column 0
// moves from values[3] to out[1]. The result is null when there is no memory, which the caller has
// to check.
Array column_matrix(const std::vector<double>& values, size_t rows, size_t columns) {
  Array a = double_matrix(rows, columns);
  if (a == nullptr) return a;
  double* out = mxGetPr(a.get());
  for (size_t r = 0; r < rows; ++r)
    for (size_t c = 0; c < columns; ++c) out[c * rows + r] = values[r * columns + c];
  return a;
}

}  // namespace

Failure tsksim(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 2) return failure(kArguments, "expects PLANT, X0 and options");
  if (nlhs > 4) return failure(kArguments, "gives at most four results: T, X, U and Y");
  std::vector<Option> given;
  Failure f = options_argument(
      nrhs, prhs, 2,
      "'Steps', 'Until', 'Dt', 'Reading', 'Controller', 'U', 'Interpolation', 'RelTol', "
      "'AbsTol'",
      given);
  if (f.failed) return f;
  // controller is declared outside the option loop because options keeps a pointer to it, which
  // must stay valid until simulate returns.
  tskfuzzy::Model plant, controller;
  if ((f = model_argument(prhs[0], plant)).failed) return f;
  if ((f = evaluable(plant, "PLANT")).failed) return f;
  std::vector<double> x0;
  if ((f = vector_argument({prhs[1], "X0", "state"}, static_cast<size_t>(plant.outputs()), x0))
          .failed)
    return f;
  tskfuzzy::SimulationOptions options;
  const size_t q = externals_of(plant);
  // -1 stands for "not given"; the values accepted below are 0 or more, so 0 still counts as
  // given.
  double steps = -1, until = -1;
  for (const Option& o : given) {
    const std::string& n = o.name;
    bool second = false;
    long long whole = 0;
    if (n == "steps") {
      if (!whole_value(o.value, 0, 1e9, whole))
        return failure(kArguments, "the value of 'steps' must be a whole number from 0 to 1e9");
      steps = static_cast<double>(whole);
    } else if (n == "until") {
      if (!real_value(o.value, until) || until < 0)
        return failure(kArguments, "the value of 'until' must be a time of 0 or more");
    } else if (n == "dt") {
      if ((f = positive(o, options.dt)).failed) return f;
    } else if (n == "reltol") {
      if ((f = positive(o, options.relative_tolerance)).failed) return f;
    } else if (n == "abstol") {
      if ((f = positive(o, options.absolute_tolerance)).failed) return f;
    } else if (n == "reading") {
      if ((f = choice(o, "discrete", "continuous", second)).failed) return f;
      options.reading = second ? tskfuzzy::Reading::Continuous : tskfuzzy::Reading::Discrete;
    } else if (n == "interpolation") {
      if ((f = choice(o, "hold", "linear", second)).failed) return f;
      options.input.interpolation =
          second ? tskfuzzy::Interpolation::Linear : tskfuzzy::Interpolation::Hold;
    } else if (n == "controller") {
      if ((f = model_argument(o.value, controller)).failed) return f;
      options.controller = &controller;
    } else if (n == "u") {
      Table table;
      if ((f = table_argument({o.value, "the value of 'u'", "time, [t u1 ... uq]"}, table)).failed)
        return f;
      // Checked before the rows are split, since the slices below take the first column as the
      // time and the other q as inputs.
      if (table.columns != q + 1)
        return failure(kArguments,
                       "the value of 'u' must have %d columns, the time and the plant's %d "
                       "external inputs",
                       static_cast<int>(q + 1), static_cast<int>(q));
      for (size_t r = 0; r < table.rows; ++r) {
        options.input.times.push_back(table.values[r * table.columns]);
        // With q = 2 a row has 3 columns, so for r = 1 the time is values[3] and the inputs are
        // values[4] and values[5].
        options.input.values.insert(options.input.values.end(),
                                    table.values.begin() + r * table.columns + 1,
                                    table.values.begin() + (r + 1) * table.columns);
      }
    } else {
      return failure(kArguments,
                     "unknown option '%s': 'Steps', 'Until', 'Dt', 'Reading', 'Controller', "
                     "'U', 'Interpolation', 'RelTol' or 'AbsTol'",
                     n.c_str());
    }
  }
  // The rows, as tsk simulate counts them.
  if (steps >= 0 && until >= 0) return failure(kArguments, "give 'Steps' or 'Until', not both");
  // Done after the loop because 'Dt' may be given after 'Until'. The 1e-9 makes up for rounding:
  // 0.3 / 0.1 comes out just below 3, and floor alone would lose the last step.
  if (until >= 0) steps = std::floor(until / options.dt + 1e-9);
  // Still negative only when neither option was given; the last time of the table then sets the
  // length. A negative last time counts as 0 and gives no steps.
  if (steps < 0) {
    if (options.input.times.empty())
      return failure(kArguments,
                     "give 'Steps' or 'Until' (or a table 'U', whose last time ends the run)");
    steps = std::floor(std::max(options.input.times.back(), 0.0) / options.dt + 1e-9);
  }
  // 'Steps' is already limited to 1e9, but a long 'Until' or table over a small 'Dt' is not: 1e6 /
  // 1e-6 would be 1e12 steps. The check has to come before the cast.
  if (steps > 1e9) return failure(kArguments, "at most 1e9 steps of 'Dt'");
  options.steps = static_cast<size_t>(steps);
  tskfuzzy::Trajectory r;
  try {
    r = tskfuzzy::simulate(plant, x0, options);
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kEvaluation, "not enough memory for the trajectory");
  }
  // These are only queued here; run() raises them after this frame has gone, even if the results
  // below cannot be allocated.
  for (const tskfuzzy::RangeExit& e : r.range_exits)
    warn_at_end(e.variable + " left its range [" + shortest_text(e.range.min) + ", " +
                    shortest_text(e.range.max) + "] at step " + std::to_string(e.step) +
                    " (t = " + shortest_text(e.t) + "): " + shortest_text(e.value),
                "tsk:range");
  // A stop is not a failure: its text becomes a warning and the rows of the trajectory are still
  // returned.
  if (!r.stop.empty()) warn_at_end(r.stop, "tsk:stopped");
  const size_t rows = r.rows(), m = static_cast<size_t>(r.states);
  // All four are built and checked before one is released, so that plhs is never left partly
  // filled. Without external inputs U has rows but no columns.
  Array results[4] = {column_matrix(r.t, rows, 1), column_matrix(r.x, rows, m),
                      column_matrix(r.u, rows, q), column_matrix(r.y, rows, m)};
  for (const Array& a : results)
    if (a == nullptr) return failure(kEvaluation, "not enough memory for the trajectory");
  // With nlhs 0 the host still takes one result, for ans. The check of nlhs at the top keeps k
  // within the four results.
  for (int k = 0; k < (nlhs > 0 ? nlhs : 1); ++k) plhs[k] = results[k].release();
  return success();
}

Failure tskequilibria(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1) return failure(kArguments, "expects PLANT and options");
  if (nlhs > 1) return failure(kArguments, "gives one result");
  std::vector<Option> given;
  Failure f = options_argument(nrhs, prhs, 1, "'Controller', 'U', 'Reading', 'Starts'", given);
  if (f.failed) return f;
  // As in tsksim, controller must outlive the call that reads it through options.
  tskfuzzy::Model plant, controller;
  if ((f = model_argument(prhs[0], plant)).failed) return f;
  if ((f = evaluable(plant, "PLANT")).failed) return f;
  tskfuzzy::EquilibriumOptions options;
  for (const Option& o : given) {
    const std::string& n = o.name;
    bool second = false;
    long long whole = 0;
    if (n == "controller") {
      if ((f = model_argument(o.value, controller)).failed) return f;
      options.controller = &controller;
    } else if (n == "u") {
      // One constant value per external input here, not a table over time as in tsksim.
      if ((f = vector_argument({o.value, "the value of 'u'", "external input of the plant"},
                               externals_of(plant), options.u))
              .failed)
        return f;
    } else if (n == "reading") {
      // The order of the two words is the reverse of that in tsksim, so second means discrete
      // here.
      if ((f = choice(o, "continuous", "discrete", second)).failed) return f;
      options.reading = second ? tskfuzzy::Reading::Discrete : tskfuzzy::Reading::Continuous;
    } else if (n == "starts") {
      if (!whole_value(o.value, 1, 1000, whole))
        return failure(kArguments, "the value of 'starts' must be a whole number from 1 to 1000");
      options.starts_per_state = static_cast<int>(whole);
    } else {
      return failure(kArguments, "unknown option '%s': 'Controller', 'U', 'Reading' or 'Starts'",
                     n.c_str());
    }
  }
  std::vector<tskfuzzy::Equilibrium> found;
  try {
    found = tskfuzzy::equilibria(plant, options);
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kEvaluation, "not enough memory for the equilibria");
  }
  const char* fields[] = {"x", "u", "A", "eigenvalues", "verdict", "residual", "in_range"};
  // One element per equilibrium; if none is found, the result is a 1-by-0 structure that still has
  // its fields. The 7 must match the length of fields, and the names set below must match its
  // entries.
  Array s(mxCreateStructMatrix(1, found.size(), 7, fields));
  if (s == nullptr) return failure(kEvaluation, "not enough memory for the equilibria");
  const size_t m = static_cast<size_t>(plant.outputs());
  for (size_t k = 0; k < found.size(); ++k) {
    const tskfuzzy::Equilibrium& e = found[k];
    bool complex = false;
    // One nonzero imaginary part makes the whole column complex; otherwise it stays real and has
    // no imaginary array to write to. For -1+2i and -1-2i the real parts are -1, -1 and the
    // imaginary ones 2, -2.
    for (const std::complex<double>& z : e.eigenvalues) complex |= z.imag() != 0;
    mxArray* eigen = mxCreateDoubleMatrix(e.eigenvalues.size(), 1, complex ? mxCOMPLEX : mxREAL);
    if (eigen != nullptr) {
      for (size_t j = 0; j < e.eigenvalues.size(); ++j) {
        mxGetPr(eigen)[j] = e.eigenvalues[j].real();
        if (complex) mxGetPi(eigen)[j] = e.eigenvalues[j].imag();
      }
    }
    // release() gives each array up to the structure, which owns its fields from then on and frees
    // them with itself.
    mxSetField(s.get(), k, "x", column_matrix(e.x, e.x.size(), 1).release());
    mxSetField(s.get(), k, "u", column_matrix(e.u, e.u.size(), 1).release());
    // The Jacobian is square, one row and column per state, so a missed change from row to column
    // order would show only as a transposed A, not as a wrong size.
    mxSetField(s.get(), k, "A", column_matrix(e.jacobian, m, m).release());
    mxSetField(s.get(), k, "eigenvalues", eigen);
    mxSetField(s.get(), k, "verdict", mxCreateString(tskfuzzy::stability_name(e.stability)));
    mxSetField(s.get(), k, "residual", mxCreateDoubleScalar(e.residual));
    // A logical rather than a double, so that the host can use the field directly as a condition
    // or an index mask.
    mxArray* in_range = mxCreateLogicalMatrix(1, 1);
    if (in_range != nullptr) static_cast<mxLogical*>(mxGetData(in_range))[0] = e.in_range;
    mxSetField(s.get(), k, "in_range", in_range);
  }
  plhs[0] = s.release();
  return success();
}

}  // namespace tskmex
