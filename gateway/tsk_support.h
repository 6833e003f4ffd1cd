// What the tsk MEX functions share: failures, owned arrays, argument checks
// and the model argument, read as subsystem reads it.
#ifndef TSK_GATEWAY_TSK_SUPPORT_H
#define TSK_GATEWAY_TSK_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "matlab/fis_names.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "model/system.h"
#include "tsk_functions.h"

namespace tskmex {

inline constexpr char kArguments[] = "tsk:arguments";
inline constexpr char kModel[] = "tsk:model";
inline constexpr char kFile[] = "tsk:file";
inline constexpr char kEvaluation[] = "tsk:evaluation";

Failure success();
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

// The model argument, read as subsystem reads it (a FIS structure, a .fis
// file through readfis, or a .txt model file); names are filled from the FIS
// structure, or left empty for a TXT model. The reader's own report, if any,
// has been printed when this fails.
Failure model_argument(const mxArray* a, System& model, FisNames& names);

// Refuses a model that the evaluations cannot take: fewer inputs than outputs.
Failure evaluable(const System& model, const char* which);

// The model as a FIS structure, as subsystem writes it, carrying the system
// name and the variable names where names give them.
Failure model_structure(System& model, const FisNames& names, Array& fis);

// The structure that tskwrite writes to a .fis file: model_structure's, with
// each input a rule does not test as a constant factor 1 (the toolkits read no
// function without parameters; model is changed so) and aggMethod sum.
Failure fis_file_structure(System& model, const FisNames& names, Array& fis);

}  // namespace tskmex

#endif
