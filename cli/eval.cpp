// tsk eval: a model's outputs at rows of points, read and written block by
// block, so that a pipe sees each result as soon as its row has come.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/evaluation.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/output.h"
#include "cli/points.h"
#include "cli/verbs.h"

namespace cli {

namespace {

// The longest line a row of a model can take: every value may be written with
// up to this many bytes, blanks and separator included.
constexpr std::size_t kBytesPerValue = 256;

std::string joined(const std::vector<std::string>& names, std::size_t count) {
  std::string text;
  for (std::size_t k = 0; k < count && k < names.size(); ++k) text += (k ? "," : "") + names[k];
  return text;
}

struct EvalOptions {
  bool header = false;
  bool json = false;
  NumberFormat format;
};

// Reads the points, evaluates them block by block and writes the results.
class EvalRun {
 public:
  EvalRun(const std::string& name, const tskfuzzy::Model& model, const tskfuzzy::Model* feed,
          const ModelNames& names, const EvalOptions& options)
      : name_(name), names_(names), options_(options), evaluator_(model, feed) {}

  int run(const std::string* path);

 private:
  // Adds the row of a line to the block, or reads the header; what is wrong
  // with the line, or "".
  std::string take(const Line& line);
  int flush();  // evaluates and writes the block
  void warn_row(long line, const double* x, const double* y, int flag);
  std::string where(long line) const { return source_ + ":" + std::to_string(line); }

  const std::string& name_;
  const ModelNames& names_;
  const EvalOptions& options_;
  Evaluator evaluator_;
  std::string source_;
  bool first_row_ = true;
  std::vector<double> x_, y_;
  std::vector<int> flags_;
  std::vector<long> line_of_row_;
  std::vector<std::string> fields_;
};

std::string EvalRun::take(const Line& line) {
  if (!split_fields(line.text, fields_)) return where(line.number) + ": not a row of numbers";
  if (fields_.empty()) return "";
  const std::size_t width = evaluator_.width();
  std::vector<double> row;
  std::size_t numbers = 0;
  bool plain_text = true;  // no control characters, which no name holds
  for (const std::string& field : fields_) {
    double value = 0.0;
    if (parse_real(field, value)) ++numbers;
    for (const char c : field) plain_text = plain_text && static_cast<unsigned char>(c) >= ' ';
    row.push_back(value);
  }
  const bool first = first_row_;
  first_row_ = false;
  // A header names every column: a first row with some numbers in it is a
  // row with a fault, not a header.
  if (first && numbers == 0 && plain_text) {
    // A header of input names: as many as a row has values, and the model's
    // own where it names its inputs. Names separated by commas or semicolons
    // may hold blanks.
    std::vector<std::string> names;
    if (split_at_separators(line.text, names)) fields_ = names;
    if (fields_.size() != width)
      return where(line.number) + ": the header names " + count_of(fields_.size(), "column") +
             "; a row holds " + count_of(width, "value");
    if (names_.named)
      for (std::size_t k = 0; k < width; ++k)
        if (fields_[k] != names_.inputs[k])
          return where(line.number) + ": the header names " + joined(fields_, width) + "; " +
                 name_ + " reads " + joined(names_.inputs, width);
    return "";
  }
  if (numbers < fields_.size()) return where(line.number) + ": not a row of numbers";
  if (row.size() != width)
    return where(line.number) + ": expected " + count_of(width, "value") + ", found " +
           std::to_string(row.size());
  x_.insert(x_.end(), row.begin(), row.end());
  line_of_row_.push_back(line.number);
  return "";
}

// flag: the evaluation's, -1 when an output is infinite or at least 2^53.
void EvalRun::warn_row(long line, const double* x, const double* y, int flag) {
  const std::size_t m = evaluator_.outputs();
  bool nan = false;
  for (std::size_t o = 0; o < m; ++o) {
    nan = nan || std::isnan(y[o]);
    // No rule firing leaves the weighted sum 0, so only a 0 needs the look at the rules.
    if (y[o] == 0.0 && evaluator_.no_rule_fires(x, static_cast<int>(o)))
      warn(where(line) + ": no rule of output " + names_.outputs[o] + " fires; it is 0 there");
  }
  if (nan) warn(where(line) + ": an output is NaN");
  if (flag < 0) warn(where(line) + ": an output is infinite or at least 2^53 in magnitude");
}

int EvalRun::flush() {
  const std::size_t rows = line_of_row_.size();
  if (rows == 0) return kDone;
  const std::size_t n = evaluator_.width(), m = evaluator_.outputs();
  std::string refusal;
  const bool ok = evaluator_.evaluate(x_, rows, y_, flags_, refusal);
  // A refused row ends the block: the rows before it are written first.
  const std::size_t done = m > 0 ? y_.size() / m : ok ? rows : 0;
  std::string text;
  for (std::size_t row = 0; row < done; ++row) {
    const double* x = x_.data() + row * n;
    const double* y = y_.data() + row * m;
    warn_row(line_of_row_[row], x, y, flags_[row]);
    text += options_.json ? json_point(names_.inputs, x, n, names_.outputs, y, m) + "\n"
                          : format_row(options_.format, y, m);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  // Standard output taking no more (a reader gone with SIGPIPE ignored, a
  // full disk) ends the run, however much input is left; main says so.
  if (std::ferror(stdout)) return kDataFile;
  x_.clear();
  line_of_row_.clear();
  if (!ok) return fail(kModel, name_ + ": " + refusal);
  return kDone;
}

int EvalRun::run(const std::string* path) {
  const std::size_t width = evaluator_.width();
  std::size_t max_line = kBytesPerValue * (width + 1);
  for (std::size_t k = 0; k < width; ++k) max_line += names_.inputs[k].size();
  LineReader points(path, max_line);
  source_ = points.name();
  if (!points.opened())
    return fail(kDataFile, "cannot open " + points.name() + ": " + std::strerror(errno));
  if (options_.header && !options_.json) {
    const std::string line = joined(names_.outputs, evaluator_.outputs()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
  std::vector<Line> lines;
  for (;;) {
    const LineReader::Status status = points.next(lines);
    if (status == LineReader::Status::End) return kDone;
    if (status == LineReader::Status::ReadError)
      return fail(kDataFile, "cannot read " + points.name() + ": " + std::strerror(errno));
    if (status == LineReader::Status::TooLong)
      return fail(kDataFile, where(points.line_number()) + ": a line longer than " +
                                 std::to_string(max_line) + " bytes, more than a row of " +
                                 count_of(width, "value") + " can take");
    for (const Line& line : lines) {
      const std::string fault = take(line);
      if (fault.empty()) continue;
      // The rows before the faulty line are written, and warned of, first.
      if (const int status = flush()) return status;
      return fail(kDataFile, fault);
    }
    if (const int status_of_block = flush()) return status_of_block;
  }
}

}  // namespace

int run_eval(const Args& args) {
  if (args.positional.empty() || args.positional.size() > 2)
    return usage("expected MODEL [POINTS]");
  EvalOptions options;
  std::string error;
  if (!options.format.configure(args, error)) return usage(error);
  options.header = has_switch(args, "--header");
  options.json = options.format.json();

  const std::string& name = args.positional[0];
  const std::string* feed_name = option(args, "--feed");
  tskfuzzy::Model model, feed;
  if (const int status = load_model(name, model)) return status;
  if (feed_name)
    if (const int status = load_model(*feed_name, feed)) return status;
  const ModelNames names = names_of(model);

  // A model the evaluation refuses is refused at any point: say so before
  // reading any.
  const tskfuzzy::Model* feeder = feed_name ? &feed : nullptr;
  Evaluator probe(model, feeder);
  std::vector<double> zeros(probe.width(), 0.0), y;
  std::string refusal;
  std::vector<int> flags;
  if (!probe.evaluate(zeros, 1, y, flags, refusal)) return fail(kModel, name + ": " + refusal);

  EvalRun run(name, model, feeder, names, options);
  return run.run(args.positional.size() == 2 ? &args.positional[1] : nullptr);
}

}  // namespace cli
