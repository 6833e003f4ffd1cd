// TXT model files: writer and reader.
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "text_file.h"
#include "utilities.h"

namespace {

// Appends one value in format, a single conversion such as "%.10g\t", whose
// text is short: "%.10g" writes at most 17 characters (-1.234567891e-308).
template <class T>
void append(std::string& text, char const* format, T value) {
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
}

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int toLower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
bool isNanChar(int c) { return isDigit(c) || (toLower(c) >= 'a' && toLower(c) <= 'z') || c == '_'; }

// Reads the items of a TXT model file: integers as "%d" reads them, reals as
// "%lf" (the longest prefix strtod accepts) and name tokens as "%s", each after
// any run of whitespace. The file is read through a buffer of its own, so that
// an item lies in one piece for strtod and is looked at a bounded number of
// times: the time is linear in the file's size.
class Scanner {
 public:
  explicit Scanner(std::FILE* file)
      : file_(file), buffer_(1 << 16), point_(*std::localeconv()->decimal_point) {}

  bool readInt(int& value) {
    skipSpace();
    std::size_t k = at(0) == '+' || at(0) == '-' ? 1 : 0;
    bool negative = at(0) == '-';
    if (!isDigit(at(k))) return false;
    long long magnitude = 0;
    for (; isDigit(at(k)); ++k) {
      magnitude = magnitude * 10 + (at(k) - '0');
      if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (!negative && magnitude > INT_MAX) return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    pos_ += k;
    return true;
  }

  bool readReal(double& value) {
    skipSpace();
    std::size_t length = numberLength();
    if (length == 0) return false;
    text_.assign(&buffer_[pos_], length);
    char* end = nullptr;
    value = std::strtod(text_.c_str(), &end);
    if (end == text_.c_str()) return false;
    pos_ += static_cast<std::size_t>(end - text_.c_str());
    return true;
  }

  // A token of 16 characters or more is refused; name gets at most 15.
  bool readName(char (&name)[15], std::size_t& length) {
    skipSpace();
    std::size_t k = 0;
    while (k <= sizeof name && at(k) != EOF && !isSpace(at(k))) ++k;
    if (k == 0 || k > sizeof name) return false;
    std::memcpy(name, &buffer_[pos_], k);
    length = k;
    pos_ += k;
    return true;
  }

  bool failed() const { return std::ferror(file_) != 0; }

 private:
  // The character k places ahead, EOF past the end; characters up to it stay in
  // the buffer in one piece.
  int at(std::size_t k) {
    while (pos_ + k >= end_)
      if (!more()) return EOF;
    return static_cast<unsigned char>(buffer_[pos_ + k]);
  }

  bool more() {
    if (ended_) return false;
    if (pos_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(2 * buffer_.size());
    std::size_t n = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    end_ += n;
    ended_ = n == 0;
    return !ended_;
  }

  void skipSpace() {
    while (isSpace(at(0))) ++pos_;
  }

  bool matches(std::size_t k, char const* word) {
    for (; *word; ++word, ++k)
      if (toLower(at(k)) != *word) return false;
    return true;
  }

  // Length of the longest prefix of the text ahead that strtod reads as a
  // number, 0 when there is none.
  std::size_t numberLength() {
    std::size_t k = at(0) == '+' || at(0) == '-' ? 1 : 0;
    if (matches(k, "inf")) return matches(k + 3, "inity") ? k + 8 : k + 3;
    if (matches(k, "nan")) {
      std::size_t m = k + 4;
      if (at(k + 3) != '(') return k + 3;
      while (isNanChar(at(m))) ++m;
      return at(m) == ')' ? m + 1 : k + 3;
    }
    bool hex = at(k) == '0' && toLower(at(k + 1)) == 'x';
    bool (*digit)(int) = hex ? isHexDigit : isDigit;
    std::size_t m = hex ? k + 2 : k;
    std::size_t digits = 0;
    for (; digit(at(m)); ++m) ++digits;
    if (at(m) == point_)
      for (++m; digit(at(m)); ++m) ++digits;
    if (digits == 0) return hex ? k + 1 : 0;  // "0x" alone is the number 0
    if (toLower(at(m)) == (hex ? 'p' : 'e')) {
      std::size_t e = m + 1;
      if (at(e) == '+' || at(e) == '-') ++e;
      if (isDigit(at(e))) {
        while (isDigit(at(e))) ++e;
        m = e;
      }
    }
    return m;
  }

  std::FILE* file_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;  // next character to read
  std::size_t end_ = 0;  // end of what the buffer holds
  bool ended_ = false;   // the file gave no more
  char point_;           // strtod's decimal point: the current locale's, as the writer's
  std::string text_;
};

// The type whose name equals the token of length characters, ignoring ASCII
// letter case; -1 for none.
int typeOf(char const* token, std::size_t length) {
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    char const* name = MF_NAMES[t];
    std::size_t k = 0;
    while (k < length && name[k] && toLower(token[k]) == toLower(name[k])) ++k;
    if (k == length && !name[k]) return t;
  }
  return -1;
}

// Everything a TXT model file holds, in the order of the file. Storage grows
// with what was actually read, so counts in a header that the file cannot back
// end the read when the items run out instead of asking for memory up front.
struct TxtContent {
  int n_in = 0;
  int n_out = 0;
  std::vector<int> rule_counts;
  std::vector<int> types;           // one per rule and input
  std::vector<double> parameters;   // MF_PARAM_NUMBER of each type
  std::vector<double> consequents;  // n_in+1 per rule
  std::vector<double> in_lower, in_upper, out_lower, out_upper;
};

bool readContent(Scanner& in, TxtContent& c) {
  if (!in.readInt(c.n_in) || !in.readInt(c.n_out) || c.n_in < 1 || c.n_out < 1) return false;
  for (int o = 0; o < c.n_out; ++o) {
    int count;
    if (!in.readInt(count) || count < 1) return false;
    c.rule_counts.push_back(count);
  }
  double value;
  for (int o = 0; o < c.n_out; ++o) {
    for (int r = 0; r < c.rule_counts[o]; ++r) {
      for (int i = 0; i < c.n_in; ++i) {
        char name[15];
        std::size_t length;
        if (!in.readName(name, length)) return false;
        int type = typeOf(name, length);
        if (type < 0) return false;
        c.types.push_back(type);
        for (int k = 0; k < MF_PARAM_NUMBER[type]; ++k) {
          if (!in.readReal(value)) return false;
          c.parameters.push_back(value);
        }
      }
      for (long long j = 0; j <= c.n_in; ++j) {
        if (!in.readReal(value)) return false;
        c.consequents.push_back(value);
      }
    }
  }
  double upper;
  for (int i = 0; i < c.n_in; ++i) {
    if (!in.readReal(value) || !in.readReal(upper)) return false;
    c.in_lower.push_back(value);
    c.in_upper.push_back(upper);
  }
  for (int o = 0; o < c.n_out; ++o) {
    if (!in.readReal(value) || !in.readReal(upper)) return false;
    c.out_lower.push_back(value);
    c.out_upper.push_back(upper);
  }
  return !in.failed();
}

bool buildModel(TxtContent& c, System& model) {
  std::size_t t = 0, p = 0, q = 0;
  for (int o = 0; o < c.n_out; ++o) {
    for (int r = 0; r < c.rule_counts[o]; ++r) {
      Rule* rule = model.read_Rule(r, o);
      if (!rule) return false;
      for (int i = 0; i < c.n_in; ++i) {
        TYPE_MF type = static_cast<TYPE_MF>(c.types[t++]);
        // A new object of the type's own class, then its parameters.
        if (!rule->change_function(type, i)) return false;
        Membership* mf = rule->read_function(i);
        if (!mf) return false;
        for (int k = 0; k < MF_PARAM_NUMBER[type]; ++k)
          if (!mf->edit(k, c.parameters[p++])) return false;
      }
      for (long long j = 0; j <= c.n_in; ++j)
        if (!rule->write_TSK(c.consequents[q++], static_cast<int>(j))) return false;
    }
  }
  model.in_min(c.in_lower.data());
  model.in_max(c.in_upper.data());
  model.out_min(c.out_lower.data());
  model.out_max(c.out_upper.data());
  return true;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

int System2TXT(System& model, char const* path) {
  if (!model.test()) return 0;
  int n_in = model.inputs();
  int n_out = model.outputs();
  // The reader takes a rule count of at least 1 per output: a model with an
  // output without rules could be written but never read back.
  for (int o = 0; o < n_out; ++o)
    if (model.rules(o) < 1) return 0;
  std::string text;
  text += std::to_string(n_in) + '\t' + std::to_string(n_out) + '\n';
  for (int o = 0; o < n_out; ++o) append(text, "%d\t", model.rules(o));
  text += "\n\n";
  for (int o = 0; o < n_out; ++o) {
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      if (!rule) return 0;
      for (int i = 0; i < n_in; ++i) {
        Membership const* mf = rule->read_function(i);
        if (!mf || mf->type() < 0 || mf->type() >= MF_TYPE_COUNT) return 0;
        text += MF_NAMES[mf->type()];
        text += '\t';
        for (int k = 0; k < mf->n_param(); ++k) append(text, "%.10g\t", mf->read(k));
      }
      text += '\n';
      for (long long j = 0; j <= n_in; ++j)
        append(text, "%.10g\t", rule->read_TSK(static_cast<int>(j)));
      text += "\n\n";
    }
  }
  for (int i = 0; i < n_in; ++i) {
    append(text, "%.10g\t", model.in_min(i));
    append(text, "%.10g\n", model.in_max(i));
  }
  text += '\n';
  for (int o = 0; o < n_out; ++o) {
    append(text, "%.10g\t", model.out_min(o));
    append(text, "%.10g\n", model.out_max(o));
  }
  text += '\n';
  return writeTextFile(path, text);
}

int TXT2System(char const* path, System& model) {
  if (!path) return 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rt"));
  if (!file) return 0;
  try {
    TxtContent content;
    Scanner in(file.get());
    if (!readContent(in, content)) return 0;
    file.reset();
    System read(content.n_in, content.n_out, content.rule_counts.data());
    if (!buildModel(content, read)) return 0;
    model = std::move(read);
    return 1;
  } catch (std::bad_alloc const&) {
    // A file larger than the memory the process can have.
    return 0;
  }
}
