// Models for tsk: read and written through the core API (tskfuzzy::Model),
// its errors and warnings told as tsk tells them.
#ifndef TSK_CLI_MODELS_H
#define TSK_CLI_MODELS_H

#include <string>
#include <vector>

#include "api/model.h"
#include "model/system.h"

namespace cli {

// The labels of a model's variables (its description's names).
struct ModelNames {
  bool named = false;  // whether any label comes from the file
  std::vector<std::string> inputs, outputs;
};

ModelNames names_of(const tskfuzzy::Model& model);

// Prints what the error says as tsk says it and returns its exit status:
// a usage line for Usage, else "tsk: MESSAGE" with kDataFile for a File
// error of writing (data_file) and kModel for the rest.
int report(const tskfuzzy::Error& error, bool data_file = false);

// Reads the model at path (a .fis or .txt file), printing a warning for each
// change the normalising import makes; kDone, or the status of the message
// printed.
int load_model(const std::string& path, tskfuzzy::Model& model);
// The same, for the verbs that take the System itself.
int load_model(const std::string& path, System& model, ModelNames* names = nullptr);

// The functions the rules of model test input i with, in the order first
// met; the rules hold copies of their own, and equal ones (same type and
// parameters) are one function here.
std::vector<const Membership*> distinct_functions(const System& model, int i);

// kUsage for a name that is not a model file's, kModel for a file that cannot
// be opened, with the message printed; kDone otherwise.
int check_model_file(const std::string& path);

// Writes model to path, as a FIS or a TXT file by its name.
int write_model(const tskfuzzy::Model& model, const std::string& path);

}  // namespace cli

#endif
