// FLL and FCL files through Model::read and write, against fuzzylite: the
// fuzzylite command (Debian's fuzzylite 6) evaluates the files we write, and
// writes the files we read; the Takagi-Sugeno examples of Debian's package
// and their .fld tables of expected outputs check our evaluation. Without
// the fuzzylite command these tests are skipped.
#include "api/fll_fcl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../algorithms/model_fixtures.h"
#include "../temp_path.h"
#include "api/model.h"

using tskfuzzy::Conjunction;
using tskfuzzy::Error;
using tskfuzzy::ErrorKind;
using tskfuzzy::Model;

namespace {

// Ends in a slash because the file names are appended directly.
const std::string kExamples = "/usr/share/doc/fuzzylite/examples/takagi-sugeno/";

// The prefix keeps these files apart from those other tests write under the same short names.
std::string temp_path(const std::string& name) { return test_temp_path("fll_fcl_", name); }

std::string written(const std::string& name, const std::string& text) {
  const std::string path = temp_path(name);
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before its path is returned. Binary mode keeps the line ends as given.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The shell's own lookup decides, so the command must be on the PATH of the test process; its
// output is discarded.
bool have_fuzzylite() { return std::system("command -v fuzzylite > /dev/null 2>&1") == 0; }

// Rows of numbers of an .fld file (the header skipped); "nan" reads as NaN.
std::vector<std::vector<double>> fld_rows(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<double> row;
    // Words are split on white space and converted by strtod, which also understands "nan". A line
    // without words adds no row, so the row count equals the number of lines that hold data.
    std::string word;
    while (words >> word) row.push_back(std::strtod(word.c_str(), nullptr));
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// fuzzylite's outputs of the engine in file (of format fll or fcl) at the
// points, with 17 decimals.
std::vector<std::vector<double>> fuzzylite_outputs(const std::string& file, const char* format,
                                                   const std::vector<std::vector<double>>& points,
                                                   int inputs) {
  std::string table = "header\n";
  for (const auto& p : points) {
    // The longest %.17g text has 24 characters (sign, 17 digits, point, three-digit exponent), so
    // with the space and the terminator it fits in 32. Seventeen digits bring a double back
    // exactly, so fuzzylite sees the same points as we do.
    char buffer[32];
    for (double v : p) {
      std::snprintf(buffer, sizeof buffer, "%.17g ", v);
      table += buffer;
    }
    table += "\n";
  }
  const std::string in = written("points.fld", table), out = temp_path("outputs.fld");
  const std::string command = "fuzzylite -i '" + file + "' -if " + format + " -o '" + out +
                              "' -of fld -d '" + in + "' -decimals 17 > /dev/null 2>&1";
  // A non-fatal check, because gtest's fatal ones need a function returning void. After a failure
  // the rows are still read, and callers must check their number before indexing them.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::vector<double>> rows = fld_rows(out);
  // Each row of fuzzylite's table repeats the inputs before the outputs, so the first columns are
  // dropped to leave outputs only. The minimum keeps the erase within a row shorter than that.
  for (auto& row : rows) row.erase(row.begin(), row.begin() + std::min<int>(inputs, row.size()));
  return rows;
}

// fuzzylite fires a rule only when its degree exceeds its tolerance of 1e-6
// (fuzzylite::macheps); the library fires every rule whose degree is not 0.
// A point where a rule's degree lies between is not compared.
bool fuzzylite_fires_alike(const Model& model, const std::vector<double>& x) {
  // A single degree in the gap rules the point out: 5e-7 fires here but not in fuzzylite, while 0
  // fires in neither and 2e-6 in both. The rules of every output are looked at, as the caller
  // compares all outputs of a point together.
  for (int o = 0; o < model.outputs(); ++o)
    for (double d : model.firing(o, x.data()).degrees)
      if (d != 0.0 && std::fabs(d) <= 1e-6) return false;
  return true;
}

std::vector<double> ours(const Model& model, const std::vector<double>& x) {
  std::vector<double> y(model.outputs());
  model.evaluate(x.data(), y.data());
  return y;
}

// A model of every shape fuzzylite has a term for, at random.
Model random_language_model(std::mt19937& rng, int inputs, std::vector<int> rules,
                            Conjunction conjunction) {
  // The random model draws its membership functions from this list, so a shape must be added here
  // to be exercised by the tests against fuzzylite.
  const std::vector<TYPE_MF> types = {BELLMF, CONSTMF, GAUSSMF, GAUSS2MF, PIMF, PSIGMF,
                                      SMF,    SIGMF,   TRAPMF,  TRIMF,    ZMF,  NOMF};
  System system = random_model(rng, inputs, rules, types);
  tskfuzzy::Description d;
  d.name = "random model";
  // The names contain a space, so writing and reading must cope with names that are not plain
  // identifiers.
  for (int k = 0; k < inputs; ++k) d.inputs.push_back({"in " + std::to_string(k), {-1.0, 1.0}});
  return Model(std::move(system), d, conjunction);
}

// Each model takes two ways from one written file: fuzzylite evaluates it, and we read it back and
// evaluate it ourselves. The first checks the meaning of what we write, the second that reader and
// writer agree.
TEST(FllFcl, OurFilesGiveOurOutputsInFuzzylite) {
  if (!have_fuzzylite()) GTEST_SKIP() << "no fuzzylite command";
  std::mt19937 rng(7);
  // Reaches beyond the declared range of [-1, 1], so points outside an input's range are compared
  // too.
  std::uniform_real_distribution<double> spot(-1.2, 1.2);
  for (Conjunction c : {Conjunction::Product, Conjunction::Minimum}) {
    // Seven rules for the first output and five for the second. The generator is shared by both
    // passes, so changing the number of points drawn in the first also changes the second's model.
    const Model model = random_language_model(rng, 3, {7, 5}, c);
    std::vector<std::vector<double>> points;
    for (int k = 0; k < 40; ++k) points.push_back({spot(rng), spot(rng), spot(rng)});
    for (const char* format : {"fll", "fcl"}) {
      SCOPED_TRACE(std::string(format) + (c == Conjunction::Minimum ? ", min" : ", product"));
      const std::string path = temp_path(std::string("ours.") + format);
      model.write(path);
      const auto theirs = fuzzylite_outputs(path, format, points, 3);
      // Fatal, because the rows are matched to the points by position below; one missing row would
      // misalign the rest or run past the end.
      ASSERT_EQ(theirs.size(), points.size());
      const Model again = Model::read(path);
      EXPECT_EQ(again.conjunction(), c);
      int compared = 0;
      for (std::size_t p = 0; p < points.size(); ++p) {
        // Our own read-back is compared at every point, before the tolerance test may skip it,
        // since both sides then follow the library's firing rule.
        const std::vector<double> y = ours(model, points[p]), back = ours(again, points[p]);
        ASSERT_EQ(theirs[p].size(), 2u);
        for (int o = 0; o < 2; ++o)
          EXPECT_NEAR(back[o], y[o], 1e-12) << "point " << p << ", output " << o;
        if (!fuzzylite_fires_alike(model, points[p])) continue;
        ++compared;
        for (int o = 0; o < 2; ++o)
          EXPECT_NEAR(theirs[p][o], y[o], 1e-12) << "point " << p << ", output " << o;
      }
      // Without a floor the test could pass after skipping nearly everything; at least 30 of the
      // 40 points must really have been compared with fuzzylite.
      EXPECT_GE(compared, 30);
    }
  }
}

// The opposite direction: fuzzylite converts our FLL file into its own FLL and FCL text, and the
// model read from that must match the original. Its output is laid out by fuzzylite, so the reader
// is tried on text our writer did not produce.
TEST(FllFcl, FilesFuzzyliteWritesGiveTheSameOutputs) {
  if (!have_fuzzylite()) GTEST_SKIP() << "no fuzzylite command";
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> spot(-1.2, 1.2);
  const Model model = random_language_model(rng, 2, {6, 4}, Conjunction::Minimum);
  const std::string source = temp_path("source.fll");
  model.write(source);
  for (const char* format : {"fll", "fcl"}) {
    SCOPED_TRACE(format);
    const std::string theirs = temp_path(std::string("theirs.") + format);
    // Seventeen decimals keep the rounding of the converted numbers small enough for the 1e-12
    // comparison below.
    const std::string command = "fuzzylite -i '" + source + "' -if fll -o '" + theirs + "' -of " +
                                format + " -decimals 17 > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Model read = Model::read(theirs);
    EXPECT_EQ(read.conjunction(), Conjunction::Minimum);
    // No point is left out here: both sides are evaluated by the library, so fuzzylite's firing
    // tolerance plays no part.
    for (int k = 0; k < 30; ++k) {
      const std::vector<double> x = {spot(rng), spot(rng)};
      const std::vector<double> a = ours(model, x), b = ours(read, x);
      EXPECT_NEAR(a[0], b[0], 1e-12);
      EXPECT_NEAR(a[1], b[1], 1e-12);
    }
  }
}

// The Takagi-Sugeno examples of Debian's package, in FLL and FCL, against
// their tables of outputs (written with 9 decimals; where no rule fires the
// table says nan, fuzzylite's default, and the library 0).
TEST(FllFcl, DebianExamplesAgreeWithTheirTables) {
  const char* const kRead[] = {"SimpleDimmer", "ObstacleAvoidance", "octave/heart_disease_risk",
                               "octave/linear_tip_calculator", "octave/cubic_approximator"};
  // One file stands for the whole package: if it can be opened the others are taken to be
  // installed, and a missing one then fails the test instead of skipping it.
  if (!std::ifstream(kExamples + "SimpleDimmer.fll").good())
    GTEST_SKIP() << "no fuzzylite examples in " << kExamples;
  for (const char* name : kRead)
    for (const char* extension : {".fll", ".fcl"}) {
      SCOPED_TRACE(std::string(name) + extension);
      const Model model = Model::read(kExamples + name + extension);
      const auto rows = fld_rows(kExamples + name + ".fld");
      ASSERT_FALSE(rows.empty());
      const int n = model.inputs();
      for (const auto& row : rows) {
        // A row holds the n inputs first and the outputs after them, so output o is in column n +
        // o; with two inputs, output 0 is row[2].
        const std::vector<double> x(row.begin(), row.begin() + n);
        const std::vector<double> y = ours(model, x);
        for (int o = 0; o < model.outputs(); ++o) {
          const double expected = row[n + o];
          // NaN compares unequal to everything, itself included, so it needs its own branch.
          // Otherwise the tolerance is absolute near zero and grows with the value: an expected
          // 100 allows about 1e-6.
          if (std::isnan(expected))
            EXPECT_EQ(y[o], 0.0);
          else
            EXPECT_NEAR(y[o], expected, 1e-8 * (1 + std::fabs(expected)));
        }
      }
    }
}

TEST(FllFcl, DebianExamplesRefusedNameWhatCannotBeHeld) {
  if (!std::ifstream(kExamples + "SimpleDimmer.fll").good())
    GTEST_SKIP() << "no fuzzylite examples in " << kExamples;
  // The line is the message without its path. The whole text is compared, so rewording a refusal
  // in the reader means changing it here as well.
  struct Case {
    const char* file;
    const char* line;
  } const cases[] = {
      {"approximation.fll", "variable 'outputFx': lock-previous true cannot be represented"},
      {"octave/sugeno_tip_calculator.fll",
       "rule 1, input 'FoodQuality': a hedge ('extremely') cannot be represented"},
  };
  for (const Case& c : cases) {
    try {
      Model::read(kExamples + c.file);
      // Reached only if the read succeeds. It records the failure without leaving the loop, so the
      // remaining files are still tried.
      ADD_FAILURE() << c.file;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Unsupported);
      EXPECT_EQ(std::string(e.what()), kExamples + c.file + ": " + c.line);
    }
  }
}

// Builds a small FLL engine with two inputs and one output. The first argument is inserted after
// the terms of a, so its lines belong to that input; the second becomes the body of the rule
// block, so it supplies the conjunction, the activation and the rules. The output term l stands
// for 1 * a + 2 * b + 3.
std::string engine(const std::string& input_terms, const std::string& block) {
  return "Engine: e\nInputVariable: a\n  range: 0 1\n  term: lo Triangle 0 0 1\n"
         "  term: hi Ramp 0 1\n" +
         input_terms +
         "InputVariable: b\n  range: 0 1\n  term: lo Triangle 0 0.5 1\n"
         "OutputVariable: y\n  range: 0 1\n  defuzzifier: WeightedAverage TakagiSugeno\n"
         "  default: nan\n  term: c Constant 2\n  term: l Linear 1 2 3\n"
         "RuleBlock: r\n" +
         block;
}

TEST(FllFcl, RefusalsAndWarningsInTheImportsWords) {
  // The kinds separate two situations: Unsupported is for a construct that fuzzylite knows but the
  // model cannot hold, such as a hedge or an OR over two inputs, and Model is for text that
  // contradicts itself, such as a rule naming a term its output lacks.
  struct Case {
    std::string text;
    ErrorKind kind;
    std::string line;  // after "PATH: "
  } const cases[] = {
      {engine("", "  conjunction: EinsteinProduct\n  rule: if a is lo and b is lo then y is c\n"),
       ErrorKind::Unsupported,
       "conjunction 'EinsteinProduct': conjunctions other than AlgebraicProduct and Minimum "
       "cannot be represented"},
      {engine("", "  rule: if a is lo or b is lo then y is c\n"), ErrorKind::Unsupported,
       "rule 1: an OR rule with two or more tested inputs cannot be represented"},
      {engine("", "  rule: if a is not lo then y is c\n"), ErrorKind::Unsupported,
       "rule 1, input 'a': a NOT antecedent cannot be represented"},
      {engine("", "  rule: if a is very lo then y is c\n"), ErrorKind::Unsupported,
       "rule 1, input 'a': a hedge ('very') cannot be represented"},
      {engine("  term: f Function a*2\n", "  rule: if a is f then y is c\n"),
       ErrorKind::Unsupported,
       "term 'f' is a fuzzylite function term, which cannot be represented"},
      {engine("  term: odd Cosine 0.5 1\n", "  rule: if a is odd then y is c\n"),
       ErrorKind::Unsupported, "input 'a', term 'odd' of type 'Cosine' cannot be represented"},
      {engine("", "  activation: Highest 2\n  rule: if a is lo then y is c\n"),
       ErrorKind::Unsupported,
       "activation 'Highest 2': activation methods other than General cannot be represented"},
      {engine("", "  conjunction: Minimum\n  rule: if a is lo and b is lo then y is c with 0.5\n"),
       ErrorKind::Unsupported,
       "rule 1: weight 0.5 cannot be represented under the conjunction Minimum"},
      {engine("", "  rule: if a is lo then y is nothing\n"), ErrorKind::Model,
       "rule 1: 'nothing' is no term of 'y'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string path = written("refused.fll", c.text);
    try {
      Model::read(path);
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
      const std::string what = e.what();
      // Cuts at the first ": ", which ends the path, because the messages contain further colons
      // of their own. The path must therefore not contain that pair of characters.
      EXPECT_EQ(what.substr(what.find(": ") + 2), c.line);
    }
  }
  // What is rewritten is said, and evaluates as fuzzylite does.
  std::vector<std::string> warnings;
  // The first rule tests only a, which leaves input 2 free to carry its weight: a constant 0.5
  // there multiplies into the degree under the product just as the weight would.
  const std::string path =
      written("rewritten.fll", engine("",
                                      "  conjunction: AlgebraicProduct\n  implication: Minimum\n"
                                      "  rule: if a is hi then y is c with 0.5\n"
                                      "  rule: if a is lo and b is lo then y is l\n"));
  const Model model = Model::read(path, &warnings);
  // The vectors are compared whole, so the order counts (implication, terms, then rules) and so
  // does silence: the triangle of b keeps its peak off its feet and must cause no warning.
  const std::vector<std::string> expected = {
      path +
          ": implication 'Minimum' becomes none: a Takagi-Sugeno output's evaluation does "
          "not use it",
      path +
          ": input 'a', term 'lo': Triangle with its peak on its left foot becomes trapmf "
          "[0 0 0 1], the same function",
      path + ": input 'a', term 'hi': Ramp becomes trapmf, the same function",
      path +
          ": rule 1: weight 0.5 becomes a constmf of 0.5 on input 2, which the rule does not "
          "test",
  };
  EXPECT_EQ(warnings, expected);
  // Only the second rule fires, so its degree cancels in the weighted average and y is 0 + 0.5 + 3
  // = 3.5. Had lo been 0 at its left foot, no rule would fire and the result would be 0, so this
  // point tells the two readings apart.
  const double x[2] = {0.0, 0.25};
  double y = 0.0;
  model.evaluate(x, &y);
  // a = 0: lo is 1 (fuzzylite's triangle at its peak), hi 0; b's lo is 0.5.
  EXPECT_EQ(y, 1 * 0 + 2 * 0.25 + 3);
}

// Truncated, empty and contradictory texts must end in the library's own Error. Any other
// exception escapes the handler and fails the test, and so does a read that succeeds.
TEST(FllFcl, HostileTextIsRefusedCleanly) {
  const std::string texts[] = {
      "",
      "Engine\n",
      "InputVariable: a\n  term: x Triangle 1\n",
      "RuleBlock: r\n  rule: if\n",
      engine("", "  rule: if a is lo and a is lo then y is c\n"),
      engine("", "  rule: if a is lo then y is c and\n"),
      engine("", "  rule: if a is lo then y is c with\n"),
      engine("  range: 1\n", ""),
      "FUNCTION_BLOCK f\nFUZZIFY x\nEND_FUZZIFY\n",
      "FUNCTION_BLOCK f\nVAR_INPUT\n x: REAL;\nEND_VAR\nFUZZIFY x\nRANGE := (0 .. ;\n",
      "(* never closed",
  };
  for (const std::string& text : texts) {
    // Every text is tried under both extensions, so each reader also meets the other format's
    // syntax.
    for (const char* extension : {"fll", "fcl"}) {
      const std::string path = written(std::string("hostile.") + extension, text);
      try {
        Model::read(path);
        ADD_FAILURE() << text;
      } catch (const Error& e) {
        // Either kind will do, since the same text may be stopped for different reasons by the two
        // readers.
        EXPECT_TRUE(e.kind() == ErrorKind::Model || e.kind() == ErrorKind::Unsupported) << text;
      }
    }
  }
}

}  // namespace
