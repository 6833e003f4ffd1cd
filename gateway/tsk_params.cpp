// tskparams: the antecedent or consequent parameters of a model, or of one
// rule, as a flat vector, read or written back into a copy of the model.
//
//   p = tskparams(model, kind)                     p = tskparams(model, kind, output, rule)
//   fis = tskparams(model, p, kind)                fis = tskparams(model, p, kind, output, rule)
#include <algorithm>
#include <string>
#include <vector>

#include "tsk_support.h"

namespace tskmex {

namespace {

using tskfuzzy::Parameters;

bool same_word(const std::string& a, const char* b) {
  size_t k = 0;
  for (; k < a.size() && b[k] != '\0'; ++k) {
    char c = a[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[k]) return false;
  }
  return k == a.size() && b[k] == '\0';
}

Failure kind_argument(const mxArray* a, Parameters& kind) {
  std::string text;
  if (text_of(a, text) && same_word(text, "antecedents")) {
    kind = Parameters::Antecedents;
    return success();
  }
  if (text_of(a, text) && same_word(text, "consequents")) {
    kind = Parameters::Consequents;
    return success();
  }
  return failure(kArguments, "KIND must be 'antecedents' or 'consequents'");
}

// The rule chosen by OUTPUT and RULE, 0-based; both -1 for the whole model.
struct Selection {
  tskfuzzy::RulePick rule{-1, -1};
  bool whole() const { return rule.output < 0; }
};

Failure selection_arguments(const tskfuzzy::Model& model, const mxArray* output,
                            const mxArray* rule, Selection& s) {
  Failure f =
      index_argument({output, "OUTPUT", "an output of the model"}, model.outputs(), s.rule.output);
  if (f.failed) return f;
  return index_argument({rule, "RULE", "a rule of that output"}, model.rules(s.rule.output),
                        s.rule.rule);
}

// The parameters chosen, or the model with values written in their place.
Failure read_parameters(const tskfuzzy::Model& model, Parameters kind, const Selection& s,
                        std::vector<double>& values) {
  try {
    values = s.whole() ? model.parameters(kind) : model.parameters(kind, s.rule);
  } catch (const tskfuzzy::Error&) {
    return failure(kModel, "the model's parameters cannot be read");
  }
  return success();
}

Failure write_parameters(const tskfuzzy::Model& model, Parameters kind, const Selection& s,
                         const std::vector<double>& values, tskfuzzy::Model& written) {
  try {
    written = s.whole() ? model.with_parameters(kind, values)
                        : model.with_parameters(kind, s.rule, values);
  } catch (const tskfuzzy::Error&) {
    return failure(kModel, "the parameters cannot be written into the model");
  }
  return success();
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
  tskfuzzy::Model model;
  Failure f = model_argument(prhs[0], model);
  if (f.failed) return f;
  Parameters kind = Parameters::Antecedents;
  if ((f = kind_argument(prhs[kind_at], kind)).failed) return f;
  Selection s;
  if (nrhs == kind_at + 3 &&
      (f = selection_arguments(model, prhs[kind_at + 1], prhs[kind_at + 2], s)).failed)
    return f;
  std::vector<double> values;
  if ((f = read_parameters(model, kind, s, values)).failed) return f;

  if (!writing) {
    Array p = double_matrix(values.size(), 1);
    if (p == nullptr) return failure(kModel, "not enough memory for the parameters");
    std::copy(values.begin(), values.end(), mxGetPr(p.get()));
    plhs[0] = p.release();
    return success();
  }

  const size_t n = values.size();
  if ((f = vector_argument({prhs[1], "P", "parameter"}, n, values)).failed) return f;
  tskfuzzy::Model written;
  if ((f = write_parameters(model, kind, s, values, written)).failed) return f;
  Array fis;
  if ((f = model_structure(written, fis)).failed) return f;
  plhs[0] = fis.release();
  return success();
}

}  // namespace tskmex
