/*
 * Reads and writes models through tskfuzzy::Model and turns its exceptions into a printed message
 * plus an exit status, so callers only pass on a nonzero int. Both load_model forms end in the
 * same read, and a tskfuzzy::Error from reading or writing goes through report. The remaining
 * functions look at a loaded model's labels and membership functions, or check a path before any
 * reading.
 */
#include "cli/models.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "cli/files.h"
#include "cli/messages.h"
#include "model/constants.h"

namespace cli {

ModelNames names_of(const tskfuzzy::Model& model) {
  ModelNames names;
  for (const tskfuzzy::Variable& v : model.description().inputs) {
    names.inputs.push_back(v.name);
    // One variable with labelled unset, input or output, makes named true for the whole model.
    names.named = names.named || !v.labelled;
  }
  for (const tskfuzzy::Variable& v : model.description().outputs) {
    names.outputs.push_back(v.name);
    names.named = names.named || !v.labelled;
  }
  return names;
}

int report(const tskfuzzy::Error& error, bool data_file) {
  switch (error.kind()) {
    case tskfuzzy::ErrorKind::Usage:
      return usage(error.what());
    case tskfuzzy::ErrorKind::File:
      return fail(data_file ? kDataFile : kModel, error.what());
    default:
      return fail(kModel, error.what());
  }
}

int load_model(const std::string& path, tskfuzzy::Model& model) {
  try {
    std::vector<std::string> warnings;
    model = tskfuzzy::Model::read(path, &warnings);
    // Reached only when the read succeeds; after a throw the collected warnings are dropped and
    // just the error is told.
    for (const std::string& line : warnings) warn(line);
    return kDone;
  } catch (const tskfuzzy::Error& error) {
    return report(error);
  } catch (const std::bad_alloc&) {
    return fail(kModel, "not enough memory to read the model " + path);
  }
}

int load_model(const std::string& path, System& system, ModelNames* names) {
  tskfuzzy::Model model;
  if (const int status = load_model(path, model)) return status;
  // The labels are copied out before take_system is called on the model. On a failed load neither
  // system nor names is touched.
  if (names) *names = names_of(model);
  system = model.take_system();
  return kDone;
}

// The pointers refer to functions held by the model's rules, so they must not be used after the
// model changes or goes away.
std::vector<const Membership*> distinct_functions(const System& model, int i) {
  std::vector<const Membership*> functions;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rule_count(o); ++r) {
      const Rule& rule = model.rules_of(o)[r];
      // A rule with i or fewer inputs has no function for input i and is skipped.
      const Membership* mf = i < rule.n_inputs() ? rule.function(i) : nullptr;
      if (!mf || mf->type() < 0 || mf->type() >= MF_TYPE_COUNT) continue;
      bool known = false;
      for (const Membership* other : functions) {
        bool same = other->type() == mf->type();
        // Parameters are compared exactly: (1;2) met twice gives one entry, while (1;2) and
        // (1;2.001) give two.
        for (int k = 0; same && k < mf->n_param(); ++k) same = other->read(k) == mf->read(k);
        known = known || same;
      }
      if (!known) functions.push_back(mf);
    }
  return functions;
}

int check_model_file(const std::string& path) {
  if (format_of(path) == Format::None)
    return usage(path + ": a model file name ends in .fis, .txt, .fll or .fcl");
  // Asked of the file system, not by opening: a FIFO gives its bytes to one open only.
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return kDone;
  return fail(kModel, "cannot open the model " + path + ": " + std::strerror(errno));
}

int write_model(const tskfuzzy::Model& model, const std::string& path) {
  try {
    model.write(path);
    // A number the file's format holds less exactly than the model.
    const std::string digits = tskfuzzy::write_warning(model, path);
    if (!digits.empty()) warn(digits);
    return kDone;
  } catch (const tskfuzzy::Error& error) {
    // A File error here concerns the output file, so it gives kDataFile, not kModel.
    return report(error, true);
  } catch (const std::bad_alloc&) {
    return fail(kModel, "not enough memory to write " + path);
  }
}

}  // namespace cli
