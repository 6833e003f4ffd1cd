// Models for tsk: reading them by file name, writing them as FIS or TXT files
// (standard output takes their text directly: see print_text).
#ifndef TSK_CLI_MODELS_H
#define TSK_CLI_MODELS_H

#include <string>
#include <vector>

#include "cli/files.h"
#include "matlab/fis_names.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"
#include "model/system.h"

namespace cli {

// The labels of a model's variables: the names its FIS file gives them, or
// Input1, Input2, ... and Output1, ... where it gives none (a TXT file, or a
// name that is empty or taken by an earlier variable of the same side).
struct ModelNames {
  bool named = false;  // whether any label comes from the file
  std::vector<std::string> inputs, outputs;
};

// Reads the model at path (a .fis or .txt file), and its labels when names is
// given; kDone, or the status of the message printed. A FIS file goes through
// the normalising import, which prints a warning for each change it makes.
int load_model(const std::string& path, System& model, ModelNames* names = nullptr);

// The default labels of a model of that size.
ModelNames default_names(const System& model);
// The labels of a model read from a FIS structure with those names.
ModelNames model_names(const System& model, const FisNames& names);

// The functions the rules of model test input i with, in the order first
// met; the rules hold copies of their own, and equal ones (same type and
// parameters) are one function here.
std::vector<const Membership*> distinct_functions(System& model, int i);

// kUsage for a name that is not a model file's, kModel for a file that cannot
// be opened, with the message printed; kDone otherwise.
int check_model_file(const std::string& path);

// The FIS structure the host's readfis makes of the file at path, into fis;
// kDone, or kModel with the message printed.
int read_fis_structure(const std::string& path, MxArrayPtr& fis);

// Normalises fis in place (the normalising import), printing a
// warning for each change; false, with refusal set and fis as it was, when the
// import refuses it.
bool import_fis(const std::string& path, MxArrayPtr& fis, std::string& refusal);

// Writes the FIS structure fis to path with the host's writefis.
int write_fis(mxArray* fis, const std::string& path);

// Writes model to path, as a FIS or a TXT file by its name. Written as FIS,
// the model is used up: it is emptied rule by rule as its FIS structure is
// made.
int write_model(System& model, const std::string& path);

}  // namespace cli

#endif
