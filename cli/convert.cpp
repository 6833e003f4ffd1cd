// tsk convert: a model from one file format to another.
#include <string>

#include "api/model.h"
#include "cli/args.h"
#include "cli/files.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

namespace cli {

int run_convert(const Args& args) {
  if (args.positional.size() != 2) return usage("expected IN OUT");
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  // The output name is checked before the input is read, so a wrong suffix is refused without any
  // loading or writing.
  if (format_of(out) == Format::None)
    return usage(out + ": the file name must end in .fis, .txt, .fll or .fcl");
  tskfuzzy::Model model;
  // Any status but 0 ends the verb here, before OUT is written.
  if (const int status = load_model(in, model)) return status;
  return write_model(model, out);
}

}  // namespace cli
