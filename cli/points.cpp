/*
 * Splits lines of text into fields and reads numbered lines from a file or standard input.
 * LineReader::next takes a block per read, cuts it at each '\n' and keeps the unfinished rest in
 * pending_ for the next block to continue. ended_ and too_long_ carry the final state across
 * calls, so a caller checks opened() and then repeats next while it returns Lines.
 */
#include "cli/points.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {

namespace {

// TABs count as blanks, so that columns lined up with several still read.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_separator(char c) { return c == ',' || c == ';'; }

// One read of the descriptor, tried again when a signal cuts it short.
long read_some(int fd, char* buffer, unsigned size) {
  for (;;) {
#ifdef _WIN32
    const long n = _read(fd, buffer, size);
#else
    const long n = static_cast<long>(::read(fd, buffer, size));
#endif
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

// Blanks after a field are skipped before a separator is looked for, so "1 , 2" gives two fields.
// In "1,,2" the scan stops at the second comma with end == i and fails. An empty line succeeds
// with no fields.
bool split_fields(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && is_blank(line[i])) ++i;
  while (i < n) {
    std::size_t end = i;
    while (end < n && !is_blank(line[end]) && !is_separator(line[end])) ++end;
    if (end == i) return false;  // a separator where a field belongs
    fields.push_back(line.substr(i, end - i));
    i = end;
    while (i < n && is_blank(line[i])) ++i;
    if (i < n && is_separator(line[i])) {
      ++i;
      while (i < n && is_blank(line[i])) ++i;
    }
  }
  return true;
}

bool split_at_separators(const std::string& line, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t start = 0;
  bool separated = false;
  // The step at i == line.size() closes the last field as a separator would, so a trailing comma
  // fails here, unlike in split_fields.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && !is_separator(line[i])) continue;
    separated = separated || i < line.size();
    std::size_t first = start, last = i;
    while (first < last && is_blank(line[first])) ++first;
    while (last > first && is_blank(line[last - 1])) --last;
    if (first == last) return false;
    fields.push_back(line.substr(first, last - first));
    start = i + 1;
  }
  return separated;
}

LineReader::LineReader(const std::string* path, std::size_t max_line)
    : name_(path && *path != "-" ? *path : "standard input"), max_line_(max_line) {
  if (path && *path != "-") {
#ifdef _WIN32
    fd_ = _open(path->c_str(), _O_RDONLY | _O_BINARY);
#else
    fd_ = ::open(path->c_str(), O_RDONLY);
#endif
    own_ = fd_ >= 0;
  } else {
    fd_ = 0;
  }
}

LineReader::~LineReader() {
#ifdef _WIN32
  if (own_) _close(fd_);
#else
  if (own_) ::close(fd_);
#endif
}

LineReader::Status LineReader::next(std::vector<Line>& lines) {
  lines.clear();
  if (too_long_) return Status::TooLong;
  buffer_.resize(1 << 16);
  char* const buffer = buffer_.data();
  while (lines.empty()) {
    if (ended_) return Status::End;
    const long n = read_some(fd_, buffer, static_cast<unsigned>(buffer_.size()));
    if (n < 0) return Status::ReadError;
    if (n == 0) {
      // Remembered so that the call after the last line returns End without reading again, which
      // on a terminal would wait for more input.
      ended_ = true;
      if (pending_.empty()) return Status::End;
      lines.push_back({++number_, std::move(pending_)});
      pending_.clear();
      break;
    }
    std::size_t start = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
      if (buffer[k] != '\n') continue;
      // Tested before the append, so pending_ never grows past max_line_.
      if (pending_.size() + (k - start) > max_line_) return too_long(lines);
      pending_.append(buffer + start, k - start);
      lines.push_back({++number_, std::move(pending_)});
      pending_.clear();
      start = k + 1;
    }
    if (pending_.size() + (static_cast<std::size_t>(n) - start) > max_line_) return too_long(lines);
    pending_.append(buffer + start, static_cast<std::size_t>(n) - start);
  }
  return Status::Lines;
}

LineReader::Status LineReader::too_long(const std::vector<Line>& lines) {
  // number_ still counts the last complete line, so line_number() names the refused one. Lines
  // already cut from this block go out first, and the flag makes the next call return TooLong.
  too_long_ = true;
  pending_.clear();
  return lines.empty() ? Status::TooLong : Status::Lines;
}

}  // namespace cli
