// The rule listing: printSystem.
#include <climits>
#include <cmath>
#include <limits>

#include "txt_test_support.h"

namespace {

using namespace txt_test;

using RuleListing = TempFolder;

// Null label arrays make the listing use its default names, and precision 4 matches the p4
// reference listing.
TEST_F(RuleListing, ListsTheTwoRuleModelByteForByte) {
  System model = two_rule_model();
  ASSERT_EQ(printSystem(path("rules.txt").c_str(), model, nullptr, nullptr, 4), 1);
  EXPECT_EQ(read_file(path("rules.txt")),
            read_file(data_file("two_inputs_trimf_nomf_listing_p4.txt")));
  // The folder holds the listing and nothing else, so a helper file left behind by the call would
  // fail here.
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"rules.txt"});
}

// The consequent line of a one-rule model of two inputs with the coefficients given.
std::string then_line(std::string const& path, std::vector<double> const& tsk) {
  int counts[] = {1};
  System model(2, 1, counts);
  // Consequent vectors hold the constant first and then one coefficient per input, so two inputs
  // need three values.
  set_rule(model, 0, 0, {{CONSTMF, {1}}, {NOMF, {}}}, tsk);
  // A non-void function cannot use ASSERT_EQ, so a failed call returns a text that matches no
  // expected line and shows up in the caller's comparison.
  if (printSystem(path.c_str(), model, nullptr, nullptr, 4) != 1) return "(failed)";
  std::string listing = read_file(path);
  // Drops the IF line by starting after the first newline. Without a newline, npos + 1 wraps to 0
  // and the whole listing comes back, which also fails the comparison.
  return listing.substr(listing.find('\n') + 1);
}

// The rule is exact comparison with zero, not a tolerance: -0.0 equals 0 and is left out, while
// 1e-20 stays. NaN is unequal to 0 and stays too. The constant is printed without a plus sign, but
// a positive input term keeps its plus even when it comes first, as in "+2*Input1". With 4
// significant digits 12345678 becomes 1.235e+07.
TEST_F(RuleListing, LeavesOutOnlyConsequentTermsEqualToZero) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> tsk;
    char const* line;
  } cases[] = {
      {{0, 2, 0}, "   THEN Output1 = +2*Input1\n"},
      {{0, 0, 0}, "   THEN Output1 = \n"},
      {{-0.0, -0.0, 1}, "   THEN Output1 = +1*Input2\n"},
      {{-1.5, 0, -2}, "   THEN Output1 = -1.5-2*Input2\n"},
      {{nan, 0, 0}, "   THEN Output1 = nan\n"},
      {{0, nan, 0}, "   THEN Output1 = +nan*Input1\n"},
      {{1e-20, 12345678, 0}, "   THEN Output1 = 1e-20+1.235e+07*Input1\n"},
  };
  for (Case const& c : cases) EXPECT_EQ(then_line(path("rules.txt"), c.tsk), c.line);
}

TEST_F(RuleListing, UsesGivenLabelsOfAnyLength) {
  System model = two_rule_model();
  // A thousand characters would overrun a line buffer of modest fixed size. The array below
  // borrows the string's characters, so the string must outlive the call.
  std::string long_name(1000, 'x');
  char const* inputs[] = {long_name.c_str(), "speed"};
  char const* outputs[] = {"force"};
  ASSERT_EQ(printSystem(path("rules.txt").c_str(), model, inputs, outputs, 4), 1);
  EXPECT_EQ(read_file(path("rules.txt")),
            "IF " + long_name +
                " is TRIMF(0;0.25;0.5) and speed is NOMF()\n"
                "   THEN force = 1.5+2*" +
                long_name +
                "-0.5*speed\n"
                "IF " +
                long_name +
                " is TRAPMF(0.25;0.5;0.75;1) and speed is TRIMF(-1;0;1)\n"
                "   THEN force = +0.1235*" +
                long_name + "+3*speed\n");
}

TEST_F(RuleListing, ListsOutputsInTurnAndOneInputWithoutAnd) {
  // One rule for the first output and two for the second. set_rule takes the rule index before the
  // output index, so (1, 1) further down is the second rule of the second output.
  int counts[] = {1, 2};
  System model(1, 2, counts);
  set_rule(model, 0, 0, {{GAUSSMF, {0.5, 0.3}}}, {1, 0});
  set_rule(model, 0, 1, {{SMF, {0.05, 0.45}}}, {0, -1});
  set_rule(model, 1, 1, {{NOMF, {}}}, {2, 3});
  ASSERT_EQ(printSystem(path("rules.txt").c_str(), model, nullptr, nullptr, 3), 1);
  EXPECT_EQ(read_file(path("rules.txt")),
            "IF Input1 is GAUSSMF(0.5;0.3)\n"
            "   THEN Output1 = 1\n"
            "IF Input1 is SMF(0.05;0.45)\n"
            "   THEN Output2 = -1*Input1\n"
            "IF Input1 is NOMF()\n"
            "   THEN Output2 = 2+3*Input1\n");
}

TEST_F(RuleListing, ListsAModelWithoutInputsWithABareIf) {
  int counts[] = {1};
  // With no inputs a consequent is its constant alone, so the vector has one value and the IF line
  // has no conditions to join.
  System model(0, 1, counts);
  set_rule(model, 0, 0, {}, {1.5});
  ASSERT_EQ(printSystem(path("rules.txt").c_str(), model, nullptr, nullptr, 4), 1);
  EXPECT_EQ(read_file(path("rules.txt")), "IF\n   THEN Output1 = 1.5\n");
}

TEST_F(RuleListing, ListsAModelWithoutOutputsAsAnEmptyFile) {
  // A default-constructed model has no outputs. Listing it still counts as success and gives a
  // file of no bytes.
  System model;
  ASSERT_EQ(printSystem(path("rules.txt").c_str(), model, nullptr, nullptr, 4), 1);
  EXPECT_EQ(read_file(path("rules.txt")), "");
}

TEST_F(RuleListing, TakesAMissingNameAsTheDefaultLabel) {
  System model = two_rule_model();
  // The fallback works entry by entry: the null first name becomes Input1 while "speed" beside it
  // is kept.
  char const* inputs[] = {nullptr, "speed"};
  ASSERT_EQ(printSystem(path("rules.txt").c_str(), model, inputs, nullptr, 2), 1);
  // The first 56 characters are the 50 of the IF line, its newline and "   TH". That covers both
  // labels without depending on how the consequent is printed at precision 2.
  EXPECT_EQ(read_file(path("rules.txt")).substr(0, 56),
            "IF Input1 is TRIMF(0;0.25;0.5) and speed is NOMF()\n   TH");
}

TEST_F(RuleListing, PrecisionGivesTheSignificantDigitsOfEveryNumber) {
  // Precision follows printf's %g: 0 counts as 1 digit, a negative value as the default of 6. So
  // 0.1234567890123 prints as 0.1 and as 0.123457. At 20 digits the binary rounding of the stored
  // value becomes visible.
  struct Case {
    int precision;
    char const* listing;
  } cases[] = {
      {4, "IF Input1 is CONSTMF(0.1235)\n   THEN Output1 = 0.1235+0.1235*Input1\n"},
      {0, "IF Input1 is CONSTMF(0.1)\n   THEN Output1 = 0.1+0.1*Input1\n"},
      {-1, "IF Input1 is CONSTMF(0.123457)\n   THEN Output1 = 0.123457+0.123457*Input1\n"},
      {20,
       "IF Input1 is CONSTMF(0.12345678901230000557)\n"
       "   THEN Output1 = 0.12345678901230000557+0.12345678901230000557*Input1\n"},
  };
  int counts[] = {1};
  System model(1, 1, counts);
  set_rule(model, 0, 0, {{CONSTMF, {0.1234567890123}}}, {0.1234567890123, 0.1234567890123});
  std::string file = path("rules.txt");
  for (Case const& c : cases) {
    ASSERT_EQ(printSystem(file.c_str(), model, nullptr, nullptr, c.precision), 1) << c.precision;
    EXPECT_EQ(read_file(file), c.listing) << c.precision;
  }
  // Past the digits a double has, more precision changes nothing.
  ASSERT_EQ(printSystem(file.c_str(), model, nullptr, nullptr, 1000), 1);
  std::string at_1000 = read_file(file);
  // The largest int checks that the precision is not used in a sum or buffer size that would
  // overflow.
  ASSERT_EQ(printSystem(file.c_str(), model, nullptr, nullptr, INT_MAX), 1);
  EXPECT_EQ(read_file(file), at_1000);
  // A double is a finite binary fraction, so its decimal expansion ends, here after 54 digits. %g
  // drops trailing zeros, which is why 1000 and INT_MAX give the same text.
  std::string exact = "0.123456789012300005570210714722634293138980865478515625";
  EXPECT_EQ(at_1000, "IF Input1 is CONSTMF(" + exact + ")\n   THEN Output1 = " + exact + "+" +
                         exact + "*Input1\n");
}

TEST_F(RuleListing, ReportsAWriteThatFails) {
  System model = two_rule_model();
  EXPECT_EQ(printSystem(path("missing/rules.txt").c_str(), model, nullptr, nullptr, 4), 0);
  EXPECT_EQ(printSystem(nullptr, model, nullptr, nullptr, 4), 0);
#ifndef _WIN32
  // Opening /dev/full succeeds, but writing to it fails with "no space". Since stdio buffers small
  // output, the error may appear only at the flush or close, so the result of those counts as
  // well.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(printSystem("/dev/full", model, nullptr, nullptr, 4), 0);
  }
#endif
}

}  // namespace
