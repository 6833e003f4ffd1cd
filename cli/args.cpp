#include "cli/args.h"

#include <cerrno>
#include <cstdlib>

namespace cli {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool looks_like_option(const std::string& a) {
  return a.size() > 1 && a[0] == '-' && !is_digit(a[1]) && a[1] != '.';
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
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_blank(text[i])) ++i;
  while (i < n) {
    std::size_t end = i;
    while (end < n && !is_blank(text[end]) && text[end] != ',') ++end;
    double value;
    if (!parse_real(text.substr(i, end - i), value))
      return false;  // also a leading or double comma
    values.push_back(value);
    i = end;
    while (i < n && is_blank(text[i])) ++i;
    if (i < n && text[i] == ',') {
      ++i;
      while (i < n && is_blank(text[i])) ++i;
    }
  }
  return true;
}

bool parse_matrix(const std::string& text, Matrix& matrix) {
  std::size_t first = 0, last = text.size();
  while (first < last && (is_blank(text[first]) || text[first] == '\n')) ++first;
  while (last > first && (is_blank(text[last - 1]) || text[last - 1] == '\n')) --last;
  if (first < last && text[first] == '[') {
    if (last - first < 2 || text[last - 1] != ']') return false;
    ++first;
    --last;
  }
  std::vector<std::vector<double>> rows;
  std::vector<double> row;
  std::size_t start = first;
  for (std::size_t i = first; i <= last; ++i) {
    if (i < last && text[i] != ';' && text[i] != '\n') continue;
    if (!parse_row(text.substr(start, i - start), row)) return false;
    if (!row.empty()) {
      if (!rows.empty() && row.size() != rows[0].size()) return false;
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
