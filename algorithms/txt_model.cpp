// TXT model files: writer and reader.
#include "txt_model.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ascii.h"
#include "mf_type.h"
#include "utilities.h"
#include "whole_file.h"

namespace {

// Appends one value in format, a single conversion such as "%.10g\t", whose
// text is short: "%.10g" writes at most 17 characters (-1.234567891e-308).
template <class T>
void append(std::string& text, char const* format, T value) {
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, format, value);
  if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
}

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_nan_char(int c) {
  return is_digit(c) || (ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z') || c == '_';
}

// Reads the items of a TXT model file: integers as "%d" reads them, reals as
// "%lf" (the longest prefix strtod accepts) and name tokens as "%s", each after
// any run of whitespace. The file is read through a buffer of its own, so that
// an item lies in one piece for strtod and is looked at a bounded number of
// times: the time is linear in the file's size.
class Scanner {
 public:
  explicit Scanner(std::FILE* file)
      : file_(file), buffer_(1 << 16), point_(*std::localeconv()->decimal_point) {}

  bool read_int(int& value) {
    start_item();
    std::size_t k = at(0) == '+' || at(0) == '-' ? 1 : 0;
    bool negative = at(0) == '-';
    if (!is_digit(at(k))) return false;
    long long magnitude = 0;
    for (; is_digit(at(k)); ++k) {
      magnitude = magnitude * 10 + (at(k) - '0');
      if (magnitude > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (!negative && magnitude > INT_MAX) return false;
    value = static_cast<int>(negative ? -magnitude : magnitude);
    pos_ += k;
    return true;
  }

  bool read_real(double& value) {
    start_item();
    std::size_t length = number_length();
    if (length == 0) return false;
    text_.assign(&buffer_[pos_], length);
    char* end = nullptr;
    value = std::strtod(text_.c_str(), &end);
    if (end == text_.c_str()) return false;
    pos_ += static_cast<std::size_t>(end - text_.c_str());
    return true;
  }

  // A token of 16 characters or more is refused; name gets at most 15.
  bool read_name(char (&name)[15], std::size_t& length) {
    start_item();
    std::size_t k = 0;
    while (k <= sizeof name && at(k) != EOF && !is_space(at(k))) ++k;
    if (k == 0 || k > sizeof name) return false;
    std::memcpy(name, &buffer_[pos_], k);
    length = k;
    pos_ += k;
    return true;
  }

  bool failed() const { return std::ferror(file_) != 0; }
  // The line, from 1, of the item read last (or tried: a failed read takes
  // nothing), and whether the file ended before it.
  long item_line() const { return item_line_; }
  bool ended_before_item() { return at(0) == EOF; }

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

  void start_item() {
    skip_space();
    item_line_ = line_;
  }

  void skip_space() {
    for (int c; is_space(c = at(0)); ++pos_)
      if (c == '\n') ++line_;
  }

  bool matches(std::size_t k, char const* word) {
    for (; *word; ++word, ++k)
      if (ascii_lower(at(k)) != *word) return false;
    return true;
  }

  // Length of the longest prefix of the text ahead that strtod reads as a
  // number, 0 when there is none.
  std::size_t number_length() {
    std::size_t k = at(0) == '+' || at(0) == '-' ? 1 : 0;
    if (matches(k, "inf")) return matches(k + 3, "inity") ? k + 8 : k + 3;
    if (matches(k, "nan")) {
      std::size_t m = k + 4;
      if (at(k + 3) != '(') return k + 3;
      while (is_nan_char(at(m))) ++m;
      return at(m) == ')' ? m + 1 : k + 3;
    }
    bool hex = at(k) == '0' && ascii_lower(at(k + 1)) == 'x';
    bool (*digit)(int) = hex ? is_hex_digit : is_digit;
    std::size_t m = hex ? k + 2 : k;
    std::size_t digits = 0;
    for (; digit(at(m)); ++m) ++digits;
    if (at(m) == point_)
      for (++m; digit(at(m)); ++m) ++digits;
    if (digits == 0) return hex ? k + 1 : 0;  // "0x" alone is the number 0
    if (ascii_lower(at(m)) == (hex ? 'p' : 'e')) {
      std::size_t e = m + 1;
      if (at(e) == '+' || at(e) == '-') ++e;
      if (is_digit(at(e))) {
        while (is_digit(at(e))) ++e;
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
  long line_ = 1;  // of the character at pos_
  long item_line_ = 1;
};

// Everything a TXT model file holds, in the order of the file. Storage grows
// with what was actually read, so counts in a header that the file cannot back
// end the read when the items run out instead of asking for memory up front.
// The items of the rules are held in blocks (deques), which grow without
// copying and are given back block by block as the model is built from them.
struct TxtContent {
  int n_in = 0;
  int n_out = 0;
  std::vector<int> rule_counts;
  std::deque<unsigned char> types;  // one per rule and input
  std::deque<double> parameters;    // MF_PARAM_NUMBER of each type
  std::deque<double> consequents;   // n_in+1 per rule
  std::vector<double> in_lower, in_upper, out_lower, out_upper;
};

// Where a refusal was met, for the caller that asked (tsk).
class Refusal {
 public:
  Refusal(Scanner& in, TxtRefusal* why) : in_(in), why_(why) {}
  // Notes that item could not be read where it is due; false.
  bool item(std::string const& what, char const* due) {
    if (why_ && !in_.failed() && in_.ended_before_item()) {
      why_->line = in_.item_line();
      why_->what = "the file ends where " + what + " is due";
      return false;
    }
    return value(what, due);
  }
  // Notes that item was read but is not due; false.
  bool value(std::string const& what, char const* due) {
    if (!why_) return false;
    if (in_.failed()) return read();
    why_->line = in_.item_line();
    why_->what = what + " must be " + due;
    return false;
  }
  bool read() {
    if (why_) {
      why_->line = 0;
      why_->what = "the file cannot be read";
    }
    return false;
  }

 private:
  Scanner& in_;
  TxtRefusal* why_;
};

std::string rule_item(int o, int r) {
  return "rule " + std::to_string(r + 1) + " of output " + std::to_string(o + 1);
}

bool read_content(Scanner& in, TxtContent& c, TxtRefusal* why) {
  Refusal refuse(in, why);
  char const* count = "a whole number of at least 1";
  char const* real = "a number";
  if (!in.read_int(c.n_in)) return refuse.item("the number of inputs", count);
  if (c.n_in < 1) return refuse.value("the number of inputs", count);
  if (!in.read_int(c.n_out)) return refuse.item("the number of outputs", count);
  if (c.n_out < 1) return refuse.value("the number of outputs", count);
  for (int o = 0; o < c.n_out; ++o) {
    int rules;
    std::string item = "the rule count of output " + std::to_string(o + 1);
    if (!in.read_int(rules)) return refuse.item(item, count);
    if (rules < 1) return refuse.value(item, count);
    c.rule_counts.push_back(rules);
  }
  double value;
  for (int o = 0; o < c.n_out; ++o) {
    for (int r = 0; r < c.rule_counts[o]; ++r) {
      for (int i = 0; i < c.n_in; ++i) {
        char name[15];
        std::size_t length;
        std::string item =
            "the membership function of input " + std::to_string(i + 1) + " in " + rule_item(o, r);
        if (!in.read_name(name, length))
          return refuse.item(item, "a type name of at most 15 characters");
        int type = mf_type_of(std::string_view(name, length));
        if (type < 0) {
          // The token is shown when it is plain text.
          std::string token(name, length);
          for (char ch : token)
            if (ch <= ' ' || ch > '~') token.clear();
          return refuse.value(token.empty() ? item : item + ", " + token + ",",
                              "a type name such as TRIMF");
        }
        c.types.push_back(static_cast<unsigned char>(type));
        for (int k = 0; k < MF_PARAM_NUMBER[type]; ++k) {
          if (!in.read_real(value))
            return refuse.item("parameter " + std::to_string(k + 1) + " of " + MF_NAMES[type] +
                                   " for input " + std::to_string(i + 1) + " in " + rule_item(o, r),
                               real);
          c.parameters.push_back(value);
        }
      }
      for (long long j = 0; j <= c.n_in; ++j) {
        if (!in.read_real(value))
          return refuse.item("coefficient " + std::to_string(j) + " of " + rule_item(o, r), real);
        c.consequents.push_back(value);
      }
    }
  }
  double upper;
  for (int i = 0; i < c.n_in; ++i) {
    std::string item = "range of input " + std::to_string(i + 1);
    if (!in.read_real(value)) return refuse.item("the lower bound of the " + item, real);
    if (!in.read_real(upper)) return refuse.item("the upper bound of the " + item, real);
    c.in_lower.push_back(value);
    c.in_upper.push_back(upper);
  }
  for (int o = 0; o < c.n_out; ++o) {
    std::string item = "range of output " + std::to_string(o + 1);
    if (!in.read_real(value)) return refuse.item("the lower bound of the " + item, real);
    if (!in.read_real(upper)) return refuse.item("the upper bound of the " + item, real);
    c.out_lower.push_back(value);
    c.out_upper.push_back(upper);
  }
  return in.failed() ? refuse.read() : true;
}

template <class T>
T take_front(std::deque<T>& items) {
  T item = items.front();
  items.pop_front();
  return item;
}

bool build_model(TxtContent& c, System& model) {
  for (int o = 0; o < c.n_out; ++o) {
    for (int r = 0; r < c.rule_counts[o]; ++r) {
      Rule* rule = model.read_Rule(r, o);
      if (!rule) return false;
      for (int i = 0; i < c.n_in; ++i) {
        TYPE_MF type = static_cast<TYPE_MF>(take_front(c.types));
        // A new object of the type's own class, then its parameters.
        if (!rule->change_function(type, i)) return false;
        for (int k = 0; k < MF_PARAM_NUMBER[type]; ++k)
          if (!rule->edit_function(i, k, take_front(c.parameters))) return false;
      }
      for (long long j = 0; j <= c.n_in; ++j)
        if (!rule->write_TSK(take_front(c.consequents), static_cast<int>(j))) return false;
    }
  }
  model.in_min(c.in_lower.data());
  model.in_max(c.in_upper.data());
  model.out_min(c.out_lower.data());
  model.out_max(c.out_upper.data());
  return true;
}

}  // namespace

int txt_model_text(const System& model, std::string& made) {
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
      const Rule* rule = model.rules_of(o) + r;
      for (int i = 0; i < n_in; ++i) {
        const Membership* mf = rule->function(i);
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
  made = std::move(text);
  return 1;
}

int System2TXT(System& model, char const* path) {
  std::string text;
  if (!txt_model_text(model, text)) return 0;
  return write_whole_file(path, text, FileMode::Text).written ? 1 : 0;
}

int read_txt_model(std::FILE* file, System& model, TxtRefusal* why) {
  try {
    TxtContent content;
    {
      Scanner in(file);
      if (!read_content(in, content, why)) return 0;
    }
    System read(content.n_in, content.n_out, content.rule_counts.data());
    if (!build_model(content, read)) {
      if (why) *why = TxtRefusal{0, "a membership function or coefficient cannot be set", false};
      return 0;
    }
    model = std::move(read);
    return 1;
  } catch (std::bad_alloc const&) {
    // A file larger than the memory the process can have.
    if (why) {
      why->line = 0;
      why->what.clear();  // the text itself may not fit: the caller says "memory"
      why->memory = true;
    }
    return 0;
  }
}

int TXT2System(char const* path, System& model) {
  if (!path) return 0;
  UniqueFile file(std::fopen(path, "rt"));
  if (!file) return 0;
  return read_txt_model(file.get(), model, nullptr);
}

namespace {

// Whether "%.10g" gives value back when read, as the TXT writer writes it.
bool txt_keeps(double value) {
  if (std::isnan(value)) return true;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return std::strtod(buffer, nullptr) == value &&
         std::signbit(std::strtod(buffer, nullptr)) == std::signbit(value);
}

}  // namespace

long long txt_inexact_numbers(const System& model) {
  long long inexact = 0;
  const auto count = [&inexact](double value) { inexact += txt_keeps(value) ? 0 : 1; };
  for (int i = 0; i < model.inputs(); ++i) count(model.in_min(i)), count(model.in_max(i));
  for (int o = 0; o < model.outputs(); ++o) {
    count(model.out_min(o)), count(model.out_max(o));
    const Rule* rules = model.rules_of(o);
    for (int r = 0; r < model.rule_count(o); ++r) {
      for (int i = 0; i < model.inputs(); ++i)
        if (const Membership* f = rules[r].function(i))
          for (int k = 0; k < f->n_param(); ++k) count(f->parameters()[k]);
      for (int k = 0; k <= model.inputs(); ++k) count(rules[r].coefficients()[k]);
    }
  }
  return inexact;
}

std::string txt_precision_warning(const System& model, const std::string& path) {
  const long long inexact = txt_inexact_numbers(model);
  if (inexact == 0) return "";
  return path + ": a TXT model file keeps 10 significant digits, and " + std::to_string(inexact) +
         (inexact == 1 ? " number" : " numbers") +
         " of the model had more; a .fis file keeps every digit";
}
