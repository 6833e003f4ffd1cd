// Numbers and rows as tsk prints them.
#ifndef TSK_CLI_OUTPUT_H
#define TSK_CLI_OUTPUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "cli/args.h"

namespace cli {

// How numbers are written: by default with 17 significant digits, which read
// back exactly; --precision P gives P digits ("%.Pg"), --format one printf
// conversion of e, f or g. NaN is always "nan" and infinities "inf" and
// "-inf", whatever the platform's printf writes.
class NumberFormat {
 public:
  NumberFormat() = default;
  // From the --precision and --format options of args, and the --json switch
  // (JSON writes every number exactly, so neither goes with it); false, with
  // error set, for a malformed value, two of them given, or --json in a build
  // without JSON.
  bool configure(const Args& args, std::string& error);
  std::string operator()(double value) const;
  bool json() const { return json_; }

 private:
  std::string format_ = "%.17g";
  bool json_ = false;
};

// The values joined by commas, and a line end.
std::string format_row(const NumberFormat& format, const double* values, std::size_t count);
// The same on standard output.
void print_row(const NumberFormat& format, const double* values, std::size_t count);

// The title on a line, then each row; a matrix without columns is its title alone.
void print_matrix(const NumberFormat& format, const char* title,
                  const std::vector<std::vector<double>>& rows);

// Text for standard output, written there directly, without a temporary
// file; main checks at the end that it all got there.
void print_text(const std::string& text);

}  // namespace cli

#endif
