// What the tsk MEX functions share: failures, owned arrays, argument checks
// and the model argument, read as subsystem reads it.
#ifndef TSK_GATEWAY_TSK_SUPPORT_H
#define TSK_GATEWAY_TSK_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "api/model.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "model/system.h"
#include "tsk_functions.h"

namespace tskmex {

inline constexpr char kArguments[] = "tsk:arguments";
inline constexpr char kModel[] = "tsk:model";
inline constexpr char kFile[] = "tsk:file";
inline constexpr char kEvaluation[] = "tsk:evaluation";
inline constexpr char kData[] = "tsk:data";

Failure success();
// An Error of the library as the failure of a tsk function: File as
// tsk:file, Usage as tsk:arguments, Evaluation as tsk:evaluation, Data as
// tsk:data and the rest as tsk:model.
Failure failure_of(const tskfuzzy::Error& error);
// A failure with the formatted message. Hosts show the function's name
// with it themselves (Octave's message starts with "NAME: ", MATLAB's
// report with "Error using NAME").
Failure failure(const char* identifier, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

using Array = MxArrayPtr;

// An array made here; null only when the host could not make it.
Array double_matrix(size_t rows, size_t columns);

// A real, full double array (the only class the numeric arguments take).
bool is_real_doubles(const mxArray* a);
// The text of a character row (or empty array) without NUL, or false.
bool text_of(const mxArray* a, std::string& text);

// An argument, named in messages as the help names it.
struct Argument {
  const mxArray* array;
  const char* name;  // "X", "OUTPUT", ...
  const char* per;   // what each value is: "state input", "an output of the model", ...
};

// A vector of exactly count real doubles, one per `per` (a row or a column;
// [] for count 0).
Failure vector_argument(const Argument& a, size_t count, std::vector<double>& values);
// A whole number from 1 to count, `per` saying what it numbers, as a 0-based index.
Failure index_argument(const Argument& a, int count, int& index);

// The model argument as a Model: a FIS structure (or a FIS object, as the
// structure its convertToStruct gives) through the normalising import, or the
// name of a model file (.fis, .txt, .fll, .fcl, by the library's one extension
// rule) read as Model::read reads it. Names follow the library's one label
// rule; AND-min models are taken. The import's warnings are raised as
// warnings (tsk:normalized) when the call ends. When the FIS reader refuses
// a structure, its report has been printed.
Failure model_argument(const mxArray* a, tskfuzzy::Model& model);

// The model as a FIS structure, as subsystem writes it (aggMethod max), with
// the model's names, and andMethod min for a min model.
Failure model_structure(const tskfuzzy::Model& model, Array& fis);

// A warning for the end of the call (see tsk_functions.h's run), by default
// one of the normalising import's.
void warn_at_end(const std::string& text, const char* identifier = "tsk:normalized");

// Refuses a model that the evaluations cannot take: fewer inputs than outputs.
Failure evaluable(const tskfuzzy::Model& model, const char* which);

// The structure that tskwrite writes to a .fis file: model_structure's of
// tskfuzzy::untested_as_constant(model) (the toolkits read no function
// without parameters), with aggMethod sum. The model is taken by value so
// that a caller done with it need not hold it twice.
Failure fis_file_structure(tskfuzzy::Model model, Array& fis);

}  // namespace tskmex

#endif
