/*
 * Turns the number options into one printf format, then uses it for each finite value printed
 * through a NumberFormat. configure runs first and accepts --format only if is_number_conversion
 * does, since the text later reaches snprintf as its format string. Rows are built as whole
 * strings by format_row and written to standard output in one call.
 */
#include "cli/output.h"

#include <cmath>
#include <cstdio>

#include "cli/json.h"

namespace cli {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether text is one printf conversion of a double that tsk accepts:
// "%", flags from "-+ #0", a width and a precision of at most two digits
// each, then e, E, f, F, g or G. Nothing else may be in the text.
bool is_number_conversion(const std::string& text) {
  // For "%12.4e", i passes the percent sign, then 12, then the point and 4, and stops on e, the
  // last character. A second conversion or one such as %s would make snprintf read arguments it is
  // not given.
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i == n || text[i++] != '%') return false;
  while (i < n && std::string("-+ #0").find(text[i]) != std::string::npos) ++i;
  // A third digit is refused, so "%123g" fails; no digits at all is fine.
  for (int digits = 0; i < n && is_digit(text[i]); ++i)
    if (++digits > 2) return false;
  if (i < n && text[i] == '.') {
    ++i;
    for (int digits = 0; i < n && is_digit(text[i]); ++i)
      if (++digits > 2) return false;
  }
  // The length test comes first, so a text that ends early, such as "%", is refused before text[i]
  // is looked at.
  return i + 1 == n && std::string("eEfFgG").find(text[i]) != std::string::npos;
}

}  // namespace

bool NumberFormat::configure(const Args& args, std::string& error) {
  const std::string* precision = option(args, "--precision");
  const std::string* format = option(args, "--format");
  if (precision && format) {
    error = "give --precision or --format, not both";
    return false;
  }
  json_ = has_switch(args, "--json");
  if (json_ && !json_available()) {
    error = kNoJson;
    return false;
  }
  if (json_ && (precision || format)) {
    error = "--json writes every number exactly; --precision and --format do not apply";
    return false;
  }
  if (precision) {
    int digits = 0;
    if (!parse_int(*precision, 1, 17, digits)) {
      error = "--precision " + *precision + ": not a whole number from 1 to 17";
      return false;
    }
    // A precision of 6 becomes "%.6g".
    format_ = "%." + std::to_string(digits) + "g";
  }
  if (format) {
    if (!is_number_conversion(*format)) {
      error = "--format " + *format +
              ": not one conversion such as %g, %.6g, %12.4e or %.3f (flags -+ #0, width and "
              "precision of up to two digits)";
      return false;
    }
    format_ = *format;
  }
  return true;
}

std::string NumberFormat::operator()(double value) const {
  // Handled before snprintf, so a width or flags in the format do not apply to nan and inf.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // %f of a large value takes up to 309 digits before the point.
  char buffer[512];
  // The longest accepted result fits: a sign, 309 digits, the point and 99 decimals make 410
  // characters.
  const int n = std::snprintf(buffer, sizeof buffer, format_.c_str(), value);
  // snprintf returns the full length even when it cuts the text, hence the cap; a negative result
  // gives an empty string.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer
                                         ? static_cast<std::size_t>(n)
                                         : sizeof buffer - 1)
               : std::string();
}

std::string format_row(const NumberFormat& format, const double* values, std::size_t count) {
  std::string line;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) line += ',';
    line += format(values[k]);
  }
  // With a count of 0 the line is just its end.
  line += '\n';
  return line;
}

void print_row(const NumberFormat& format, const double* values, std::size_t count) {
  const std::string line = format_row(format, values, count);
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void print_matrix(const NumberFormat& format, const char* title,
                  const std::vector<std::vector<double>>& rows) {
  std::printf("%s\n", title);
  for (const std::vector<double>& row : rows)
    if (!row.empty()) print_row(format, row.data(), row.size());
}

void print_text(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace cli
