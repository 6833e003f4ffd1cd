// tsk eval: a model's outputs at rows of points.
#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The points of eval, one row at a time.
class Points {
 public:
  explicit Points(const std::string* path)
      : name_(path && *path != "-" ? *path : "standard input"),
        file_(path && *path != "-" ? std::fopen(path->c_str(), "r") : stdin) {}
  ~Points() {
    if (file_ && file_ != stdin) std::fclose(file_);
  }
  Points(const Points&) = delete;
  Points& operator=(const Points&) = delete;

  std::FILE* file() const { return file_; }
  const std::string& name() const { return name_; }
  std::string where() const { return name_ + ":" + std::to_string(line_); }
  // The next row that is not blank; false at the end.
  bool next(std::vector<double>& row, bool& malformed) {
    std::string text;
    while (cli::read_line(file_, text)) {
      ++line_;
      malformed = !cli::parse_row(text, row);
      if (malformed || !row.empty()) return true;
    }
    return false;
  }

 private:
  std::string name_;
  std::FILE* file_;
  long line_ = 0;
};

std::string eval_refusal(const std::string& name, System& model, const std::string* feed_name,
                         System* feed) {
  const int m = model.outputs();
  if (!feed) {
    if (model.inputs() < m)
      return name + " cannot be evaluated: it has " + count_of(model.inputs(), "input") +
             ", fewer than its " + count_of(m, "output");
    return name + " cannot be evaluated: a rule lacks a membership function for an input";
  }
  if (feed->inputs() != m)
    return *feed_name + " cannot feed " + name + ": it must have as many inputs (" +
           std::to_string(feed->inputs()) + ") as " + name + " has outputs (" + std::to_string(m) +
           ")";
  if (model.inputs() != m + feed->outputs())
    return *feed_name + " cannot feed " + name + ": " + name + " must have as many inputs (" +
           std::to_string(model.inputs()) + ") as its own outputs (" + std::to_string(m) +
           ") and those of " + *feed_name + " (" + std::to_string(feed->outputs()) + ") together";
  // The two models fit: a rule of one of them has an empty slot.
  const std::string& lacking = model.test() ? *feed_name : name;
  return name + " fed by " + *feed_name + " cannot be evaluated: a rule of " + lacking +
         " lacks a membership function for an input";
}

}  // namespace

int run_eval(const Args& args) {
  if (args.positional.empty() || args.positional.size() > 2)
    return usage("expected MODEL [POINTS]");
  const std::string& name = args.positional[0];
  const std::string* feed_name = option(args, "--feed");
  System model, feed;
  if (const int status = load_model(name, model)) return status;
  if (feed_name)
    if (const int status = load_model(*feed_name, feed)) return status;

  const int m = model.outputs();
  const std::size_t width = static_cast<std::size_t>(feed_name ? m : model.inputs());
  std::vector<double> x(width + 1, 0.0), y(static_cast<std::size_t>(m) + 1, 0.0);
  auto evaluate = [&]() {
    return feed_name ? Evaluate(x.data(), y.data(), model, feed)
                     : Evaluate(x.data(), y.data(), model);
  };
  // A model the evaluation refuses is refused at any point: say so before
  // reading any.
  if (evaluate() == 0)
    return fail(kModel, eval_refusal(name, model, feed_name, feed_name ? &feed : nullptr));

  Points points(args.positional.size() == 2 ? &args.positional[1] : nullptr);
  if (!points.file())
    return fail(kDataFile, "cannot open " + points.name() + ": " + std::strerror(errno));
  std::vector<double> row;
  bool malformed = false;
  while (points.next(row, malformed)) {
    if (malformed) return fail(kDataFile, points.where() + ": not a row of numbers");
    if (row.size() != width)
      return fail(kDataFile, points.where() + ": expected " + count_of(width, "value") +
                                 ", found " + std::to_string(row.size()));
    std::copy(row.begin(), row.end(), x.begin());
    const int flag = evaluate();
    if (flag == 0) return fail(kModel, eval_refusal(name, model, feed_name, &feed));
    if (flag == -1) warn(points.where() + ": an output is infinite or at least 2^53 in magnitude");
    print_row(y.data(), static_cast<std::size_t>(m));
  }
  if (std::ferror(points.file())) return fail(kDataFile, "cannot read " + points.name());
  return kDone;
}

}  // namespace cli
