// tskfit and tskgenfis: models from data (api/fit.h) as FIS structures.
#include <cstdio>
#include <string>
#include <vector>

#include "api/fit.h"
#include "matlab/fis_files.h"
#include "model/constants.h"
#include "tsk_options.h"

namespace tskmex {

namespace {

// These names are shown when an option is unknown. They repeat the branches of fit_options by
// hand, so an option added there needs adding here too.
constexpr char kStructureOptions[] =
    "'Structure', 'Functions', 'Type', 'Ranges', 'Radius', 'Clusters', 'Exponent', 'Shared', "
    "'LeastSquares', 'Ridge', 'Seed', 'Threads', 'InputNames', 'OutputNames', 'Name'";
// Added to the message only for tskfit, since tskgenfis does not take these options.
constexpr char kTuningOptions[] =
    "'Tuning', 'Epochs', 'Step', 'Patience', 'Tie', 'FrozenInputs', 'FrozenOutputs', 'Display'";

// Names from a cell array of texts, one per variable.
Failure names_option(const Option& o, const char* which,
                     std::vector<tskfuzzy::Variable>& variables) {
  const mxArray* a = o.value;
  // Cleared first, so that the option replaces names already held instead of adding to them.
  variables.clear();
  if (a == nullptr || !mxIsCell(a))
    return failure(kArguments, "the value of '%s' must be a cell array of %s names", o.name.c_str(),
                   which);
  for (size_t k = 0; k < mxGetNumberOfElements(a); ++k) {
    std::string name;
    if (!text_of(mxGetCell(a, k), name))
      return failure(kArguments, "the value of '%s' must be a cell array of %s names",
                     o.name.c_str(), which);
    // Only the name is given here, and the variable's range keeps its default value. The number of
    // names is not compared with the data at this point.
    variables.push_back({name, {}});
  }
  return success();
}

// Gives the position of the text in names, which must be in lower case because the value is
// lowered before the comparison. Callers use picked as an index into a table in the same order;
// after a failure it is no valid index.
Failure choice(const Option& o, const std::vector<std::string>& names, std::size_t& picked) {
  std::string text;
  if (text_of(o.value, text)) {
    text = lower(text);
    for (picked = 0; picked < names.size(); ++picked)
      if (names[picked] == text) return success();
  }
  // Reached when the value is no text or matches no name. The names are joined for the message, so
  // {auto, grid, cmeans} reads 'auto', 'grid' or 'cmeans'.
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k)
    list += (k == 0 ? "'" : k + 1 == names.size() ? " or '" : ", '") + names[k] + "'";
  return failure(kArguments, "the value of '%s' must be %s", o.name.c_str(), list.c_str());
}

// what completes the sentence after "must be", so it is a phrase without a full stop.
Failure bad_value(const Option& o, const char* what) {
  return failure(kArguments, "the value of '%s' must be %s", o.name.c_str(), what);
}

// The options, as tsk fit takes them: 'Functions' without 'Structure' asks
// for a grid, 'Clusters' without it for fuzzy c-means. tuning: whether the
// tuning's options are taken (tskfit) or unknown (tskgenfis).
Failure fit_options(const std::vector<Option>& given, bool tuning, tskfuzzy::FitOptions& f,
                    bool& display) {
  // Set at once, so that the caller gets a defined value even when an option fails later.
  display = false;
  bool structure_given = false;
  // A first pass looks for 'Structure' anywhere in the list, so the order of the options does not
  // matter: 'Functions' placed before or after 'Structure' leaves the named structure in force.
  for (const Option& o : given) structure_given |= o.name == "structure";
  // The options are applied in the order given. With both 'Functions' and 'Clusters' but no
  // 'Structure', the later of the two decides the structure. Names are compared in lower case, so
  // given must hold them that way.
  for (const Option& o : given) {
    const std::string& n = o.name;
    std::size_t picked = 0;
    long long whole = 0;
    std::vector<long long> wholes;
    Failure f_ = success();
    if (n == "structure") {
      if ((f_ = choice(o, {"auto", "grid", "subtractive", "cmeans"}, picked)).failed) return f_;
      // The order must match the names passed to choice above, because picked indexes this array.
      const tskfuzzy::Structure kinds[] = {
          tskfuzzy::Structure::Automatic, tskfuzzy::Structure::Grid,
          tskfuzzy::Structure::Subtractive, tskfuzzy::Structure::CMeans};
      f.structure = kinds[picked];
    } else if (n == "functions") {
      // An empty vector is refused here; whether the count fits the number of inputs is not tested
      // in this function.
      if (!whole_values(o.value, 1, 1000, wholes) || wholes.empty())
        return bad_value(o, "a number of functions per input, or one for all, from 1 to 1000");
      f.functions.assign(wholes.begin(), wholes.end());
      if (!structure_given) f.structure = tskfuzzy::Structure::Grid;
    } else if (n == "type") {
      std::string type;
      if (text_of(o.value, type)) {
        // The value is put in capitals to match MF_NAMES. The conversion covers a to z only and so
        // does not depend on the locale.
        for (char& c : type) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        // The toolkit's name for the bell function is turned into the one in MF_NAMES, so
        // 'gbellmf' and 'bellmf' pick the same type.
        if (type == "GBELLMF") type = "BELLMF";
        // Starts at 1 so that 0 can mean that nothing matched. The entry at index 0 therefore
        // cannot be chosen by name.
        for (int k = 1; k < MF_TYPE_COUNT; ++k)
          if (type == MF_NAMES[k]) picked = static_cast<std::size_t>(k);
      }
      if (picked == 0) return bad_value(o, "the name of a membership function type, as 'gaussmf'");
      f.type = static_cast<TYPE_MF>(picked);
    } else if (n == "ranges") {
      const mxArray* a = o.value;
      // The order of the tests matters: the class and the dimensions are checked before the
      // columns are counted and the values read.
      if (a == nullptr || !is_real_doubles(a) || mxGetNumberOfDimensions(a) != 2 ||
          mxGetN(a) != 2 || mxGetM(a) == 0)
        return bad_value(o, "a matrix of one row [MIN MAX] per input");
      const double* v = mxGetPr(a);
      const size_t rows = mxGetM(a);
      f.ranges.clear();
      // The matrix lies in columns, with all minima before the maxima. With 3 rows, the range of
      // row 1 is v[1] and v[3 + 1].
      for (size_t r = 0; r < rows; ++r) f.ranges.push_back({v[r], v[rows + r]});
    } else if (n == "radius" || n == "exponent" || n == "ridge" || (tuning && n == "step")) {
      // These four share one reading, and the chain below picks the field to set. Its last case is
      // the step, which gets here only with tuning; in tskgenfis 'Step' falls through to the
      // unknown option.
      double v = 0;
      if (!real_value(o.value, v)) return bad_value(o, "a finite real number");
      (n == "radius"     ? f.radius
       : n == "exponent" ? f.exponent
       : n == "ridge"    ? f.ridge
                         : f.step) = v;
    } else if (n == "clusters") {
      // The upper limit also keeps the value well inside an int, so the cast below loses nothing.
      if (!whole_value(o.value, 1, 100000, whole))
        return bad_value(o, "a whole number of clusters from 1 to 100000");
      f.clusters = static_cast<int>(whole);
      if (!structure_given) f.structure = tskfuzzy::Structure::CMeans;
    } else if (n == "shared" || (tuning && (n == "tie" || n == "display"))) {
      // display is an argument of its own and no field of f, because it steers only the printing
      // in tskfit.
      bool v = false;
      if (!switch_value(o.value, v)) return bad_value(o, "true or false");
      (n == "shared" ? f.shared : n == "tie" ? f.tie : display) = v;
    } else if (n == "leastsquares") {
      if ((f_ = choice(o, {"global", "local"}, picked)).failed) return f_;
      f.least_squares =
          picked == 0 ? tskfuzzy::LeastSquares::Global : tskfuzzy::LeastSquares::Local;
    } else if (n == "seed") {
      // The limit is 2^32 - 1, the largest value of a 32-bit unsigned, so the cast below keeps
      // every accepted seed as it is.
      if (!whole_value(o.value, 0, 4294967295.0, whole))
        return bad_value(o, "a whole number from 0 to 4294967295");
      f.seed = static_cast<unsigned>(whole);
    } else if (n == "threads") {
      if (!whole_value(o.value, 0, 4096, whole))
        return bad_value(o, "a whole number of threads from 0 (all) to 4096");
      f.threads = static_cast<unsigned>(whole);
    } else if (n == "inputnames" || n == "outputnames") {
      // The same test chooses the word for the message and the list to fill, so the two conditions
      // must stay alike.
      if ((f_ = names_option(o, n == "inputnames" ? "input" : "output",
                             n == "inputnames" ? f.description.inputs : f.description.outputs))
              .failed)
        return f_;
    } else if (n == "name") {
      if (!text_of(o.value, f.description.name)) return bad_value(o, "text");
    } else if (tuning && n == "tuning") {
      if ((f_ = choice(o, {"lm", "lm-all", "hybrid", "none"}, picked)).failed) return f_;
      // 'lm' and 'lm-all' lead to the same method, which is why it stands twice; only
      // all_parameters below tells them apart.
      const tskfuzzy::Tuning kinds[] = {tskfuzzy::Tuning::LevenbergMarquardt,
                                        tskfuzzy::Tuning::LevenbergMarquardt,
                                        tskfuzzy::Tuning::Hybrid, tskfuzzy::Tuning::None};
      f.tuning = kinds[picked];
      // Written for each of the four names, so a choice other than 'lm-all' also switches it off.
      f.all_parameters = picked == 1;
    } else if (tuning && (n == "epochs" || n == "patience")) {
      if (!whole_value(o.value, 0, 100000000, whole))
        return bad_value(o, "a whole number from 0 to 100000000");
      (n == "epochs" ? f.epochs : f.patience) = static_cast<int>(whole);
    } else if (tuning && (n == "frozeninputs" || n == "frozenoutputs")) {
      // The limit of 1e9 keeps each number inside an int. The upper bound that depends on the data
      // is tested in tskfit, where the number of inputs and outputs is known.
      if (!whole_values(o.value, 1, 1e9, wholes)) return bad_value(o, "a vector of numbers from 1");
      std::vector<int>& into = n == "frozeninputs" ? f.frozen_inputs : f.frozen_outputs;
      into.clear();
      // The caller counts from 1 and the library from 0, so [1 3] is stored as 0 and 2.
      for (long long k : wholes) into.push_back(static_cast<int>(k - 1));
    } else {
      return failure(kArguments, "unknown option '%s': %s%s%s", n.c_str(), kStructureOptions,
                     tuning ? ", " : "", tuning ? kTuningOptions : "");
    }
  }
  return success();
}

// X and Y as the library's view of them: Y a matrix of one row per row of X,
// or a vector of one value per row of X.
Failure data_argument(const mxArray* x, const mxArray* y, const char* x_name, const char* y_name,
                      Table& xt, Table& yt, tskfuzzy::DataView& view) {
  // The view made at the end points into xt and yt and copies nothing. The caller therefore owns
  // both tables and must keep them alive and unchanged for as long as the view is used.
  Failure f = table_argument({x, x_name, "sample"}, xt);
  if (f.failed) return f;
  if ((f = table_argument({y, y_name, "sample"}, yt)).failed) return f;
  // A row vector Y is taken as one output. With 5 samples, a 1-by-5 Y becomes 5-by-1; swapping the
  // sizes is enough, as a vector's elements lie in the same order either way. With a single
  // sample, a 1-by-3 Y stays one row of three outputs.
  if (yt.rows == 1 && yt.columns == xt.rows && xt.rows > 1) std::swap(yt.rows, yt.columns);
  // Compared after the swap, so a row vector of the right length passes.
  if (yt.rows != xt.rows)
    return failure(kData, "%s has %.0f rows and %s %.0f: one row per sample in both", x_name,
                   static_cast<double>(xt.rows), y_name, static_cast<double>(yt.rows));
  view = tskfuzzy::DataView{xt.values.data(), yt.values.data(), xt.rows,
                            static_cast<int>(xt.columns), static_cast<int>(yt.columns)};
  return success();
}

// The model as the FIS structure that tskread gives for the FIS file it
// writes: the toolkit's layout, names and ranges.
Failure fis_of(const tskfuzzy::Model& model, Array& fis) {
  // The model is written as FIS text in memory and read back, so no file is touched. The text call
  // stands outside a try of its own: both callers run this function inside theirs.
  const std::string text = model.text(tskfuzzy::ModelFormat::Fis);
  std::string error;
  // fis takes ownership of the new structure and drops what it held before.
  fis.reset(fisfile::read_fis_text(text, "the fitted model", fisfile::FisLayout::Toolkit, &error));
  if (fis == nullptr) return failure(kModel, "%s", error.c_str());
  return success();
}

// The history as a structure of columns, as tskfuzzy.fit gives it.
Array history_of(const tskfuzzy::FitResult& r) {
  // The first three names must keep the order of the columns below, since c indexes both.
  const char* fields[] = {"epoch",      "training",      "checking",
                          "best_epoch", "best_training", "best_checking"};
  Array s(mxCreateStructMatrix(1, 1, 6, fields));
  if (s == nullptr) return s;
  // One row per record of the history; without records the columns are 0-by-1.
  const size_t n = r.history.size();
  mxArray* columns[3] = {mxCreateDoubleMatrix(n, 1, mxREAL), mxCreateDoubleMatrix(n, 1, mxREAL),
                         mxCreateDoubleMatrix(n, 1, mxREAL)};
  for (int c = 0; c < 3; ++c) {
    if (columns[c] == nullptr) continue;
    double* v = mxGetPr(columns[c]);
    for (size_t k = 0; k < n; ++k)
      v[k] = c == 0 ? r.history[k].epoch : c == 1 ? r.history[k].training : r.history[k].checking;
    // The structure owns the column from here, so there is nothing to free at the end.
    mxSetField(s.get(), 0, fields[c], columns[c]);
  }
  mxSetField(s.get(), 0, "best_epoch", mxCreateDoubleScalar(r.best_epoch));
  // The training and checking values held directly in the result go into the best_ fields, beside
  // the columns that hold the value of each epoch.
  mxSetField(s.get(), 0, "best_training", mxCreateDoubleScalar(r.training));
  mxSetField(s.get(), 0, "best_checking", mxCreateDoubleScalar(r.checking));
  return s;
}

}  // namespace

Failure tskfit(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 2) return failure(kArguments, "expects X, Y, perhaps XCHECK and YCHECK, and options");
  if (nlhs > 2) return failure(kArguments, "gives at most two results: FIS and HISTORY");
  // Checking data: two numeric arguments after X and Y.
  const bool checked = nrhs >= 4 && !mxIsChar(prhs[2]);
  // Declared before the views because those point into these tables, which have to last until fit
  // has returned.
  Table x, y, xc, yc;
  tskfuzzy::DataView training, checking;
  Failure f = data_argument(prhs[0], prhs[1], "X", "Y", x, y, training);
  if (f.failed) return f;
  if (checked) {
    if ((f = data_argument(prhs[2], prhs[3], "XCHECK", "YCHECK", xc, yc, checking)).failed)
      return f;
    // The same columns are needed in both sets, since one model is measured on each of them.
    if (checking.inputs != training.inputs || checking.outputs != training.outputs)
      return failure(kData, "XCHECK and YCHECK have %d and %d columns where X and Y have %d and %d",
                     checking.inputs, checking.outputs, training.inputs, training.outputs);
  }
  std::vector<Option> given;
  // Options start at argument index 4 after XCHECK and YCHECK, and at 2 without them.
  if ((f = options_argument(nrhs, prhs, checked ? 4 : 2, "see the help of tskfit", given)).failed)
    return f;
  tskfuzzy::FitOptions options;
  bool display = false;
  if ((f = fit_options(given, true, options, display)).failed) return f;
  // Numbered from 1 here, from 0 in the library's own reports: checked here.
  for (int k : options.frozen_inputs)
    if (k >= training.inputs)
      return failure(kArguments, "the value of 'frozeninputs' must hold inputs from 1 to %d",
                     training.inputs);
  // As for the inputs, k already counts from 0: with 2 outputs, the caller's 3 is held as 2 and
  // refused, while the message speaks of 1 to 2.
  for (int k : options.frozen_outputs)
    if (k >= training.outputs)
      return failure(kArguments, "the value of 'frozenoutputs' must hold outputs from 1 to %d",
                     training.outputs);
  // The callback holds references to options and checked, so it may run only while this call is
  // active. Without 'Display' no callback is set.
  if (display)
    options.progress = [&](int epoch, double train, double check) {
      if (checked)
        mexPrintf("epoch %d/%d  training %.6g  checking %.6g\n", epoch, options.epochs, train,
                  check);
      else
        mexPrintf("epoch %d/%d  training %.6g\n", epoch, options.epochs, train);
    };
  tskfuzzy::FitResult result;
  Array fis, history;
  try {
    result = tskfuzzy::fit(training, options, checked ? &checking : nullptr);
    // Kept inside the try because turning the model into text can raise the same errors as the
    // fit.
    if ((f = fis_of(result.model, fis)).failed) return f;
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kData, "not enough memory to fit a model to this data");
  }
  // The history is built only when a second result is asked for. Both results are complete before
  // plhs is touched, so a failure leaves no output half set.
  if (nlhs > 1 && (history = history_of(result)) == nullptr)
    return failure(kModel, "not enough memory for the history");
  plhs[0] = fis.release();
  if (nlhs > 1) plhs[1] = history.release();
  return success();
}

// Takes the same path as tskfit but without checking data, tuning or a history: generate builds
// the model from the data and fis_of turns it into a structure.
Failure tskgenfis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 2) return failure(kArguments, "expects X, Y and options");
  if (nlhs > 1) return failure(kArguments, "gives one result");
  Table x, y;
  tskfuzzy::DataView data;
  Failure f = data_argument(prhs[0], prhs[1], "X", "Y", x, y, data);
  if (f.failed) return f;
  std::vector<Option> given;
  if ((f = options_argument(nrhs, prhs, 2, "see the help of tskgenfis", given)).failed) return f;
  tskfuzzy::FitOptions options;
  // Needed only as an argument of fit_options, which leaves it false when tuning options are not
  // taken.
  bool display = false;
  // With false, a tuning option such as 'Epochs' is reported as unknown instead of being ignored.
  if ((f = fit_options(given, false, options, display)).failed) return f;
  Array fis;
  try {
    if ((f = fis_of(tskfuzzy::generate(data, options), fis)).failed) return f;
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kData, "not enough memory for a model of this data");
  }
  plhs[0] = fis.release();
  return success();
}

}  // namespace tskmex
