// tsk subsystem: the MEX function subsystem run in the substitute host.
#include <cstring>

#include "algorithms/utilities.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "mex_host.h"

namespace cli {

namespace {

mxArray* to_mx(const Matrix& matrix) {
  mxArray* array = mxCreateDoubleMatrix(matrix.rows, matrix.cols, mxREAL);
  if (!matrix.values.empty())
    std::memcpy(mxGetPr(array), matrix.values.data(), matrix.values.size() * sizeof(double));
  return array;
}

}  // namespace

int run_subsystem(const Args& args) {
  if (args.positional.size() != 3) return usage("expected MODEL OUTPUTS RULES");
  const std::string* out = option(args, "-o");
  if (out && cli::format_of(*out) == Format::None)
    return usage("-o " + *out + ": the file name must end in .fis or .txt");
  Matrix outputs, rules;
  if (!cli::parse_matrix(args.positional[1], outputs))
    return usage("OUTPUTS: not a list of numbers: " + args.positional[1]);
  if (!cli::parse_matrix(args.positional[2], rules))
    return usage("RULES: not a list of numbers: " + args.positional[2]);

  mexhost::Array model(mxCreateString(args.positional[0].c_str()));
  mexhost::Array outputs_mx(to_mx(outputs));
  mexhost::Array rules_mx(to_mx(rules));
  const mxArray* prhs[] = {model.get(), outputs_mx.get(), rules_mx.get()};
  mxArray* plhs[1] = {nullptr};
  // The MEX function's own reports are the whole error text.
  const int ended = mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem");
  mexhost::Array fis(plhs[0]);
  if (ended || !fis) return kModel;

  if (!out) {
    return write_to_stdout("subsystem.fis", [&](const std::string& path) {
      return write_fis(fis.get(), path, "standard output");
    });
  }
  if (cli::format_of(*out) == Format::Fis) return write_fis(fis.get(), *out, *out);
  System reduced;
  if (!FIS2System(fis.get(), reduced)) return fail(kModel, "cannot read back the reduced model");
  return write_model(reduced, *out);
}

}  // namespace cli
