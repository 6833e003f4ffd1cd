// tskcodegen (see tsk_functions.h and toolbox/tskcodegen.m): a model as
// stand-alone C code, NAME.c and NAME.h.
#include <string>

#include "algorithms/codegen.h"
#include "api/error.h"
#include "tsk_options.h"

namespace tskmex {

// Turns a model into C source on disk: the argument count, the file name and the option pairs are
// checked first, then the model is imported and handed with its conjunction to write_system_code.
// Problems come back as a Failure value, and library exceptions from the writing step are
// converted to one here. mexFunction passes this function to run as a template argument.
Failure tskcodegen(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
  // MODEL and FILE plus whole name/value pairs make an even count, so prhs[k + 1] in the loop
  // below exists: with nrhs 6, k is 2 and then 4.
  if (nrhs < 2 || nrhs % 2 != 0)
    return failure(kArguments, "expects MODEL, FILE and option names with their values");
  if (nlhs > 0) return failure(kArguments, "gives no result");
  std::string file;
  // text_of accepts an empty array as text, so emptiness needs its own test.
  if (!text_of(prhs[1], file) || file.empty())
    return failure(kArguments, "FILE must be a file name, one row of text without NUL");
  tskfuzzy::CodegenOptions options;
  for (int k = 2; k < nrhs; k += 2) {
    std::string option;
    if (!text_of(prhs[k], option))
      return failure(kArguments, "an option name must be text: 'Name', 'Jacobian' or 'Float'");
    // Names match in any case; a repeated option keeps its last value.
    option = lower(option);
    if (option == "name") {
      if (!text_of(prhs[k + 1], options.name) || options.name.empty())
        return failure(kArguments, "the value of 'Name' must be a C identifier, as text");
    } else if (option == "jacobian" || option == "float") {
      bool value = false;
      if (!switch_value(prhs[k + 1], value))
        return failure(kArguments, "the value of '%s' must be true or false", option.c_str());
      (option == "jacobian" ? options.jacobian : options.single_precision) = value;
    } else {
      return failure(kArguments, "unknown option '%s': 'Name', 'Jacobian' or 'Float'",
                     option.c_str());
    }
  }
  // Imported only after the options pass, so a mistyped option fails before any model file is
  // read.
  tskfuzzy::Model model;
  Failure f = model_argument(prhs[0], model);
  if (f.failed) return f;
  try {
    tskfuzzy::write_system_code(model.system(), model.description(), model.conjunction(), file,
                                options);
  } catch (const tskfuzzy::Error& error) {
    switch (error.kind()) {
      case tskfuzzy::ErrorKind::Usage:
        return failure(kArguments, "%s", error.what());
      case tskfuzzy::ErrorKind::File:
        return failure(kFile, "%s", error.what());
      // Unlike failure_of, this reports every remaining kind, Data included, as tsk:evaluation.
      default:
        return failure(kEvaluation, "%s", error.what());
    }
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for the code of this model");
  }
  return success();
}

}  // namespace tskmex

void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  tskmex::run<tskmex::tskcodegen>(nlhs, plhs, nrhs, prhs);
}
