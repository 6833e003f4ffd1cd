#include "cli/args.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace cli {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool looks_like_option(const std::string& a) {
  return a.size() > 1 && a[0] == '-' && !is_digit(a[1]) && a[1] != '.';
}

// The longest index list tsk takes: far more pairs than a model that fits in
// memory can have rules.
constexpr std::size_t kMaxListLength = std::size_t{1} << 22;

bool too_long(std::string& error) {
  error = "a list of more than " + std::to_string(kMaxListLength) +
          " numbers, more than any model can use";
  return false;
}

// Appends the numbers of one element of a row: a number, or a MATLAB range
// "a:b" or "a:s:b" (a, a+s, ... up to b; empty when s is 0 or points away
// from b). false for anything else, or a range of more than room numbers.
bool append_element(const std::string& text, std::vector<double>& values, std::string& error) {
  std::vector<double> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    double part;
    if (!parse_real(text.substr(start, colon - start), part)) return false;
    parts.push_back(part);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() == 1) {
    if (values.size() >= kMaxListLength) return too_long(error);
    values.push_back(parts[0]);
    return true;
  }
  if (parts.size() > 3) return false;
  const double first = parts[0], step = parts.size() == 3 ? parts[1] : 1.0, last = parts.back();
  for (const double part : parts)
    if (!std::isfinite(part)) return false;
  if (step == 0.0 || (step > 0 && last < first) || (step < 0 && last > first)) return true;
  // MATLAB's count, with a little room for the rounding of (last - first) / step.
  const double count = std::floor((last - first) / step + 1e-10) + 1.0;
  if (count > static_cast<double>(kMaxListLength - values.size())) return too_long(error);
  for (double k = 0; k < count; ++k) values.push_back(first + k * step);
  return true;
}

// Calls take(field) for each field of a row separated by commas, blanks or
// TABs; false as soon as take does (an empty field, from a leading or double
// comma, is taken too, and refused by every caller).
template <class Take>
bool for_each_field(const std::string& text, Take take) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_blank(text[i])) ++i;
  while (i < n) {
    std::size_t end = i;
    while (end < n && !is_blank(text[end]) && text[end] != ',') ++end;
    if (!take(text.substr(i, end - i))) return false;
    i = end;
    while (i < n && is_blank(text[i])) ++i;
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && is_blank(text[i])) ++i;
    }
  }
  return true;
}

// A row of elements, each a number or a range.
bool parse_list_row(const std::string& text, std::vector<double>& values, std::string& error) {
  return for_each_field(
      text, [&](const std::string& field) { return append_element(field, values, error); });
}

}  // namespace

bool parse_real(const std::string& text, double& value) {
  if (text.empty() || is_blank(text[0]) || text[0] == '\n') return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;  // also stops at a NUL inside
  value = parsed;
  return true;
}

bool parse_int(const std::string& text, int min, int max, int& value) {
  if (text.empty()) return false;
  std::size_t k = text[0] == '+' || text[0] == '-' ? 1 : 0;
  if (k == text.size()) return false;
  for (std::size_t i = k; i < text.size(); ++i)
    if (!is_digit(text[i])) return false;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < min || parsed > max) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool parse_row(const std::string& text, std::vector<double>& values) {
  values.clear();
  return for_each_field(text, [&](const std::string& field) {
    double value;
    if (!parse_real(field, value)) return false;
    values.push_back(value);
    return true;
  });
}

bool parse_matrix(const std::string& text, Matrix& matrix) {
  std::string error;
  return parse_matrix(text, matrix, error);
}

bool parse_matrix(const std::string& text, Matrix& matrix, std::string& error) {
  error.clear();
  // Brackets group: "[1 2] [3]" is "1 2 3"; they must pair up, one level deep.
  std::string plain(text);
  bool open = false;
  for (char& c : plain) {
    if (c == '[' || c == ']') {
      if ((c == '[') == open) return false;
      open = c == '[';
      c = ' ';
    }
  }
  if (open) return false;
  std::vector<std::vector<double>> rows;
  std::vector<double> row;
  std::size_t start = 0, total = 0;
  for (std::size_t i = 0; i <= plain.size(); ++i) {
    if (i < plain.size() && plain[i] != ';' && plain[i] != '\n') continue;
    row.clear();
    if (!parse_list_row(plain.substr(start, i - start), row, error)) return false;
    if (!row.empty()) {
      if (!rows.empty() && row.size() != rows[0].size()) return false;
      total += row.size();
      if (total > kMaxListLength) return too_long(error);
      rows.push_back(row);
    }
    start = i + 1;
  }
  matrix.rows = rows.size();
  matrix.cols = rows.empty() ? 0 : rows[0].size();
  matrix.values.assign(matrix.rows * matrix.cols, 0.0);
  for (std::size_t r = 0; r < matrix.rows; ++r)
    for (std::size_t c = 0; c < matrix.cols; ++c) matrix.values[c * matrix.rows + r] = rows[r][c];
  return true;
}

bool parse_args(int argc, const char* const* argv, const std::set<std::string>& valued, Args& args,
                std::string& error) {
  return parse_args(argc, argv, valued, {}, args, error);
}

bool parse_args(int argc, const char* const* argv, const std::set<std::string>& valued,
                const std::set<std::string>& switches, Args& args, std::string& error) {
  bool options_done = false;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (options_done || !looks_like_option(a)) {
      args.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_done = true;
      continue;
    }
    if (a == "-h" || a == "--help") {
      args.help = true;
      continue;
    }
    const std::size_t equals = a.compare(0, 2, "--") == 0 ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, equals);
    if (equals != std::string::npos && switches.count(name) != 0) {
      error = "option '" + name + "' takes no value";
      return false;
    }
    if (switches.count(name) != 0) {
      if (!args.switches.insert(name).second) {
        error = "option '" + name + "' given twice";
        return false;
      }
      continue;
    }
    if (valued.count(name) == 0) {
      error = "unknown option '" + name + "'";
      return false;
    }
    if (args.options.count(name) != 0) {
      error = "option '" + name + "' given twice";
      return false;
    }
    if (equals != std::string::npos) {
      args.options[name] = a.substr(equals + 1);
    } else if (i + 1 < argc) {
      args.options[name] = argv[++i];
    } else {
      error = "option '" + name + "' needs a value";
      return false;
    }
  }
  return true;
}

const std::string* option(const Args& args, const char* name) {
  const auto found = args.options.find(name);
  return found == args.options.end() ? nullptr : &found->second;
}

bool has_switch(const Args& args, const char* name) { return args.switches.count(name) != 0; }

}  // namespace cli
