// tsk convert: a model from one file format to another.
#include <string>
#include <vector>

#include "algorithms/model_format.h"
#include "algorithms/utilities.h"
#include "api/model.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

namespace cli {

namespace {

bool is_language(const std::string& path) {
  const ModelFormat format = model_format(path);
  return format == ModelFormat::Fll || format == ModelFormat::Fcl;
}

// Through tskfuzzy::Model, which reads and writes FLL and FCL and carries
// the AND method of a model.
int convert_through_model(const std::string& in, const std::string& out) {
  try {
    std::vector<std::string> warnings;
    const tskfuzzy::Model model = tskfuzzy::Model::read(in, &warnings);
    for (const std::string& line : warnings) warn(line);
    model.write(out);
    const std::string digits = tskfuzzy::write_warning(model, out);
    if (!digits.empty()) warn(digits);
    return kDone;
  } catch (const tskfuzzy::Error& e) {
    const bool writing = e.kind() == tskfuzzy::ErrorKind::File &&
                         std::string(e.what()).rfind("cannot write", 0) == 0;
    return fail(writing ? kDataFile : kModel, e.what());
  } catch (const std::bad_alloc&) {
    return fail(kModel, "not enough memory to convert " + in);
  }
}

}  // namespace

int run_convert(const Args& args) {
  if (args.positional.size() != 2) return usage("expected IN OUT");
  const std::string& in = args.positional[0];
  const std::string& out = args.positional[1];
  if (model_format(out) == ModelFormat::None)
    return usage(out + ": the file name must end in .fis, .txt, .fll or .fcl");
  if (is_language(in) || is_language(out)) return convert_through_model(in, out);
  System model;
  if (const int status = load_model(in, model)) return status;
  return write_model(model, out);
}

}  // namespace cli
