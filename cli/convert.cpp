// tsk convert: a model from one file format to the other.
#include <string>

#include "algorithms/utilities.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

namespace cli {

int run_convert(const Args& args) {
  if (args.positional.size() != 2) return usage("expected IN OUT");
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  if (cli::format_of(out) == Format::None)
    return usage(out + ": the file name must end in .fis or .txt");
  System model;
  if (const int status = load_model(in, model)) return status;
  return write_model(model, out);
}

}  // namespace cli
