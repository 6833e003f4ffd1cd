// TXT model files: System2TXT and TXT2System.
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>

#include "algorithms/txt_model.h"
#include "algorithms/whole_file.h"
#include "txt_test_support.h"

namespace {

using namespace txt_test;
namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the value a real should have after a trip through the file: ten significant digits, then
// parsed back. 0.1234567890123 becomes 0.123456789, while infinities and -0.0 come through
// unchanged. The longest finite text, such as -1.234567891e-308, is 17 characters and fits the
// buffer.
double cut_to_10_digits(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return std::strtod(text, nullptr);
}

// Two outputs (three rules and two), three inputs, every type of function,
// values that need cutting, bounds in the wrong order, parameters unsorted.
System every_type_model(double (*real)(double)) {
  int counts[] = {3, 2};
  System model(3, 2, counts);
  // Passes each parameter through real, so one builder gives both the exact model and the one
  // expected after cutting.
  auto p = [&](std::vector<double> v) {
    for (double& x : v) x = real(x);
    return v;
  };
  set_rule(model, 0, 0, {{NOMF, {}}, {BELLMF, p({0.25, 2.5, 0.5})}, {CONSTMF, p({1.0 / 3})}},
           p({0.1234567890123, -2, 1e-5, 0}));
  // Holds the extremes: negative zero, both infinities, a value near the top of the range and the
  // smallest subnormal, which must come back without turning into 0 or an error.
  set_rule(model, 1, 0,
           {{GAUSSMF, p({-0.0, 1e300})},
            {GAUSS2MF, p({0.45, 0.25, 0.55, 0.25})},
            {PIMF, p({0.05, 0.45, 0.55, 0.95})}},
           p({kInf, -kInf, 123456789012.0, -4.9e-324}));
  set_rule(model, 2, 0,
           {{PSIGMF, p({11, 0.25, -11, 0.75})}, {SMF, p({0.45, 0.05})}, {SIGMF, p({14, 0.25})}},
           p({1, 2, 3, 4}));
  set_rule(model, 0, 1,
           {{SIG2MF, p({11, 0.25, 11, 0.75})},
            {TRAP2MF, p({0, 0.2, 0.3, 0.4, 0.6, 0.8, 0.9, 1})},
            {TRIMF, p({1, 0.5, 0})}},
           p({-1.0 / 7, 0, 0, 2.0 / 3}));
  set_rule(model, 1, 1, {{ZMF, p({0.95, 0.55})}, {NOMF, {}}, {TRAPMF, p({4, 3, 2, 1})}},
           p({0, 0, 0, 0}));
  // The first input's lower bound 1 lies above its upper bound -1, and the last input's range is
  // empty. Both must come back as they are, neither swapped nor refused.
  double in_lower[] = {real(1), real(-1e-7), 0}, in_upper[] = {real(-1), real(1e7), 0};
  double out_lower[] = {-100, real(2.0 / 3)}, out_upper[] = {100, real(1.0 / 3)};
  model.in_min(in_lower);
  model.in_max(in_upper);
  model.out_min(out_lower);
  model.out_max(out_upper);
  return model;
}

double unchanged(double value) { return value; }

using TxtModel = TempFolder;

TEST_F(TxtModel, RoundTripGivesTheModelBackWithRealsCutTo10Digits) {
  System model = every_type_model(unchanged);
  System expected = every_type_model(cut_to_10_digits);
  ASSERT_EQ(System2TXT(model, path("model.txt").c_str()), 1);
  // Starts as an empty model, so whatever is compared below came from the file.
  System read;
  ASSERT_EQ(TXT2System(path("model.txt").c_str(), read), 1);
  expect_same_model(read, expected);
}

TEST_F(TxtModel, NanWrittenAndReadBackIsNan) {
  // NaN is unequal to itself, so a comparison of whole models by value could not confirm it. This
  // test looks at the one coefficient that receives the argument.
  System model = two_rule_model(kNaN);
  ASSERT_EQ(System2TXT(model, path("model.txt").c_str()), 1);
  System read;
  ASSERT_EQ(TXT2System(path("model.txt").c_str(), read), 1);
  EXPECT_TRUE(std::isnan(read.read_Rule(1, 0)->read_TSK(1)));
}

// ---- writer ----

using TxtWriter = TempFolder;

TEST_F(TxtWriter, WritesTheTwoRuleModelByteForByte) {
  System model = two_rule_model();
  ASSERT_EQ(System2TXT(model, path("model.txt").c_str()), 1);
  EXPECT_EQ(read_file(path("model.txt")), read_file(data_file("two_inputs_trimf_nomf.txt")));
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"model.txt"});
}

TEST_F(TxtWriter, RefusesAnIncompleteModelAndLeavesTheExistingFile) {
  int counts[] = {1};
  // Has a rule, but none of its functions has been set; the empty model below has no outputs at
  // all. Both must be refused before the existing file is touched.
  System no_functions(2, 1, counts);
  System empty;
  write_file(path("model.txt"), "previous content");
  EXPECT_EQ(System2TXT(no_functions, path("model.txt").c_str()), 0);
  EXPECT_EQ(System2TXT(empty, path("model.txt").c_str()), 0);
  EXPECT_EQ(read_file(path("model.txt")), "previous content");
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"model.txt"});
}

TEST_F(TxtWriter, RefusesAModelWithAnOutputWithoutRules) {
  int counts[] = {1, 0};
  System model(1, 2, counts);
  model.read_Rule(0, 0)->change_function(TRIMF, 0);
  // The model's own check accepts an output without rules, so the writer has to refuse it
  // separately. The reader demands a rule count of at least 1 and could not read such a file back.
  ASSERT_EQ(model.test(), 1);
  write_file(path("model.txt"), "previous content");
  EXPECT_EQ(System2TXT(model, path("model.txt").c_str()), 0);
  EXPECT_EQ(read_file(path("model.txt")), "previous content");
}

TEST_F(TxtWriter, ReportsAWriteThatFails) {
  System model = two_rule_model();
  fs::create_directory(path("folder"));
  EXPECT_EQ(System2TXT(model, path("missing/model.txt").c_str()), 0) << "folder does not exist";
  EXPECT_EQ(System2TXT(model, path("folder").c_str()), 0) << "path is a folder";
  EXPECT_EQ(System2TXT(model, nullptr), 0) << "no path";
#ifndef _WIN32
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(System2TXT(model, "/dev/full"), 0) << "device that is always full";
    // A writer that renames a finished temporary file over its target would turn the device into a
    // regular file. The path must still be a device after the failed write.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
#endif
}

TEST_F(TxtWriter, FailedWriteLeavesThePreviousFileAndNoTemporary) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a POSIX file size limit";
#else
  System model = two_rule_model();
  write_file(path("model.txt"), "previous content");
  // A file size limit below the model's size makes the write fail (EFBIG), as a full disk would.
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Lowers just the soft limit. The hard limit stays, so an ordinary process can raise the soft
  // one again afterwards.
  small.rlim_cur = 64;
  // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignoring it turns the
  // event into a failed write that the writer can report.
  auto previous_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = System2TXT(model, path("model.txt").c_str());
  // Limit and handler apply to the whole process, including files the test framework writes, so
  // both are restored before any check runs.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous_handler);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read_file(path("model.txt")), "previous content");
  EXPECT_EQ(folder_contents(), std::vector<std::string>{"model.txt"});
#endif
}

TEST_F(TxtWriter, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
  System model = two_rule_model();
  write_file(path("real.txt"), "previous content");
  std::error_code ec;
  // The relative target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("real.txt", path("link.txt"), ec);
  if (ec) GTEST_SKIP() << "cannot make a symbolic link here: " << ec.message();
  ASSERT_EQ(System2TXT(model, path("link.txt").c_str()), 1);
  // Renaming a new file over the link's path would have replaced the link itself, so the writer
  // must follow it to real.txt first.
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ(read_file(path("real.txt")), read_file(data_file("two_inputs_trimf_nomf.txt")));
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ(folder_contents(), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST_F(TxtWriter, ReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsual) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX permission bits";
#else
  System model = two_rule_model();
  write_file(path("old.txt"), "previous content");
  // 0640 differs from the 0644 that a new file gets under the common umask of 022, so a
  // replacement with default permissions would be noticed.
  fs::permissions(path("old.txt"), fs::perms(0640));
  ASSERT_EQ(System2TXT(model, path("old.txt").c_str()), 1);
  EXPECT_EQ(fs::status(path("old.txt")).permissions(), fs::perms(0640));

  // Fixes the umask so that the result does not depend on the environment: 0666 without the bits
  // of 022 is 0644. It is put back before the assertion, which may leave the test early.
  mode_t saved = umask(022);
  int result = System2TXT(model, path("new.txt").c_str());
  umask(saved);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(fs::status(path("new.txt")).permissions(), fs::perms(0644));
#endif
}

TEST_F(TxtWriter, DoesNotReplaceAFileItMayNotWrite) {
#ifdef _WIN32
  GTEST_SKIP() << "wine may run as root, who may write any file";
#else
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
#endif
  System model = two_rule_model();
  write_file(path("model.txt"), "previous content");
  // The folder stays writable, so a rename over this file would succeed despite its read-only
  // bits. The writer must therefore check the file's own permission.
  fs::permissions(path("model.txt"), fs::perms(0444));
  EXPECT_EQ(System2TXT(model, path("model.txt").c_str()), 0);
  EXPECT_EQ(read_file(path("model.txt")), "previous content");
}

// ---- reader ----

using TxtReader = TempFolder;

std::string two_rule_file() { return read_file(data_file("two_inputs_trimf_nomf.txt")); }

// Searches on from behind the inserted text, so a replacement may contain what it replaces, as
// when "\n" becomes "\n\n\n". An empty from would match everywhere and never end.
std::string replace_all(std::string text, std::string const& from, std::string const& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(TxtReader, ReadsTheTwoRuleFile) {
  System read;
  ASSERT_EQ(TXT2System(data_file("two_inputs_trimf_nomf.txt").c_str(), read), 1);
  System expected = two_rule_model(0.123456789);
  expect_same_model(read, expected);
}

TEST_F(TxtReader, ReadsOtherLayoutsOfTheSameItemsAlike) {
  std::string file = two_rule_file();
  std::string one_line = replace_all(replace_all(file, "\n", "\t"), "\t", " ");
  // Items are separated by any whitespace or by nothing where one cannot continue the other: in
  // 1TRIMF the number ends at the T. Reading stops after the last range, so text behind it is
  // ignored. 0x1p-2, 5e-1 and .75 are other spellings of 0.25, 0.5 and 0.75.
  struct Case {
    std::string content, why;
  } cases[] = {
      {one_line, "all items on one line"},
      {replace_all(file, "\t", " "), "blanks instead of TABs"},
      {replace_all(file, "\n", "\r\n"), "CR LF line ends"},
      {replace_all(replace_all(file, "\t", " \v\f "), "\n", "\n\n\n"), "other whitespace"},
      {file + "TRIMF 1 2 3 and any other text", "text after the last range"},
      {file.substr(0, file.size() - 2), "no newline after the last item"},
      {replace_all(replace_all(file, "TRIMF", "trimf"), "TRAPMF", "TraPmf"), "names in any case"},
      {replace_all(replace_all(file, "NOMF\t\n", "NoMf\n"), "1\tTRIMF", "1TRIMF"),
       "a name right after a number, as %lf and %s read it"},
      {replace_all(file, "2\t1\n2\t\n", "+2\t01\n+0002\t\n"), "integers with sign and zeros"},
      {replace_all(file, "0.25\t0.5\t0.75", "0x1p-2\t5e-1\t.75"), "hex float and exponent"},
  };
  // The reference is the unaltered file as read, so each case tests the layout alone.
  System expected;
  ASSERT_EQ(TXT2System(data_file("two_inputs_trimf_nomf.txt").c_str(), expected), 1);
  for (Case const& c : cases) {
    write_file(path("model.txt"), c.content);
    SCOPED_TRACE(c.why);
    System read;
    EXPECT_EQ(TXT2System(path("model.txt").c_str(), read), 1);
    expect_same_model(read, expected);
  }
}

// One input, one output, one rule; the output's upper bound comes last.
std::string small_file(std::string const& last = "100") {
  return "1\t1\n1\t\n\nCONSTMF\t1\t\n0\t1\t\n\n0\t1\n\n-100\t" + last + "\n\n";
}

TEST_F(TxtReader, ReadsRealsAsStrtodDoes) {
  // The longest valid prefix counts: "100abc" gives 100 and "1e+" gives 1. This works because the
  // value is the file's last item; anywhere else the leftover would be read as the next item.
  // Overflow gives infinity and is not refused.
  struct Case {
    char const* text;
    double value;
  } cases[] = {
      {"inf", kInf},   {"-Infinity", -kInf}, {"1e999", kInf}, {"0x1.8p1", 3},
      {"1E+2", 100},   {"+.5", 0.5},         {"5.", 5},       {"4.9e-324", 4.9e-324},
      {"100abc", 100}, {"1e+", 1},           {"-0", -0.0},    {"0.1234567890123", 0.1234567890123},
  };
  for (Case const& c : cases) {
    write_file(path("model.txt"), small_file(c.text));
    System read;
    ASSERT_EQ(TXT2System(path("model.txt").c_str(), read), 1) << c.text;
    // The literal 0 also converts to a null pointer, which the array overload of out_max would
    // take; as_const limits the call to const members.
    double value = std::as_const(read).out_max(0);
    EXPECT_EQ(value, c.value) << c.text;
    // -0.0 and 0.0 compare equal, so the sign needs a check of its own.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
  }
  for (char const* nan : {"nan", "NAN(123abc_)", "-nan"}) {
    write_file(path("model.txt"), small_file(nan));
    System read;
    ASSERT_EQ(TXT2System(path("model.txt").c_str(), read), 1) << nan;
    EXPECT_TRUE(std::isnan(std::as_const(read).out_max(0))) << nan;
  }
}

TEST_F(TxtReader, RefusesBrokenFilesAndLeavesTheTargetUnchanged) {
  std::string small = small_file();
  std::string cut = small.substr(0, small.find("\n0\t1\n\n-100") + 1);
  // The line is the one reached when the item was due, after skipping whitespace, so a missing
  // item can be reported on the line behind the last text. A whole number ends at its point: 1.5
  // as a rule count gives 1, and ".5" is then refused as a type name. Huge counts must fail at the
  // first item missing from the file, not by reserving memory for all they promise.
  struct Case {
    std::string content, why, reason;  // reason: read_txt_model's, "LINE: WHAT"
  } cases[] = {
      {"", "empty file", "1: the file ends where the number of inputs is due"},
      {"2", "header without the number of outputs",
       "1: the file ends where the number of outputs is due"},
      {"0\t1\n1\t\n", "no inputs", "1: the number of inputs must be a whole number of at least 1"},
      {"1\t0\n", "no outputs", "1: the number of outputs must be a whole number of at least 1"},
      {"-1\t1\n1\t\n", "negative number of inputs",
       "1: the number of inputs must be a whole number of at least 1"},
      {"2.0\t1\n", "number of inputs written as a real",
       "1: the number of outputs must be a whole number of at least 1"},
      {"2147483648\t1\n", "number of inputs beyond int",
       "1: the number of inputs must be a whole number of at least 1"},
      {"1\t1\n0\t\n", "rule count 0",
       "2: the rule count of output 1 must be a whole number of at least 1"},
      {"1\t1\n-3\t\n", "negative rule count",
       "2: the rule count of output 1 must be a whole number of at least 1"},
      {replace_all(small, "1\t1\n1\t\n", "1\t1\n1.5\t\n"), "rule count written as 1.5",
       "2: the membership function of input 1 in rule 1 of output 1, .5, must be a type name such "
       "as TRIMF"},
      {"1\t1\n99999999999999999999\t\n", "rule count beyond int",
       "2: the rule count of output 1 must be a whole number of at least 1"},
      {"1\t1\n+\t\n", "sign without digits",
       "2: the rule count of output 1 must be a whole number of at least 1"},
      {replace_all(small, "CONSTMF", "FOO"), "unknown type name",
       "4: the membership function of input 1 in rule 1 of output 1, FOO, must be a type name such "
       "as TRIMF"},
      {replace_all(small, "CONSTMF", "CONSTMFCONSTMFX"), "unknown name of 15 characters",
       "4: the membership function of input 1 in rule 1 of output 1, CONSTMFCONSTMFX, must be a "
       "type name such as TRIMF"},
      {replace_all(small, "CONSTMF", "CONSTMFCONSTMFXX"), "name of 16 characters",
       "4: the membership function of input 1 in rule 1 of output 1 must be a type name of at most "
       "15 characters"},
      {replace_all(small, "CONSTMF", "CONSTMF" + std::string(5000, 'X')), "name of 5007 characters",
       "4: the membership function of input 1 in rule 1 of output 1 must be a type name of at most "
       "15 characters"},
      {replace_all(small, "CONSTMF", std::string("CONSTMF\0", 8)), "name with a NUL byte",
       "4: the membership function of input 1 in rule 1 of output 1 must be a type name such as "
       "TRIMF"},
      {replace_all(small, "CONSTMF\t1", "CONSTMF\tx"), "letters where a parameter is due",
       "4: parameter 1 of CONSTMF for input 1 in rule 1 of output 1 must be a number"},
      {replace_all(small, "0\t1\t\n", "0\t.\t\n"), "a lone point where a coefficient is due",
       "5: coefficient 1 of rule 1 of output 1 must be a number"},
      {cut, "ends after the last consequent",
       "7: the file ends where the lower bound of the range of input 1 is due"},
      {small.substr(0, small.rfind("100")), "ends before the last upper bound",
       "9: the file ends where the upper bound of the range of output 1 is due"},
      {small_file("-"), "last upper bound is a sign alone",
       "9: the upper bound of the range of output 1 must be a number"},
      {"1\t1\n2000000000\t\n\nCONSTMF\t1\t\n0\t1\t\n\n", "rule count far beyond the file",
       "7: the file ends where the membership function of input 1 in rule 2 of output 1 is due"},
      {"2000000000\t1\n1\t\n\nCONSTMF\t1\t\n", "number of inputs far beyond the file",
       "5: the file ends where the membership function of input 2 in rule 1 of output 1 is due"},
      {"1\t2000000000\n1\t1\t1\t\n", "number of outputs far beyond the file",
       "3: the file ends where the rule count of output 4 is due"},
      {"2147483647\t2147483647\n", "largest counts",
       "2: the file ends where the rule count of output 1 is due"},
  };
  System before = two_rule_model();
  for (Case const& c : cases) {
    write_file(path("model.txt"), c.content);
    SCOPED_TRACE(c.why);
    System target = two_rule_model();
    // TXT2System refuses without printing. The reason is available through read_txt_model, which
    // is called on the same file below.
    std::string lines =
        printed([&] { EXPECT_EQ(TXT2System(path("model.txt").c_str(), target), 0); });
    EXPECT_EQ(lines, "");
    expect_same_model(target, before);
    TxtRefusal why;
    UniqueFile file(std::fopen(path("model.txt").c_str(), "rt"));
    EXPECT_EQ(read_txt_model(file.get(), target, &why), 0);
    // Joins line and text so that one comparison covers both.
    EXPECT_EQ(std::to_string(why.line) + ": " + why.what, c.reason);
    expect_same_model(target, before);
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define TSK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC announces the sanitizer with a macro, Clang through __has_feature. The query stands in a
// nested #if because a preprocessor without __has_feature could not parse it in a shared
// condition.
#define TSK_ADDRESS_SANITIZER 1
#endif
#endif

TEST_F(TxtReader, SaysWhenMemoryRunsOut) {
#if defined(_WIN32) || defined(TSK_ADDRESS_SANITIZER)
  GTEST_SKIP() << "needs fork and an address space limit (which AddressSanitizer cannot run under)";
#else
  // 200,000 rules: a file of a few MB, a model of far more than 16 MB.
  std::string text = "1\t1\n200000\n";
  for (int r = 0; r < 200000; ++r) text += "TRIMF 0 1 2\n0 1\n";
  text += "0 1\n0 1\n";
  write_file(path("big.txt"), text);
  std::string file = path("big.txt");
  // The limit is set in a child process, so the test program keeps its own memory. The child
  // reports through its exit code.
  pid_t child = fork();
  if (child == 0) {
    long pages = 0;
    // The first number in statm is the size of the process's address space in pages. Where the
    // file does not exist, pages stays 0 and the test is skipped through exit code 3.
    if (UniqueFile statm{std::fopen("/proc/self/statm", "r")})
      if (std::fscanf(statm.get(), "%ld", &pages) != 1) pages = 0;
    rlimit cap;
    // Leaves 16 MB beyond what is already mapped: 5000 pages give 20,480,000 + 16,777,216 =
    // 37,257,216 bytes. A fixed cap could lie below the program's present size.
    cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(pages) * 4096 + (16 << 20);
    if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0) _exit(3);
    System model;
    TxtRefusal why;
    UniqueFile in(std::fopen(file.c_str(), "rt"));
    const int read = read_txt_model(in.get(), model, &why);
    // _exit skips the exit handlers and stream flushes inherited from the parent, which would
    // otherwise run twice. Code 0 stands for a refusal that names memory as its cause.
    _exit(read == 0 && why.memory ? 0 : read == 1 ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal, for instance by abort after an uncaught std::bad_alloc, fails here
  // before its code is looked at.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no address space limit here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read within the limit; 2: refused for another reason";
#endif
}

TEST_F(TxtReader, SurvivesRandomDamageToAFile) {
  // Bytes changed, dropped or repeated anywhere: each read either succeeds or
  // leaves the target as it was (the sanitizer build checks every access).
  std::string file = two_rule_file();
  // The \0 inside is one of the characters to pick from. The array's closing NUL is not, hence the
  // sizeof minus 1 below.
  char const alphabet[] = "0123456789.+-eEinfaxp( )\t\n\r\0TRIMFNOMF";
  // The fixed seed repeats the same damage in every run, so a failure can be reproduced.
  std::mt19937 rng(2024);
  System before = two_rule_model();
  for (int round = 0; round < 2000; ++round) {
    std::string damaged = file;
    for (int edits = 1 + rng() % 4; edits > 0; --edits) {
      // Needs a text that is not empty, since a remainder by 0 is undefined; the check at the end
      // of the loop keeps it so.
      std::size_t at = rng() % damaged.size();
      switch (rng() % 4) {
        case 0:
          damaged[at] = alphabet[rng() % (sizeof alphabet - 1)];
          break;
        case 1:
          // erase stops at the end of the text, so a count reaching past it is fine. This is the
          // one edit that can leave nothing.
          damaged.erase(at, 1 + rng() % 8);
          break;
        case 2:
          damaged.insert(at, damaged.substr(at, 1 + rng() % 40));
          break;
        case 3:
          // Cuts the file off but keeps at least one byte.
          damaged.resize(at + 1);
          break;
      }
      if (damaged.empty()) damaged = "2";
    }
    write_file(path("model.txt"), damaged);
    System target = two_rule_model();
    // Some damaged files are still valid, so a successful read is accepted whatever it gives.
    // After a refusal the target must be untouched.
    if (TXT2System(path("model.txt").c_str(), target) == 0) {
      SCOPED_TRACE(damaged);
      expect_same_model(target, before);
    }
  }
}

TEST_F(TxtReader, RefusesAMissingFileAFolderAndNoPath) {
  System target = two_rule_model();
  System before = two_rule_model();
  EXPECT_EQ(TXT2System(path("missing.txt").c_str(), target), 0);
  // On Linux fopen can open a folder for reading and only the first read fails, so a successful
  // open is not enough to go on.
  EXPECT_EQ(TXT2System(folder_.string().c_str(), target), 0);
  EXPECT_EQ(TXT2System(nullptr, target), 0);
  expect_same_model(target, before);
}

TEST_F(TxtReader, ReplacesWhatTheTargetHeld) {
  // The target starts with three inputs, two outputs and five rules, more than the file describes,
  // so anything left over from it would show in the comparison.
  System target = every_type_model(unchanged);
  ASSERT_EQ(TXT2System(data_file("two_inputs_trimf_nomf.txt").c_str(), target), 1);
  System expected = two_rule_model(0.123456789);
  expect_same_model(target, expected);
}

}  // namespace
