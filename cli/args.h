// Parsing of what tsk reads from its command line and from point files:
// numbers, MATLAB-style number lists, rows of values, options.
#ifndef TSK_CLI_ARGS_H
#define TSK_CLI_ARGS_H

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cli {

// A real matrix; values in column order, as MATLAB stores them.
struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> values;
};

// One real number making up the whole text, as strtod reads it (1, -2.5,
// 1e-3, Inf, NaN). Magnitudes beyond double become infinite.
bool parse_real(const std::string& text, double& value);

// A whole number from min to max making up the whole text.
bool parse_int(const std::string& text, int min, int max, int& value);

// A row of values separated by commas, blanks or TABs ("1,2", "1 2", "1, 2");
// a trailing comma is allowed. false for anything else.
bool parse_row(const std::string& text, std::vector<double>& values);

// A matrix written as MATLAB users write one: "[1 1 2]", "1,1,2", "1 1 2",
// "[1;1;2]" (a column), "[1 2; 3 4]", "[]" or "" (empty), with ranges "1:4"
// and "1:2:9" as elements and brackets that group ("[1 2] [5:7]" is one row).
// Rows are separated by semicolons or line ends and must all have the same
// length. error, when set, says why a text is refused (a list longer than any
// model can use); it is empty for a text that is not such a matrix.
bool parse_matrix(const std::string& text, Matrix& matrix, std::string& error);
bool parse_matrix(const std::string& text, Matrix& matrix);

// The options and positional arguments of one verb. An argument starting with
// '-' is an option, unless it is "-" alone or looks like a negative number
// ("-1", "-.5"); "--" ends the options. Options named in valued take a value,
// either "--name=value" or the next argument; options named in switches take
// none; "-h" and "--help" set help.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::set<std::string> switches;
  bool help = false;
};
// false, with error set, for an unknown or repeated option or a missing value.
bool parse_args(int argc, const char* const* argv, const std::set<std::string>& valued,
                const std::set<std::string>& switches, Args& args, std::string& error);
bool parse_args(int argc, const char* const* argv, const std::set<std::string>& valued, Args& args,
                std::string& error);

// The value of the option called name, or null when it is not given.
const std::string* option(const Args& args, const char* name);
// Whether the switch called name is given.
bool has_switch(const Args& args, const char* name);

}  // namespace cli

#endif
