// tsk codegen: a model as stand-alone C code (api/codegen.h).
#include "api/codegen.h"

#include <string>
#include <vector>

#include "api/model.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/verbs.h"

namespace cli {

// Works in three stages, each with its own errors: options, then the model, then the code. Nothing
// is read until the command line has passed.
int run_codegen(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const std::string* out = option(args, "-o");
  if (out == nullptr) return usage("expected -o NAME.c, the source to write");
  // The size test comes first so that size() - 2 cannot wrap, and it asks for a character before
  // the suffix: "a.c" passes, ".c" does not.
  if (out->size() < 3 || out->compare(out->size() - 2, 2, ".c") != 0)
    return usage(*out + ": the file name must end in .c");
  tskfuzzy::CodegenOptions options;
  if (const std::string* name = option(args, "--name")) {
    if (name->empty()) return usage("--name: expected a C identifier");
    options.name = *name;
  }
  options.jacobian = has_switch(args, "--jacobian");
  options.single_precision = has_switch(args, "--float");

  const std::string& path = args.positional[0];
  tskfuzzy::Model model;
  try {
    std::vector<std::string> warnings;
    model = tskfuzzy::Model::read(path, &warnings);
    // Warnings are printed once the read has succeeded; when it throws, only the error is
    // reported.
    for (const std::string& line : warnings) warn(path + ": " + line);
  } catch (const tskfuzzy::Error& error) {
    return fail(kModel, error.what());
  }
  try {
    tskfuzzy::write_code(model, *out, options);
  } catch (const tskfuzzy::Error& error) {
    // The kind of error picks the exit status; kinds not named here are put down to the model.
    switch (error.kind()) {
      case tskfuzzy::ErrorKind::Usage:
        return usage(error.what());
      case tskfuzzy::ErrorKind::File:
        return fail(kDataFile, error.what());
      default:
        return fail(kModel, path + ": " + error.what());
    }
  }
  return kDone;
}

}  // namespace cli
