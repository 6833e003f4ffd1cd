// tsk list: the rules of a model as IF-THEN statements.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

namespace cli {

namespace {

// Names separated by commas, one for each of count things; false when empty
// names or a different number are given.
bool parse_names(const std::string& text, int count, std::vector<std::string>& names) {
  // Splits at commas and refuses the first empty piece, so "a,,b", "a," and an empty text all
  // fail. names may be left partly filled on failure.
  names.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // At the last name comma is npos, and the huge length npos - start is cut by substr to the end
    // of the text. For "speed,load" the pieces start at 0 and 6.
    names.push_back(text.substr(start, comma - start));
    if (names.back().empty()) return false;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return static_cast<int>(names.size()) == count;
}

}  // namespace

int run_list(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const std::string* precision_text = option(args, "--precision");
  // 0 is outside the range the option accepts, so it can stand for the shortest exact form when
  // --precision is absent.
  int precision = 0;
  if (precision_text && !cli::parse_int(*precision_text, 1, 17, precision))
    return usage("--precision " + *precision_text + ": not a whole number from 1 to 17");

  const std::string& name = args.positional[0];
  tskfuzzy::Model read;
  if (const int status = load_model(name, read)) return status;
  const ModelNames names = names_of(read);
  const System& model = read.system();
  // The model's own names unless --inputs or --outputs give others.
  std::vector<std::string> labels[2] = {names.inputs, names.outputs};
  // These pointers borrow the characters of labels, so they are taken after any replacement by
  // parse_names, and labels must stay unchanged until the listing is done.
  std::vector<const char*> pointers[2];
  const char* which[2] = {"--inputs", "--outputs"};
  const int counts[2] = {model.inputs(), model.outputs()};
  for (int k = 0; k < 2; ++k) {
    const std::string* text = option(args, which[k]);
    if (text && !parse_names(*text, counts[k], labels[k]))
      return usage(std::string(which[k]) + ": " + name + " needs " + count_of(counts[k], "name") +
                   " separated by commas, none of them empty");
    for (const std::string& label : labels[k]) pointers[k].push_back(label.c_str());
  }
  const std::string* out = option(args, "-o");
  if (out) {
    // Cleared so that an older error cannot show up in the message if writing fails.
    errno = 0;
    const int listed =
        precision_text
            ? printSystem(out->c_str(), model, pointers[0].data(), pointers[1].data(), precision)
            : print_system_shortest(out->c_str(), model, pointers[0].data(), pointers[1].data());
    // The print functions return nonzero on success, the reverse of load_model's status.
    if (listed) return kDone;
    return fail(kDataFile, "cannot write " + *out + ": " + std::strerror(errno));
  }
  std::string text;
  // The listing is built in memory first, so a failure here prints none of it.
  if (!list_system_text(text, model, pointers[0].data(), pointers[1].data(),
                        precision_text ? precision : 0))
    return fail(kDataFile, "cannot write standard output");
  print_text(text);
  return kDone;
}

}  // namespace cli
