// tsk subsystem: the rules kept by the core API's subsystem, after the
// checks the MEX function subsystem makes of its index lists.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "algorithms/selection.h"
#include "cli/args.h"
#include "cli/files.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/verbs.h"

namespace cli {

namespace {

// The most a selection file may hold: room for the longest lists written
// with 30 bytes a number.
constexpr std::size_t kMaxSelectionBytes = std::size_t{1} << 28;

// Reads the text of a selection file, or of standard input for "-".
int read_selection_text(const std::string& path, std::string& text) {
  const bool standard_input = path == "-";
  const std::string shown = standard_input ? "standard input" : path;
  std::FILE* file = standard_input ? stdin : std::fopen(path.c_str(), "r");
  if (!file) return fail(kDataFile, "cannot open " + shown + ": " + std::strerror(errno));
  std::vector<char> buffer(1 << 16);  // on the heap: tsk's stack may be small (ulimit -s)
  std::size_t n;
  bool too_long = false;
  while (!too_long && (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
    too_long = text.size() + n > kMaxSelectionBytes;
    if (!too_long) text.append(buffer.data(), n);
  }
  const bool failed = std::ferror(file) != 0;
  if (!standard_input) std::fclose(file);
  if (too_long)
    return fail(kDataFile, shown + ": more than " + std::to_string(kMaxSelectionBytes) +
                               " bytes, longer than any selection");
  if (failed) return fail(kDataFile, "cannot read " + shown);
  return kDone;
}

// The outputs and rules lists of --select: two rows, or two columns with one
// pair per line.
int read_selection(const std::string& path, Matrix& outputs, Matrix& rules) {
  std::string text, error;
  if (const int status = read_selection_text(path, text)) return status;
  const std::string shown = path == "-" ? "standard input" : path;
  Matrix both;
  if (!parse_matrix(text, both, error))
    return fail(kDataFile,
                shown + ": " + (error.empty() ? "not rows of numbers of one length" : error));
  if (both.rows == 2 && both.cols == 2)
    return fail(kDataFile, shown +
                               ": two lines of two numbers read both as two rows and as two "
                               "pairs; give OUTPUTS and RULES on the command line instead");
  const bool as_rows = both.rows == 2;
  if (!as_rows && both.cols != 2)
    return fail(kDataFile, shown +
                               ": expected two rows (outputs, then rules) or two columns "
                               "(one output and rule pair per line)");
  const std::size_t count = as_rows ? both.cols : both.rows;
  for (Matrix* list : {&outputs, &rules}) {
    list->rows = 1;
    list->cols = count;
    list->values.clear();
  }
  for (std::size_t k = 0; k < count; ++k) {
    // Column order: element (r, c) is values[c * rows + r].
    outputs.values.push_back(as_rows ? both.values[k * 2] : both.values[k]);
    rules.values.push_back(as_rows ? both.values[k * 2 + 1] : both.values[count + k]);
  }
  return kDone;
}

}  // namespace

int run_subsystem(const Args& args) {
  const std::string* select = option(args, "--select");
  if (!select && args.positional.size() != 3) return usage("expected MODEL OUTPUTS RULES");
  if (select && args.positional.size() != 1)
    return usage("expected MODEL alone with --select FILE");
  const std::string* out = option(args, "-o");
  if (out && cli::format_of(*out) == Format::None)
    return usage("-o " + *out + ": the file name must end in .fis, .txt, .fll or .fcl");
  Matrix outputs, rules;
  std::string error;
  if (select) {
    // The model is looked for first: a selection from a FIFO waits for a writer.
    if (cli::format_of(args.positional[0]) != Format::None)
      if (const int status = check_model_file(args.positional[0])) return status;
    if (const int status = read_selection(*select, outputs, rules)) return status;
  } else {
    const char* what[2] = {"OUTPUTS", "RULES"};
    Matrix* lists[2] = {&outputs, &rules};
    for (int k = 0; k < 2; ++k)
      if (!parse_matrix(args.positional[1 + k], *lists[k], error))
        return usage(std::string(what[k]) + ": " +
                     (error.empty() ? "not a list of numbers: " + args.positional[1 + k] : error));
  }

  const SelectionCheck check = check_selection_lists({outputs.values, outputs.rows, outputs.cols},
                                                     {rules.values, rules.rows, rules.cols});
  if (!check.accepted)
    return fail(kModel, check.note.empty() ? check.report : check.note + "\n" + check.report);

  tskfuzzy::Model model;
  if (const int status = load_model(args.positional[0], model)) return status;
  std::vector<tskfuzzy::RulePick> picks;
  for (std::size_t k = 0; k < check.count; ++k)
    picks.push_back({selection_index(outputs.values[k]), selection_index(rules.values[k])});
  const tskfuzzy::Reduced form =
      has_switch(args, "--declared") ? tskfuzzy::Reduced::Declared : tskfuzzy::Reduced::KeepSource;
  try {
    const tskfuzzy::Model reduced = model.subsystem(picks, form);
    if (out) return write_model(reduced, *out);
    print_text(reduced.text(tskfuzzy::ModelFormat::Fis));
    return kDone;
  } catch (const tskfuzzy::Error& error) {
    return report(error);
  }
}

}  // namespace cli
