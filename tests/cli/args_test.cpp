// The command-line parsers of tsk: MATLAB-style number lists, rows of point
// files, numbers and options.
#include "cli/args.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct MatrixCase {
  const char* text;
  std::size_t rows, cols;
  // Values run down the columns as in MATLAB, so "[1 2; 3 4]" is stored as 1, 3, 2, 4.
  std::vector<double> values;  // column order
};

// Brackets are optional, commas and blanks both separate, a newline ends a row like a semicolon,
// and one trailing separator is tolerated. Lists without numbers succeed as 0 by 0.
TEST(ParseMatrix, ReadsListsAsMatlabUsersWriteThem) {
  const MatrixCase cases[] = {
      {"[1 1 2]", 1, 3, {1, 1, 2}},
      {"1,1,2", 1, 3, {1, 1, 2}},
      {"1 1 2", 1, 3, {1, 1, 2}},
      {"[1, 1 ,2]", 1, 3, {1, 1, 2}},
      {" [ 1\t2 ] ", 1, 2, {1, 2}},
      {"[1;1;2]", 3, 1, {1, 1, 2}},
      {"1;2", 2, 1, {1, 2}},
      {"[1 2; 3 4]", 2, 2, {1, 3, 2, 4}},
      {"[1 2\n3 4]", 2, 2, {1, 3, 2, 4}},
      {"[1;2;]", 2, 1, {1, 2}},
      {"[1,2,]", 1, 2, {1, 2}},
      {"7", 1, 1, {7}},
      {"[-1 2.9 +3 1e2 0.5]", 1, 5, {-1, 2.9, 3, 100, 0.5}},
      {"[]", 0, 0, {}},
      {"", 0, 0, {}},
      {"[ ; ]", 0, 0, {}},
  };
  for (const MatrixCase& c : cases) {
    cli::Matrix m;
    ASSERT_TRUE(cli::parse_matrix(c.text, m)) << c.text;
    EXPECT_EQ(m.rows, c.rows) << c.text;
    EXPECT_EQ(m.cols, c.cols) << c.text;
    EXPECT_EQ(m.values, c.values) << c.text;
  }
}

TEST(ParseMatrix, ReadsNanAndInfinities) {
  cli::Matrix m;
  // 1e999 is beyond the range of a double and reads as infinity instead of being refused.
  ASSERT_TRUE(cli::parse_matrix("[NaN Inf -inf 1e999]", m));
  ASSERT_EQ(m.values.size(), 4u);
  EXPECT_TRUE(std::isnan(m.values[0]));
  EXPECT_EQ(m.values[1], std::numeric_limits<double>::infinity());
  EXPECT_EQ(m.values[2], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(m.values[3], std::numeric_limits<double>::infinity());
}

TEST(ParseMatrix, RefusesGarbage) {
  // Among these are unbalanced or nested brackets, empty elements ("1,,2"), rows of unequal length
  // ("[1 2; 3]"), a sign detached from its number and a number with trailing characters ("0x").
  for (const char* text :
       {"[1 2", "1 2]", "[", "]", "[[1]]", "[1 x]", "1,,2", ",1", "[,]", "[1 2; 3]", "1 - 2",
        "1:", "1:2:", "(1 2)", "1;2 3", "0x", "[1]]", "[1:3"}) {
    cli::Matrix m;
    EXPECT_FALSE(cli::parse_matrix(text, m)) << text;
  }
}

// A range stops at the last value that does not pass its end: 1:2:8 ends at 7. A zero step, or one
// that leads away from the end, gives an empty list and still succeeds. Bracketed lists side by
// side are joined.
TEST(ParseMatrix, ExpandsRangesAsMatlabDoes) {
  struct Case {
    const char* text;
    std::vector<double> values;
  } cases[] = {
      {"1:4", {1, 2, 3, 4}},
      {"1:2:9", {1, 3, 5, 7, 9}},
      {"1:2:8", {1, 3, 5, 7}},
      {"5:-2:1", {5, 3, 1}},
      {"0:0.5:2", {0, 0.5, 1, 1.5, 2}},
      {"3:1", {}},
      {"1:0:5", {}},
      {"1:-1:2", {}},
      {"[1 1] [2:3]", {1, 1, 2, 3}},
      {"[1:2], 7, [9]", {1, 2, 7, 9}},
      {"2:2", {2}},
  };
  for (const Case& c : cases) {
    cli::Matrix m;
    ASSERT_TRUE(cli::parse_matrix(c.text, m)) << c.text;
    EXPECT_EQ(m.values, c.values) << c.text;
    EXPECT_EQ(m.cols, c.values.size()) << c.text;
  }
}

TEST(ParseMatrix, RefusesAListLongerThanAnyModelCanUse) {
  cli::Matrix m;
  std::string error;
  EXPECT_FALSE(cli::parse_matrix("1:5000000", m, error));
  EXPECT_EQ(error, "a list of more than 4194304 numbers, more than any model can use");
  // Each row stays under the limit, but the total of 6000000 does not: the limit applies to the
  // whole matrix.
  EXPECT_FALSE(cli::parse_matrix("[1:2000000; 1:2000000; 1:2000000]", m, error));
  EXPECT_EQ(error, "a list of more than 4194304 numbers, more than any model can use");
  // The limit itself, 2^22 numbers, is still accepted.
  EXPECT_TRUE(cli::parse_matrix("1:4194304", m, error));
  EXPECT_EQ(m.values.size(), 4194304u);
}

TEST(ParseRow, ReadsCommasBlanksAndTabs) {
  std::vector<double> values;
  // The trailing carriage return counts as blank, so rows from files with CRLF line ends can be
  // read.
  ASSERT_TRUE(cli::parse_row(" 0.5,1 ,\t-2 3\r", values));
  EXPECT_EQ(values, (std::vector<double>{0.5, 1, -2, 3}));
  // A blank row succeeds and must clear the four values left by the call before.
  ASSERT_TRUE(cli::parse_row("   ", values));
  EXPECT_TRUE(values.empty());
  for (const char* text : {"1,,2", ",1", "1;2", "a", "1 2 x", "--1"})
    EXPECT_FALSE(cli::parse_row(text, values)) << text;
  // The explicit length keeps the zero byte inside the string. A parser that stopped there would
  // accept the leading 1.
  EXPECT_FALSE(cli::parse_row(std::string("1\0 2", 4), values));
}

// Both bounds are inclusive and the whole text must be the number, so blanks around it, fractions,
// exponents, a lone sign and a value too large for int are refused.
TEST(ParseInt, TakesWholeNumbersInRangeOnly) {
  int value = 0;
  EXPECT_TRUE(cli::parse_int("17", 1, 17, value));
  EXPECT_EQ(value, 17);
  EXPECT_TRUE(cli::parse_int("+3", 1, 17, value));
  EXPECT_EQ(value, 3);
  for (const char* text :
       {"", "0", "18", "-1", "4.5", "1e1", " 4", "4 ", "+", "99999999999999999999"})
    EXPECT_FALSE(cli::parse_int(text, 1, 17, value)) << text;
}

TEST(ParseArgs, SeparatesOptionsFromPositionalArguments) {
  // There is no program name in this argv. "--x" takes the next argument even though it starts
  // with a dash, while "-1" and "-" on their own are positional. "--" is dropped and turns the
  // rest into positional arguments, so "-h" does not ask for help.
  const char* argv[] = {"model.txt", "--x", "-1,2", "--u=3", "-1", "-", "--", "--step", "-h"};
  cli::Args args;
  std::string error;
  ASSERT_TRUE(cli::parse_args(9, argv, {"--x", "--u", "--step"}, args, error)) << error;
  EXPECT_EQ(args.positional, (std::vector<std::string>{"model.txt", "-1", "-", "--step", "-h"}));
  EXPECT_EQ(args.options.at("--x"), "-1,2");
  EXPECT_EQ(args.options.at("--u"), "3");
  EXPECT_FALSE(args.help);
}

// An unknown option is reported by its name, without the "=1" part, and switches may not repeat
// either.
TEST(ParseArgs, RefusesUnknownRepeatedAndIncompleteOptions) {
  struct Case {
    std::vector<const char*> argv;
    const char* error;
  } cases[] = {
      {{"m.txt", "--bogus"}, "unknown option '--bogus'"},
      {{"m.txt", "--bogus=1"}, "unknown option '--bogus'"},
      {{"-o", "a", "-o", "b"}, "option '-o' given twice"},
      {{"m.txt", "-o"}, "option '-o' needs a value"},
      {{"--json", "m.txt", "--json"}, "option '--json' given twice"},
      {{"--json=1"}, "option '--json' takes no value"},
  };
  for (const Case& c : cases) {
    cli::Args args;
    std::string error;
    // This overload takes two lists: options that need a value, then switches that refuse one.
    EXPECT_FALSE(cli::parse_args(static_cast<int>(c.argv.size()), c.argv.data(), {"-o"}, {"--json"},
                                 args, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ParseArgs, TakesSwitchesWithoutAValue) {
  // "-o" consumes "--json-file" as its value, so that text is neither looked up as a switch nor
  // reported as unknown.
  const char* argv[] = {"--json", "m.txt", "--header", "-o", "--json-file"};
  cli::Args args;
  std::string error;
  ASSERT_TRUE(cli::parse_args(5, argv, {"-o"}, {"--json", "--header"}, args, error)) << error;
  EXPECT_EQ(args.positional, (std::vector<std::string>{"m.txt"}));
  EXPECT_EQ(args.switches, (std::set<std::string>{"--header", "--json"}));
  EXPECT_EQ(args.options.at("-o"), "--json-file");
}

TEST(ParseArgs, SeesHelpAnywhere) {
  const char* argv[] = {"m.txt", "--help"};
  cli::Args args;
  std::string error;
  // No options are declared here, yet "--help" is recognised.
  ASSERT_TRUE(cli::parse_args(2, argv, {}, args, error));
  EXPECT_TRUE(args.help);
}

}  // namespace
