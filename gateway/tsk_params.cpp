// tskparams: the antecedent or consequent parameters of a model, or of one
// rule, as a flat vector, read or written back into a copy of the model.
//
//   p = tskparams(model, kind)                     p = tskparams(model, kind, output, rule)
//   fis = tskparams(model, p, kind)                fis = tskparams(model, p, kind, output, rule)
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "tsk_support.h"

namespace tskmex {

namespace {

enum class Kind { Antecedents, Consequents };

bool same_word(const std::string& a, const char* b) {
  size_t k = 0;
  for (; k < a.size() && b[k] != '\0'; ++k) {
    char c = a[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[k]) return false;
  }
  return k == a.size() && b[k] == '\0';
}

Failure kind_argument(const mxArray* a, Kind& kind) {
  std::string text;
  if (text_of(a, text) && same_word(text, "antecedents")) {
    kind = Kind::Antecedents;
    return success();
  }
  if (text_of(a, text) && same_word(text, "consequents")) {
    kind = Kind::Consequents;
    return success();
  }
  return failure(kArguments, "KIND must be 'antecedents' or 'consequents'");
}

// The rule chosen by OUTPUT and RULE, 0-based; both -1 for the whole model.
struct Selection {
  int output = -1;
  int rule = -1;
  bool whole() const { return output < 0; }
};

Failure selection_arguments(System& model, const mxArray* output, const mxArray* rule,
                            Selection& s) {
  Failure f =
      index_argument({output, "OUTPUT", "an output of the model"}, model.outputs(), s.output);
  if (f.failed) return f;
  return index_argument({rule, "RULE", "a rule of that output"}, model.rules(s.output), s.rule);
}

int count(System& model, Kind kind, const Selection& s) {
  if (kind == Kind::Antecedents)
    return s.whole() ? NumbersOfAntecedentsData(model)
                     : NumbersOfAntecedentsData(model, s.output, s.rule);
  return s.whole() ? NumbersOfConsequentsData(model)
                   : NumbersOfConsequentsData(model, s.output, s.rule);
}

}  // namespace

Failure tskparams(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Writing when the second argument is the vector, reading when it is KIND.
  const bool writing = nrhs >= 2 && !mxIsChar(prhs[1]);
  const int kind_at = writing ? 2 : 1;
  if (nrhs != kind_at + 1 && nrhs != kind_at + 3)
    return failure(kArguments,
                   "expects MODEL, KIND and perhaps OUTPUT and RULE, or MODEL, P, KIND and "
                   "perhaps OUTPUT and RULE");
  if (nlhs > 1) return failure(kArguments, "gives one result");
  System model;
  FisNames names;
  Failure f = model_argument(prhs[0], model, names);
  if (f.failed) return f;
  Kind kind = Kind::Antecedents;
  if ((f = kind_argument(prhs[kind_at], kind)).failed) return f;
  Selection s;
  if (nrhs == kind_at + 3 &&
      (f = selection_arguments(model, prhs[kind_at + 1], prhs[kind_at + 2], s)).failed)
    return f;
  const int n = count(model, kind, s);

  if (!writing) {
    Array p = double_matrix(n, 1);
    double* values = mxGetPr(p.get());
    int got = n;
    if (n > 0) {
      if (kind == Kind::Antecedents)
        got = s.whole() ? getAntecedents(model, values)
                        : getAntecedents(model, values, s.output, s.rule);
      else
        got = s.whole() ? getConsequents(model, values)
                        : getConsequents(model, values, s.output, s.rule);
    }
    if (got != n) return failure(kModel, "the model's parameters cannot be read");
    plhs[0] = p.release();
    return success();
  }

  std::vector<double> values;
  if ((f = vector_argument({prhs[1], "P", "parameter"}, static_cast<size_t>(n), values)).failed)
    return f;
  int done;
  if (kind == Kind::Antecedents)
    done = s.whole() ? setAntecedents(model, values.data())
                     : setAntecedents(model, values.data(), s.output, s.rule);
  else
    done = s.whole() ? setConsequents(model, values.data())
                     : setConsequents(model, values.data(), s.output, s.rule);
  if (!done) return failure(kModel, "the parameters cannot be written into the model");
  Array fis;
  if ((f = model_structure(model, names, fis)).failed) return f;
  plhs[0] = fis.release();
  return success();
}

}  // namespace tskmex
