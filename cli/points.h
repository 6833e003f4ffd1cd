// Rows of points for tsk eval: read block by block from a file or standard
// input, with a bound on the length of a line.
#ifndef TSK_CLI_POINTS_H
#define TSK_CLI_POINTS_H

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

// The fields of a line, separated by a comma or a semicolon or by blanks and
// TABs alone ("1,2", "1;2", "1\t2", "1 2", "1, 2"); a comma or semicolon at
// the end of the line is allowed. false for an empty field (two commas in a
// row, or one first).
bool split_fields(const std::string& line, std::vector<std::string>& fields);
// The fields of a line that holds commas or semicolons, split at them only and
// without the blanks around them, so that a field may hold blanks (a header's
// "inside temperature"); false for a line with no separator or an empty field.
bool split_at_separators(const std::string& line, std::vector<std::string>& fields);

// One line of the input and its number, counted from 1.
struct Line {
  long number = 0;
  std::string text;
};

class LineReader {
 public:
  enum class Status { Lines, End, ReadError, TooLong };

  // path null or "-": standard input. A line of more than max_line bytes
  // (its line end not counted) is refused.
  LineReader(const std::string* path, std::size_t max_line);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool opened() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  // The number of the line being read, for messages about a line too long.
  long line_number() const { return number_ + 1; }

  // Waits for input, then takes the lines completed by what came: as much as
  // one read brings, so that a pipe's lines come as they are written and a
  // file's in blocks. Lines holds at least one line when the status is
  // Lines. At the end, a last line without a line end counts as a line.
  // A line too long ends the input: the lines before it come first.
  Status next(std::vector<Line>& lines);

 private:
  Status too_long(const std::vector<Line>& lines);

  std::string name_;
  int fd_ = -1;
  bool own_ = false;
  bool ended_ = false;
  bool too_long_ = false;
  std::size_t max_line_;
  std::string pending_;       // the start of a line whose end has not come yet
  std::vector<char> buffer_;  // one read's bytes, on the heap: tsk's stack may be small
  long number_ = 0;
};

}  // namespace cli

#endif
