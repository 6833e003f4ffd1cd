// FLL and FCL: both readers parse into one engine of texts, which one builder
// turns into a Model; both writers describe the model in one set of names
// and terms.
#include "fll_fcl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "../algorithms/ascii.h"
#include "../algorithms/number_text.h"
#include "../model/constants.h"
#include "../model/membership.h"

namespace tskfuzzy {

namespace {

// The double nearest to the square root of 2, as the FIS bridge takes it:
// fuzzylite writes a Gaussian's width as a standard deviation sigma, the
// library as sigma times sqrt(2).
constexpr double kSqrt2 = 1.4142135623730951;
// Function slots (rules times inputs) a file may ask for: a short text
// naming many inputs and many rules would otherwise take gigabytes.
constexpr std::size_t kMaxSlots = std::size_t{1} << 22;

// For text that is understood but has no counterpart in the library's models. It does not return,
// which lets callers leave variables unset on the refused path.
[[noreturn]] void refuse(const std::string& path, const std::string& line) {
  throw Error(ErrorKind::Unsupported, path + ": " + line);
}

// For text that breaks the format itself: the kind is Model, and the line in the message is the
// one in the file, from 1.
[[noreturn]] void malformed(const std::string& path, int line, const std::string& what) {
  throw Error(ErrorKind::Model, path + ":" + std::to_string(line) + ": " + what);
}

// The carriage return counts as blank, so files with CRLF line ends parse like those with LF.
std::string trim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t' || text[a] == '\r')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r')) --b;
  return text.substr(a, b - a);
}

// Runs of blanks give no empty words, so callers may look at front() of a word without testing it.
// Blank text gives an empty list.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::size_t k = 0;
  while (k < text.size()) {
    while (k < text.size() && (text[k] == ' ' || text[k] == '\t' || text[k] == '\r')) ++k;
    std::size_t start = k;
    while (k < text.size() && text[k] != ' ' && text[k] != '\t' && text[k] != '\r') ++k;
    if (k > start) result.push_back(text.substr(start, k - start));
  }
  return result;
}

// The whole text must be one number: "1.5" passes and "1.5x" does not, though value is then
// already written. strtod also takes "nan" and "inf", so a caller that cannot use them has to test
// for them itself.
bool number_of(const std::string& text, double& value) {
  if (text.empty() || text.size() > 64) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::string number(double value) { return shortest_text(value); }

// --- The engine as the texts give it ---

struct TermText {
  // Terms stay as text and numbers until build, which knows whether the term belongs to an input
  // or an output and converts it accordingly.
  std::string name;
  std::string type;  // fuzzylite's class name; "Constant" for an FCL singleton
  // In the order of the file, which for several types is not the order of the library's
  // parameters; input_shape and consequent_of rearrange them.
  std::vector<double> params;
  // Kept because the number of parameters is checked only in build, long after the line was read.
  int line = 0;
};

// The order of declaration is the variable's index in the model. The default range holds where the
// text gives none.
struct VariableText {
  std::string name;
  double min = kDefaultRangeMin, max = kDefaultRangeMax;
  std::vector<TermText> terms;
  int line = 0;
};

// A rule is kept unparsed, so it may name variables and terms that the file declares further down.
struct RuleText {
  std::string text;
  int line = 0;
  // Index into EngineText::conjunctions, from 0.
  int block = 0;
};

// The meeting point of the two formats: parse_fll and parse_fcl fill it, and build reads it
// without knowing which of them did.
struct EngineText {
  std::string name;
  std::vector<VariableText> inputs, outputs;
  std::vector<RuleText> rules;
  // Per rule block: its conjunction, as named, and the line naming it.
  std::vector<std::string> conjunctions;
};

// A term's definition: a fuzzylite class name and its numbers.
TermText term_of(const std::string& path, int line, const std::string& name,
                 const std::vector<std::string>& definition) {
  TermText term;
  term.name = name;
  term.line = line;
  if (definition.empty()) malformed(path, line, "term '" + name + "' has no definition");
  // Index of the first number in the definition. "Triangle 0 1 2" has its type at 0 and numbers
  // from 1; a bare "0.5" has no type word, so its numbers start at 0 and give a Constant with the
  // parameter 0.5.
  std::size_t first = 1;
  double value;
  if (definition[0].front() == '(')
    refuse(path, "term '" + name + "': a term of points cannot be represented");
  if (number_of(definition[0], value)) {
    term.type = "Constant";  // an FCL singleton
    first = 0;
  } else {
    term.type = definition[0];
  }
  if (term.type == "Function")
    refuse(path, "term '" + name + "' is a fuzzylite function term, which cannot be represented");
  for (std::size_t k = first; k < definition.size(); ++k) {
    // Points may also follow a type word, so the parenthesis is looked for again at each number;
    // it is a refusal, not a malformed number.
    if (definition[k].front() == '(')
      refuse(path, "term '" + name + "': a term of points cannot be represented");
    if (!number_of(definition[k], value))
      malformed(path, line, "term '" + name + "': '" + definition[k] + "' is not a number");
    term.params.push_back(value);
  }
  return term;
}

// --- FLL ---

void fll_range(const std::string& path, int line, const std::vector<std::string>& value,
               VariableText& v) {
  // Both bounds are written straight into the variable, over the defaults. Their order is not
  // compared here.
  if (value.size() != 2 || !number_of(value[0], v.min) || !number_of(value[1], v.max))
    malformed(path, line, "a range is two numbers");
}

// Works line by line with section as its only context: a key belongs to the variable or rule block
// opened last. Settings that would change the model's output are refused at once, those without
// effect are passed over or warned about, and rules and conjunctions are left for build.
EngineText parse_fll(const std::string& text, const std::string& path,
                     std::vector<std::string>& warnings) {
  EngineText engine;
  enum class Section { None, Engine, Input, Output, Block } section = Section::None;
  bool block_enabled = true;
  int number = 0;
  std::size_t at = 0;
  // The test is <= so that a last line without a newline is read too. For "ab", end is 2 and at
  // becomes 3, which stops the loop; for "a\n", at becomes 2 and one empty line is read and
  // skipped.
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Counted before blank and comment lines are skipped, so that messages give the line of the
    // file.
    ++number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    line = trim(line);
    if (line.empty()) continue;
    // Only the first colon divides the line; later ones stay in the value.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) malformed(path, number, "expected KEY: VALUE");
    const std::string key = trim(line.substr(0, colon));
    const std::string rest = trim(line.substr(colon + 1));
    const std::vector<std::string> value = words(rest);
    auto flag = [&](const char* expected) {
      return value.size() == 1 && same_ascii_text(value[0], expected);
    };
    if (key == "Engine") {
      section = Section::Engine;
      // The whole rest of the line is the name, blanks included, unlike a variable's name, which
      // must be one word so that rules can refer to it.
      engine.name = rest;
    } else if (key == "InputVariable" || key == "OutputVariable") {
      if (value.size() != 1) malformed(path, number, "a variable's name is one word");
      section = key == "InputVariable" ? Section::Input : Section::Output;
      std::vector<VariableText>& list = section == Section::Input ? engine.inputs : engine.outputs;
      list.push_back(VariableText{value[0], kDefaultRangeMin, kDefaultRangeMax, {}, number});
    } else if (key == "RuleBlock") {
      section = Section::Block;
      block_enabled = true;
      // Each block gets an entry at once, also one that is disabled or names no conjunction, so
      // that size() - 1 is the index of the current block for its rules.
      engine.conjunctions.push_back("none");
    } else if (key == "description") {
      // Accepted in any section, even ahead of the engine line, and dropped: the model has no
      // place for it.
      continue;
    } else if (section == Section::Input || section == Section::Output) {
      // back() exists here, since a section becomes Input or Output only where a variable is
      // appended to that list.
      VariableText& v = section == Section::Input ? engine.inputs.back() : engine.outputs.back();
      const std::string where = "variable '" + v.name + "'";
      if (key == "enabled") {
        if (!flag("true")) refuse(path, where + ": a disabled variable cannot be represented");
      } else if (key == "range") {
        fll_range(path, number, value, v);
      } else if (key == "lock-range") {
        if (!flag("false")) refuse(path, where + ": lock-range " + rest + " cannot be represented");
      } else if (key == "term") {
        // The name and at least a type or a number; term_of takes the words after the name.
        if (value.size() < 2) malformed(path, number, "a term is a name and a definition");
        v.terms.push_back(term_of(path, number, value[0],
                                  std::vector<std::string>(value.begin() + 1, value.end())));
      } else if (section == Section::Output && key == "aggregation") {
        // A weighted average of Takagi-Sugeno terms does not use it.
      } else if (section == Section::Output && key == "defuzzifier") {
        // A lone WeightedAverage passes, as does one followed by TakagiSugeno or Automatic. An
        // empty value is refused like any other defuzzifier.
        if (value.empty() || value[0] != "WeightedAverage" ||
            (value.size() > 1 && value[1] != "TakagiSugeno" && value[1] != "Automatic"))
          refuse(path, where + ": defuzzifier '" + rest +
                           "': defuzzifiers other than WeightedAverage cannot be represented");
      } else if (section == Section::Output && key == "default") {
        double d;
        if (!number_of(rest, d)) malformed(path, number, "a default is a number");
        // Both 0 and nan pass; any other number would promise an output that the model does not
        // give where no rule fires.
        if (!std::isnan(d) && d != 0.0)
          refuse(path, where + ": default " + rest +
                           " cannot be represented: where no rule fires, the output is 0");
      } else if (section == Section::Output && key == "lock-previous") {
        if (!flag("false"))
          refuse(path, where + ": lock-previous " + rest + " cannot be represented");
      } else {
        malformed(path, number, "'" + key + "' is no key of a variable");
      }
    } else if (section == Section::Block) {
      if (key == "enabled") {
        // Takes effect on the rule lines that follow it in the block, since each rule looks at the
        // flag when it is read.
        block_enabled = flag("true");
      } else if (key == "conjunction") {
        // Not judged here: build looks at it only for rules that test two or more inputs, so an
        // unusual name does no harm in a block of one-input rules.
        engine.conjunctions.back() = rest;
      } else if (key == "disjunction") {
        // OR rules are refused rule by rule.
      } else if (key == "implication") {
        // The evaluation does not depend on it, so another implication costs a warning and not the
        // file.
        if (!flag("none") && !flag("AlgebraicProduct"))
          warnings.push_back("implication '" + rest +
                             "' becomes none: a Takagi-Sugeno output's evaluation does not use it");
      } else if (key == "activation") {
        if (!flag("General"))
          refuse(path, "activation '" + rest +
                           "': activation methods other than General cannot be represented");
      } else if (key == "rule") {
        // Rules of a disabled block are dropped unread, so neither their grammar nor their names
        // are checked, and they take no number in later messages.
        if (block_enabled)
          engine.rules.push_back(
              RuleText{rest, number, static_cast<int>(engine.conjunctions.size()) - 1});
      } else {
        malformed(path, number, "'" + key + "' is no key of a rule block");
      }
    } else {
      malformed(path, number, "'" + key + "' outside of a variable or rule block");
    }
  }
  return engine;
}

// --- FCL ---

// Statements end at a semicolon or a line's end; comments are // to the
// line's end and (* to *).
struct Statement {
  // Trimmed and never empty, because flush drops blank pieces; parse_fcl relies on that when it
  // takes the first word. line is where the statement begins.
  std::string text;
  int line;
};

// One pass over the characters that removes comments and cuts at semicolons and newlines together,
// so that line numbers stay right.
std::vector<Statement> fcl_statements(const std::string& text) {
  std::vector<Statement> result;
  std::string current;
  int line = 1, start = 1;
  auto flush = [&] {
    std::string t = trim(current);
    if (!t.empty()) result.push_back(Statement{t, start});
    current.clear();
  };
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '/' && k + 1 < text.size() && text[k + 1] == '/') {
      while (k < text.size() && text[k] != '\n') ++k;
      // The loop's own ++k then lands on the newline, which still has to end the statement and
      // count the line.
      --k;
      continue;
    }
    if (c == '(' && k + 1 < text.size() && text[k + 1] == '*') {
      // The search starts after the "(*", so that the star of "(*)" cannot close the comment it
      // opens.
      const std::size_t close = text.find("*)", k + 2);
      // A comment that is never closed runs to the end of the text.
      const std::size_t stop = close == std::string::npos ? text.size() : close + 2;
      // Newlines inside the comment are counted but do not end the statement around it.
      for (std::size_t j = k; j < stop; ++j) line += text[j] == '\n';
      k = stop - 1;
      continue;
    }
    if (c == ';' || c == '\n') {
      // Flushed before the line is counted, so the statement keeps the line on which it began.
      flush();
      if (c == '\n') ++line;
      start = line;
      continue;
    }
    // Set again at the first character, since a comment may have advanced the line after the last
    // cut.
    if (current.empty()) start = line;
    current += c;
  }
  // The last statement may end with the text, without semicolon or newline.
  flush();
  return result;
}

bool keyword(const std::string& word, const char* expected) {
  return same_ascii_text(word, expected);
}

// "NAME := DEFINITION" or "NAME : DEFINITION": the name and the definition's words.
bool assignment(const std::string& text, std::string& name, std::vector<std::string>& value) {
  // "T := Triangle 0 1 2" gives the name T and four words; "METHOD : COGS" gives METHOD and one.
  // Without a colon, name and value are left as they were, so a caller that passes empty ones and
  // ignores the result sees an empty value.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  name = trim(text.substr(0, colon));
  std::size_t from = colon + 1;
  if (from < text.size() && text[from] == '=') ++from;
  value = words(text.substr(from));
  return true;
}

// The order of the tests matters. Block openers and END_ words come before the variable
// declarations, which would otherwise take them for names. Inside a block the first word selects
// the statement, and variable tells which variable it belongs to.
EngineText parse_fcl(const std::string& text, const std::string& path,
                     std::vector<std::string>& warnings) {
  EngineText engine;
  enum class Block { None, Inputs, Outputs, Fuzzify, Defuzzify, Rules } block = Block::None;
  // Points into engine.inputs or engine.outputs, whose growth would invalidate it. It is used only
  // within a FUZZIFY or DEFUZZIFY block, where no variable is appended, and is looked up anew at
  // the start of each such block.
  VariableText* variable = nullptr;
  for (const Statement& s : fcl_statements(text)) {
    const std::vector<std::string> w = words(s.text);
    // There is a first word, since fcl_statements gives no blank statement and cuts at the same
    // blanks as words.
    const std::string& head = w[0];
    std::string name;
    std::vector<std::string> value;
    if (keyword(head, "FUNCTION_BLOCK")) {
      engine.name = w.size() > 1 ? w[1] : "";
    } else if (keyword(head, "END_FUNCTION_BLOCK")) {
      block = Block::None;
    } else if (keyword(head, "VAR_INPUT")) {
      block = Block::Inputs;
    } else if (keyword(head, "VAR_OUTPUT")) {
      block = Block::Outputs;
    } else if (keyword(head, "END_VAR") || keyword(head, "END_FUZZIFY") ||
               keyword(head, "END_DEFUZZIFY") || keyword(head, "END_RULEBLOCK")) {
      block = Block::None;
      variable = nullptr;
    } else if (block == Block::Inputs || block == Block::Outputs) {
      // The name must be one word. What follows the colon is not looked at.
      if (!assignment(s.text, name, value) || words(name).size() != 1)
        malformed(path, s.line, "expected NAME : REAL");
      std::vector<VariableText>& list = block == Block::Inputs ? engine.inputs : engine.outputs;
      list.push_back(VariableText{name, kDefaultRangeMin, kDefaultRangeMax, {}, s.line});
    } else if (keyword(head, "FUZZIFY") || keyword(head, "DEFUZZIFY")) {
      if (w.size() != 2) malformed(path, s.line, "expected " + head + " NAME");
      const bool input = keyword(head, "FUZZIFY");
      std::vector<VariableText>& list = input ? engine.inputs : engine.outputs;
      variable = nullptr;
      for (VariableText& v : list)
        if (v.name == w[1]) variable = &v;
      // The variable must already be declared in the VAR_INPUT or VAR_OUTPUT block of its side;
      // this block only adds to it.
      if (variable == nullptr)
        malformed(path, s.line, "'" + w[1] + "' is no " + (input ? "input" : "output"));
      block = input ? Block::Fuzzify : Block::Defuzzify;
    } else if (keyword(head, "RULEBLOCK")) {
      block = Block::Rules;
      engine.conjunctions.push_back("none");
    } else if (block == Block::Fuzzify || block == Block::Defuzzify) {
      const std::string where = "variable '" + variable->name + "'";
      if (keyword(head, "TERM")) {
        // The 4 characters dropped are the keyword TERM, leaving "NAME := DEFINITION" for
        // assignment.
        if (!assignment(s.text.substr(4), name, value) || words(name).size() != 1)
          malformed(path, s.line, "expected TERM NAME := DEFINITION");
        variable->terms.push_back(term_of(path, s.line, name, value));
      } else if (keyword(head, "RANGE")) {
        // RANGE := (MIN .. MAX)
        const std::size_t open = s.text.find('('), dots = s.text.find(".."),
                          close = s.text.find(')');
        // The order of the three marks is tested before the texts between them are taken, so
        // neither length can go below zero. "(0 .. 10)" yields "0" and "10" after trimming.
        if (open == std::string::npos || dots == std::string::npos || close == std::string::npos ||
            !(open < dots && dots < close) ||
            !number_of(trim(s.text.substr(open + 1, dots - open - 1)), variable->min) ||
            !number_of(trim(s.text.substr(dots + 2, close - dots - 2)), variable->max))
          malformed(path, s.line, "expected RANGE := (MIN .. MAX)");
      } else if (block == Block::Defuzzify && keyword(head, "METHOD")) {
        // The result may be ignored: without a colon value stays empty, and the next test refuses
        // it.
        assignment(s.text, name, value);
        if (value.size() != 1 || !keyword(value[0], "COGS"))
          refuse(path, where + ": METHOD " + (value.empty() ? "" : value[0]) +
                           ": defuzzification methods other than COGS (the weighted average) "
                           "cannot be represented");
      } else if (block == Block::Defuzzify && keyword(head, "DEFAULT")) {
        assignment(s.text, name, value);
        double d;
        if (value.empty() || !number_of(value[0], d))
          malformed(path, s.line, "expected DEFAULT := NUMBER");
        // The same rule as for an FLL default: 0 and nan pass.
        if (!std::isnan(d) && d != 0.0)
          refuse(path, where + ": DEFAULT " + value[0] +
                           " cannot be represented: where no rule fires, the output is 0");
      } else if (keyword(head, "ACCU") || keyword(head, "LOCK")) {
        // A weighted average does not accumulate; LOCK is fuzzylite's range lock.
        if (keyword(head, "LOCK")) refuse(path, where + ": LOCK cannot be represented");
      } else {
        malformed(path, s.line, "'" + head + "' is no statement of " + head);
      }
    } else if (block == Block::Rules) {
      if (keyword(head, "RULE")) {
        const std::size_t colon = s.text.find(':');
        if (colon == std::string::npos) malformed(path, s.line, "expected RULE N : IF ...");
        // The number or label before the colon is dropped; messages count the rules by their place
        // in the file.
        engine.rules.push_back(RuleText{trim(s.text.substr(colon + 1)), s.line,
                                        static_cast<int>(engine.conjunctions.size()) - 1});
      } else if (keyword(head, "AND")) {
        assignment(s.text, name, value);
        // As in an FLL file, the word is kept as it stands and judged in build. An empty one is
        // refused there only if a rule needs a conjunction.
        engine.conjunctions.back() = value.empty() ? "" : value[0];
      } else if (keyword(head, "ACT")) {
        assignment(s.text, name, value);
        // Only a warning, for the reason that an FLL implication is only a warning.
        if (value.size() != 1 || !keyword(value[0], "PROD"))
          warnings.push_back("ACT " + (value.empty() ? std::string() : value[0]) +
                             " becomes PROD: a Takagi-Sugeno output's evaluation does not use it");
      } else if (keyword(head, "OR") || keyword(head, "ACCU")) {
        // OR rules are refused rule by rule; nothing is accumulated.
      } else {
        malformed(path, s.line, "'" + head + "' is no statement of a rule block");
      }
    } else {
      malformed(path, s.line, "'" + head + "' outside of a block");
    }
  }
  return engine;
}

// --- From the texts to a Model ---

struct Shape {
  // A function in the library's own terms: its type and its parameters in the library's order.
  TYPE_MF type;
  std::vector<double> params;
};

// The library's function for an input term; the change made, if any, in note.
Shape input_shape(const std::string& path, const TermText& t, const VariableText& v,
                  std::string& note) {
  // A type's name and its number of parameters without the optional height.
  struct Known {
    const char* name;
    int count;
  };
  static const Known kKnown[] = {
      {"Triangle", 3},       {"Trapezoid", 4}, {"Rectangle", 2},       {"Ramp", 2},
      {"Bell", 3},           {"Gaussian", 2},  {"GaussianProduct", 4}, {"PiShape", 4},
      {"SShape", 2},         {"ZShape", 2},    {"Sigmoid", 2},         {"SigmoidDifference", 4},
      {"SigmoidProduct", 4}, {"Constant", 1}};
  const std::string where = "input '" + v.name + "', term '" + t.name + "'";
  int count = -1;
  // Type names are compared exactly, case included; count stays -1 for a type that is not in the
  // table.
  for (const Known& k : kKnown)
    if (t.type == k.name) count = k.count;
  if (count < 0) refuse(path, where + " of type '" + t.type + "' cannot be represented");
  std::vector<double> p = t.params;
  // fuzzylite's terms may end in a height, which scales the degree.
  if (p.size() == static_cast<std::size_t>(count) + 1 && t.type != "Constant") {
    // Only a height of 1 leaves the function as it is: "Triangle 0 1 2 1" becomes the three
    // numbers 0 1 2. Constant is kept out of this, as a second number there is an error and not a
    // height.
    if (p.back() != 1.0)
      refuse(path, where + ": a height of " + number(p.back()) + " cannot be represented");
    p.pop_back();
  }
  // Comes after the height is removed, so from here on p has exactly the numbers that the type's
  // branch below reads.
  if (p.size() != static_cast<std::size_t>(count))
    malformed(path, t.line,
              "term '" + t.name + "': " + t.type + " takes " + std::to_string(count) + " numbers");
  const std::string& type = t.type;
  if (type == "Triangle") {
    // fuzzylite's triangle is 1 at its peak also when a foot is there.
    if (p[0] == p[1]) {
      note = where + ": Triangle with its peak on its left foot becomes trapmf [" + number(p[0]) +
             " " + number(p[0]) + " " + number(p[0]) + " " + number(p[2]) + "], the same function";
      return {TRAPMF, {p[0], p[0], p[0], p[2]}};
    }
    return {TRIMF, p};
  }
  if (type == "Trapezoid") return {TRAPMF, p};
  if (type == "Rectangle") {
    note = where + ": Rectangle becomes trapmf, the same function";
    // Each end is doubled, giving edges without slope: "Rectangle 1 3" becomes [1 1 3 3].
    return {TRAPMF, {p[0], p[0], p[1], p[1]}};
  }
  if (type == "Ramp") {
    note = where + ": Ramp becomes trapmf, the same function";
    // A rising ramp stays at 1 beyond its second number, so the falling side is put at the largest
    // double. "Ramp 2 5" becomes [2 5 DBL_MAX DBL_MAX].
    if (p[0] < p[1]) return {TRAPMF, {p[0], p[1], DBL_MAX, DBL_MAX}};
    // A first number above the second means a falling ramp. "Ramp 5 2" is 1 up to 2 and 0 from 5
    // on, hence [-DBL_MAX -DBL_MAX 2 5], with the two numbers swapped into ascending order.
    if (p[0] > p[1]) return {TRAPMF, {-DBL_MAX, -DBL_MAX, p[1], p[0]}};
    refuse(path, where + ": a Ramp whose ends are one point cannot be represented");
  }
  // fuzzylite writes centre, width, slope and the library takes the centre last: "Bell 10 3 2"
  // becomes [3 2 10].
  if (type == "Bell") return {BELLMF, {p[1], p[2], p[0]}};
  // The mean stays and the width is scaled: "Gaussian 5 2" becomes 5 and about 2.828.
  if (type == "Gaussian") return {GAUSSMF, {p[0], p[1] * kSqrt2}};
  if (type == "GaussianProduct") return {GAUSS2MF, {p[0], p[1] * kSqrt2, p[2], p[3] * kSqrt2}};
  if (type == "PiShape") return {PIMF, p};
  if (type == "SShape") return {SMF, p};
  if (type == "ZShape") return {ZMF, p};
  // The inflection point and the slope change places: "Sigmoid 5 2" becomes [2 5].
  if (type == "Sigmoid") return {SIGMF, {p[1], p[0]}};
  // Only the first pair is swapped. The file has the point first in the left pair and last in the
  // right one, while the library takes slope before point in both.
  if (type == "SigmoidProduct") return {PSIGMF, {p[1], p[0], p[2], p[3]}};
  if (type == "SigmoidDifference") {
    // fuzzylite takes |s1 - s2|, the library s1 - s2: the same where s1 >= s2,
    // which holds over the whole range when it holds at both ends.
    const double ends[] = {v.min, v.max};
    // A sigmoid rises with its argument, so comparing the arguments compares the two sigmoids.
    // "SigmoidDifference 2 1 1 8" on the range 0 to 10 has -2 against -8 at 0 and 8 against 2 at
    // 10, and passes. The negated >= also refuses a comparison with NaN.
    for (double x : ends)
      if (!(p[1] * (x - p[0]) >= p[2] * (x - p[3])))
        refuse(path, where +
                         ": SigmoidDifference falls below 0 within the input's range, where "
                         "fuzzylite takes its magnitude; it cannot be represented");
    return {SIG2MF, {p[1], p[0], p[2], p[3]}};
  }
  return {CONSTMF, p};  // Constant
}

// The consequent coefficients (constant first) of an output term.
std::vector<double> consequent_of(const std::string& path, const TermText& t, const VariableText& v,
                                  int n) {
  const std::string where = "output '" + v.name + "', term '" + t.name + "'";
  // n + 1 values, all 0, so a Constant needs only its first one set and has no slope on any input.
  std::vector<double> a(static_cast<std::size_t>(n) + 1, 0.0);
  if (t.type == "Constant") {
    if (t.params.size() != 1)
      malformed(path, t.line, "term '" + t.name + "': Constant takes 1 number");
    a[0] = t.params[0];
    return a;
  }
  if (t.type == "Linear") {
    // One coefficient per input, in the inputs' order, then the constant.
    if (t.params.size() != static_cast<std::size_t>(n) + 1)
      malformed(path, t.line,
                "term '" + t.name + "': Linear takes " + std::to_string(n + 1) + " numbers");
    // The file puts the constant last and the library puts it first: with two inputs, "Linear 2 3
    // 5" gives a = {5, 2, 3}.
    for (int k = 0; k < n; ++k) a[k + 1] = t.params[k];
    a[0] = t.params[n];
    return a;
  }
  refuse(path,
         where + " of type '" + t.type + "', neither Linear nor Constant, cannot be represented");
}

// The variables and terms by name (the first of a repeated name), so that
// a rule's words are looked up in time that does not grow with the file.
struct Side {
  // emplace does not replace an entry, which is what makes the first of a repeated name win.
  std::map<std::string, int> index;
  // One map per variable, so different variables may use the same term name. The pointers lead
  // into the EngineText, which must outlive the Side and keep its lists unchanged.
  std::vector<std::map<std::string, const TermText*>> terms;

  explicit Side(const std::vector<VariableText>& variables) : terms(variables.size()) {
    for (std::size_t k = 0; k < variables.size(); ++k) {
      index.emplace(variables[k].name, static_cast<int>(k));
      for (const TermText& t : variables[k].terms) terms[k].emplace(t.name, &t);
    }
  }
  // -1 for an unknown name; the caller chooses the message.
  int index_of(const std::string& name) const {
    const auto found = index.find(name);
    return found == index.end() ? -1 : found->second;
  }
  // variable must be an index that index_of gave. An unknown term gives null.
  const TermText* term_named(int variable, const std::string& name) const {
    const auto found = terms[variable].find(name);
    return found == terms[variable].end() ? nullptr : found->second;
  }
};

// One rule of the result: a term (or none) per input, an output and its term.
struct RulePart {
  // One entry per input, in the inputs' order; null where the rule does not test the input.
  std::vector<const TermText*> antecedent;
  double weight = 1.0;
  int output = 0;
  const TermText* consequent = nullptr;
  int source = 0;  // the rule's number in the file, from 1
};

// Parses "if A is t and B is u then Y is v and Z is w [with W]".
std::vector<RulePart> rule_parts(const std::string& path, const EngineText& e, const Side& ins,
                                 const Side& outs, const RuleText& r, int number) {
  // k is the next word to read. The lambdas below share it and move it past what they accept, so
  // at each step the words before k are already consumed.
  const std::vector<std::string> w = words(r.text);
  const std::string label = "rule " + std::to_string(number);
  std::size_t k = 0;
  // Takes one fixed word or reports what is missing; the end of the rule counts as missing too.
  auto expect = [&](const char* word) {
    if (k >= w.size() || !keyword(w[k], word))
      malformed(path, r.line, label + ": expected '" + word + "'");
    ++k;
  };
  // VARIABLE is [hedges] TERM: the variable's index and the term (null for any).
  auto proposition = [&](const std::vector<VariableText>& side, const Side& names, const char* what,
                         int& index, const TermText*& term) {
    if (k >= w.size()) malformed(path, r.line, label + ": expected a " + what);
    if (w[k].front() == '(')
      refuse(path, label + ": a rule with parentheses cannot be represented");
    // The variable is looked up on the side given, so an output named in the antecedent is
    // reported as no input.
    index = names.index_of(w[k]);
    if (index < 0) malformed(path, r.line, label + ": '" + w[k] + "' is no " + what);
    ++k;
    expect("is");
    if (k >= w.size()) malformed(path, r.line, label + ": expected a term");
    // "any" stands for the whole test only where the proposition ends after it. Followed by
    // another word, as in "is any high", it falls through to the term lookup and from there to the
    // hedges.
    if (keyword(w[k], "any") && (k + 1 == w.size() || keyword(w[k + 1], "and") ||
                                 keyword(w[k + 1], "then") || keyword(w[k + 1], "or"))) {
      ++k;
      term = nullptr;
      return;
    }
    if (keyword(w[k], "not"))
      refuse(path, label + ", " + what + " '" + side[index].name +
                       "': a NOT antecedent cannot be represented");
    // The lookup comes before the hedges, so a term that the file itself calls "very" is taken as
    // a term.
    term = names.term_named(index, w[k]);
    if (term == nullptr) {
      // Only words that are no term of the variable get here. A hedge is a refusal; any other word
      // is an error in the file.
      static const char* const kHedges[] = {"very", "somewhat", "extremely", "seldom", "any"};
      for (const char* hedge : kHedges)
        if (keyword(w[k], hedge))
          refuse(path, label + ", " + what + " '" + side[index].name + "': a hedge ('" + w[k] +
                           "') cannot be represented");
      malformed(path, r.line, label + ": '" + w[k] + "' is no term of '" + side[index].name + "'");
    }
    ++k;
  };
  const int n = static_cast<int>(e.inputs.size());
  RulePart part;
  part.antecedent.assign(n, nullptr);
  part.source = number;
  expect("if");
  for (;;) {
    int index;
    const TermText* term;
    proposition(e.inputs, ins, "input", index, term);
    // Two terms on one input have no place in a rule with one function per input. An "any" on an
    // input tested elsewhere in the rule is accepted, as it adds no condition.
    if (term != nullptr && part.antecedent[index] != nullptr)
      refuse(path,
             label + ": input '" + e.inputs[index].name + "' tested twice cannot be represented");
    if (term != nullptr) part.antecedent[index] = term;
    // Refused at the first "or", before the rest of the antecedent is read.
    if (k < w.size() && keyword(w[k], "or"))
      refuse(path, label + ": an OR rule with two or more tested inputs cannot be represented");
    if (k < w.size() && keyword(w[k], "and")) {
      ++k;
      continue;
    }
    break;
  }
  expect("then");
  std::vector<RulePart> parts;
  for (;;) {
    int index;
    const TermText* term;
    proposition(e.outputs, outs, "output", index, term);
    if (term == nullptr) refuse(path, label + ": a consequent of 'any' cannot be represented");
    // Each output named gets its own copy of the antecedent, because a rule of the library belongs
    // to one output.
    RulePart p = part;
    p.output = index;
    p.consequent = term;
    parts.push_back(p);
    if (k < w.size() && keyword(w[k], "and")) {
      ++k;
      continue;
    }
    break;
  }
  if (k < w.size() && keyword(w[k], "with")) {
    ++k;
    double weight;
    if (k >= w.size() || !number_of(w[k], weight))
      malformed(path, r.line, label + ": expected a weight after 'with'");
    ++k;
    // The weight stands at the end of the rule, after the outputs, so it is set afterwards on the
    // parts already made.
    for (RulePart& p : parts) p.weight = weight;
  }
  // Leftover words are an error and not ignored, since they might have changed the meaning of the
  // rule.
  if (k != w.size()) malformed(path, r.line, label + ": '" + w[k] + "' is not expected here");
  // Holds at least one part, as the loop above adds one before it can end; build relies on this.
  return parts;
}

// Checks and converts in stages: rules to parts, parts counted per output, the system made to that
// size, and then its rules filled in. Everything unrepresentable raises, so a model comes back
// only when the whole text has been taken; accepted changes go to warnings.
Model build(const std::string& path, const EngineText& e, std::vector<std::string>& warnings) {
  const int n = static_cast<int>(e.inputs.size());
  const int m = static_cast<int>(e.outputs.size());
  // n is also a divisor further down, so it must not be 0 beyond this point.
  if (n == 0 || m == 0) throw Error(ErrorKind::Model, path + ": a model needs inputs and outputs");
  // Both hold pointers into e, which is const here, so the term addresses serve as keys
  // throughout.
  const Side ins(e.inputs), outs(e.outputs);
  for (const VariableText& v : e.outputs)
    if (ins.index_of(v.name) >= 0)
      malformed(path, v.line, "'" + v.name + "' names an input and an output");
  // The conjunction: every block that joins two tested inputs says the same.
  Conjunction conjunction = Conjunction::Product;
  // The conjunction as the file wrote it, for the message. It stays empty until a rule has needed
  // one, which tells a first choice from a second.
  std::string named;
  std::vector<RulePart> parts;
  for (std::size_t r = 0; r < e.rules.size(); ++r) {
    std::vector<RulePart> made =
        rule_parts(path, e, ins, outs, e.rules[r], static_cast<int>(r + 1));
    int tested = 0;
    // The parts of one rule share its antecedent, so the first speaks for them all.
    for (const TermText* t : made[0].antecedent) tested += t != nullptr;
    // With one tested input there is nothing to join, so blocks whose conjunction is "none" are
    // fine as long as their rules test at most one.
    if (tested >= 2) {
      const std::string& c = e.conjunctions[e.rules[r].block];
      Conjunction this_one;
      // The FLL class name is compared exactly, the FCL word as a keyword. The test does not ask
      // which format the text came from.
      if (c == "AlgebraicProduct" || keyword(c, "PROD")) {
        this_one = Conjunction::Product;
      } else if (c == "Minimum" || keyword(c, "MIN")) {
        this_one = Conjunction::Minimum;
      } else {
        refuse(path, "conjunction '" + c +
                         "': conjunctions other than AlgebraicProduct and Minimum cannot be "
                         "represented");
      }
      // A model has one conjunction for all its rules, so two blocks may differ only if at most
      // one of them joins inputs.
      if (!named.empty() && this_one != conjunction)
        refuse(path, "rule blocks of conjunctions " + named + " and " + c +
                         " cannot be represented together");
      conjunction = this_one;
      named = c;
    }
    // Written before the new parts are appended, so parts.size() + 1 is the place of the first of
    // them. After 3 parts, a rule with 2 outputs becomes 4 to 5.
    if (made.size() > 1)
      warnings.push_back("rule " + std::to_string(r + 1) + " names " + std::to_string(made.size()) +
                         " outputs: it becomes one rule per output, rules " +
                         std::to_string(parts.size() + 1) + " to " +
                         std::to_string(parts.size() + made.size()) + " of the result");
    for (RulePart& p : made) parts.push_back(std::move(p));
  }
  // System takes its number of rules per output when it is made, so they are counted first.
  std::vector<int> counts(m, 0);
  for (const RulePart& p : parts) ++counts[p.output];
  // Dividing the limit avoids the overflow that multiplying the sizes could bring. With 8 inputs
  // the limit of 4194304 slots allows 524288 rules. The test stands before the System is made,
  // which is what takes the memory.
  if (parts.size() > kMaxSlots / static_cast<std::size_t>(n))
    refuse(path, std::to_string(parts.size()) + " rules of " + std::to_string(n) +
                     " inputs are more than the library reads from one file");
  System system(n, m, counts.data());
  std::vector<double> mins, maxs;
  for (const VariableText& v : e.inputs) mins.push_back(v.min), maxs.push_back(v.max);
  system.in_min(mins.data());
  system.in_max(maxs.data());
  mins.clear(), maxs.clear();
  for (const VariableText& v : e.outputs) mins.push_back(v.min), maxs.push_back(v.max);
  system.out_min(mins.data());
  system.out_max(maxs.data());
  // The shapes of each term, made once.
  std::map<const TermText*, Shape> shapes;
  // Every input term is converted, used or not, so a term that cannot be represented refuses the
  // file even if no rule names it. Output terms are converted only where a rule uses them.
  for (const VariableText& v : e.inputs)
    for (const TermText& t : v.terms) {
      std::string note;
      // The address of the term is the key, which keeps apart terms of the same name in different
      // variables.
      shapes[&t] = input_shape(path, t, v, note);
      if (!note.empty()) warnings.push_back(note);
    }
  // The next free rule of each output. Rules thus keep the order of the file within their output,
  // even where the file mixes outputs.
  std::vector<int> next(m, 0);
  for (const RulePart& p : parts) {
    Rule& rule = *system.read_Rule(next[p.output]++, p.output);
    // The input that will carry the weight; -1 while the rule needs none.
    int weight_slot = -1;
    if (p.weight != 1.0) {
      const std::string label = "rule " + std::to_string(p.source);
      // NaN differs from 1 and so gets this far.
      if (!std::isfinite(p.weight))
        refuse(path, label + ": weight " + number(p.weight) + " cannot be represented");
      // The weight is meant as a factor. With a degree of 0.8 and a weight of 0.5, a constant
      // function gives 0.8 * 0.5 = 0.4 under the product, but under the minimum it would only cap
      // the degree at 0.5.
      if (conjunction == Conjunction::Minimum)
        refuse(path, label + ": weight " + number(p.weight) +
                         " cannot be represented under the conjunction Minimum");
      // The first input that the rule does not test. Its constant function leaves the rule
      // independent of that input and multiplies the degree by the weight.
      for (int k = 0; k < n && weight_slot < 0; ++k)
        if (p.antecedent[k] == nullptr) weight_slot = k;
      if (weight_slot < 0)
        refuse(path, label + ": weight " + number(p.weight) +
                         " cannot be represented: the rule tests every input");
      warnings.push_back(label + ": weight " + number(p.weight) + " becomes a constmf of " +
                         number(p.weight) + " on input " + std::to_string(weight_slot + 1) +
                         ", which the rule does not test");
    }
    for (int k = 0; k < n; ++k) {
      if (k == weight_slot) {
        rule.change_function(CONSTMF, k);
        rule.edit_function(k, 0, p.weight);
        continue;
      }
      if (p.antecedent[k] == nullptr) {
        // No function at all for an input that is not tested; describe skips such inputs when it
        // writes the model again.
        rule.change_function(NOMF, k);
        continue;
      }
      const Shape& s = shapes[p.antecedent[k]];
      // The type is set first and its parameters after, one by one in the library's order.
      rule.change_function(s.type, k);
      for (std::size_t q = 0; q < s.params.size(); ++q)
        rule.edit_function(k, static_cast<int>(q), s.params[q]);
    }
    const std::vector<double> a = consequent_of(path, *p.consequent, e.outputs[p.output], n);
    // Coefficient 0 is the constant and q the slope on input q, as consequent_of lays them out.
    for (int q = 0; q <= n; ++q) rule.write_TSK(a[q], q);
  }
  Description description;
  // The names go in as the file has them; they are made fit for fuzzylite only when a model is
  // written.
  description.name = e.name;
  for (const VariableText& v : e.inputs) description.inputs.push_back({v.name, {v.min, v.max}});
  for (const VariableText& v : e.outputs) description.outputs.push_back({v.name, {v.min, v.max}});
  return Model(std::move(system), std::move(description), conjunction);
}

// The one path for both formats, which differ only in the parser passed in. Warnings gather in a
// local list and reach the caller after build has succeeded, so a refusal leaves the caller's list
// as it was.
Model read_engine(EngineText (*parse)(const std::string&, const std::string&,
                                      std::vector<std::string>&),
                  const std::string& text, const std::string& path,
                  std::vector<std::string>* warnings) {
  std::vector<std::string> lines;
  const Model model = build(path, parse(text, path, lines), lines);
  if (warnings)
    for (const std::string& line : lines) warnings->push_back(path + ": " + line);
  return model;
}

// --- Writing ---

// A name fuzzylite keeps as it is: letters, digits, _ and ., not a word of
// its rules; others are made so, and kept apart from the names before them.
std::string valid_name(const std::string& name, const char* stem, std::size_t k,
                       std::set<std::string>& taken) {
  // Characters that are not allowed are dropped, not replaced: "room temp" becomes "roomtemp". If
  // the next variable comes out the same, it is told apart as "roomtemp_".
  std::string v;
  for (char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '.')
      v += c;
  static const char* const kWords[] = {"if",  "is",  "and",  "or",       "then",      "with",
                                       "not", "any", "very", "somewhat", "extremely", "seldom"};
  // Checked after the dropping, since that can leave a word of the rules: "i-f" becomes "if" and
  // then "if_".
  for (const char* word : kWords)
    if (keyword(v, word)) v += "_";
  // A name that is empty or starts with a digit is given up for the stem and its place from 1:
  // "2nd" at k = 1 with the stem "input" becomes "input2".
  if (v.empty() || (v[0] >= '0' && v[0] <= '9')) v = stem + std::to_string(k + 1);
  while (!taken.insert(v).second) v += "_";
  return v;
}

// fuzzylite's term for a function, class name and numbers.
std::string term_text(const Membership& mf, const Range& range) {
  // The reverse of input_shape, type by type. A change to the order or scale of parameters in one
  // of them needs the same change in the other.
  const double* p = mf.parameters();
  auto numbers = [](const char* type, std::initializer_list<double> values) {
    std::string text = type;
    for (double v : values) text += " " + number(v);
    return text;
  };
  switch (mf.type()) {
    case TRIMF:
      return numbers("Triangle", {p[0], p[1], p[2]});
    case TRAPMF:
      // Trapezoids with a side at the largest double are what a Ramp was read into, and are
      // written as one again. The strict comparison keeps out equal ends, which input_shape
      // refuses in a Ramp.
      if (p[2] == DBL_MAX && p[3] == DBL_MAX && p[0] < p[1]) return numbers("Ramp", {p[0], p[1]});
      // The upper end comes first, since descending numbers are what marks a falling ramp:
      // [-DBL_MAX -DBL_MAX 2 5] is written "Ramp 5 2".
      if (p[0] == -DBL_MAX && p[1] == -DBL_MAX && p[2] < p[3]) return numbers("Ramp", {p[3], p[2]});
      return numbers("Trapezoid", {p[0], p[1], p[2], p[3]});
    case BELLMF:
      return numbers("Bell", {p[2], p[0], p[1]});
    case GAUSSMF:
      // Back from the library's width to a standard deviation, undoing the factor of input_shape.
      return numbers("Gaussian", {p[0], p[1] / kSqrt2});
    case GAUSS2MF:
      return numbers("GaussianProduct", {p[0], p[1] / kSqrt2, p[2], p[3] / kSqrt2});
    case PIMF:
      return numbers("PiShape", {p[0], p[1], p[2], p[3]});
    case SMF:
      return numbers("SShape", {p[0], p[1]});
    case ZMF:
      return numbers("ZShape", {p[0], p[1]});
    case SIGMF:
      return numbers("Sigmoid", {p[1], p[0]});
    case PSIGMF:
      return numbers("SigmoidProduct", {p[1], p[0], p[2], p[3]});
    case SIG2MF:
      // The test of input_shape, with the parameters in the library's order: slope first, then
      // point. The range is that of the input the function sits on.
      for (double x : {range.min, range.max})
        if (!(p[0] * (x - p[1]) >= p[2] * (x - p[3])))
          throw Error(ErrorKind::Unsupported,
                      "a sig2mf that falls below 0 within its input's range cannot be written: "
                      "fuzzylite's SigmoidDifference takes its magnitude");
      return numbers("SigmoidDifference", {p[1], p[0], p[2], p[3]});
    case CONSTMF:
      return numbers("Constant", {p[0]});
    default:
      throw Error(ErrorKind::Unsupported,
                  std::string("a ") + MF_NAMES[mf.type()] + " has no fuzzylite term");
  }
}

// The model described in names and terms, for either writer.
struct Written {
  std::string name;
  std::vector<std::string> inputs, outputs;
  // Per input, each distinct function once, in the order in which the rules first use it.
  std::vector<std::vector<std::pair<std::string, std::string>>> input_terms;   // name, definition
  std::vector<std::vector<std::pair<std::string, std::string>>> output_terms;  // one per rule
  // Complete but for the prefix and the ending that each format puts around a rule.
  std::vector<std::string> rules;                                              // "if ... then ..."
};

// A function by its type and the bits of its parameters: equal keys, one term.
std::vector<std::uint64_t> function_key(const Membership& mf) {
  // The type comes first, so that functions of different types with equal numbers stay apart.
  // Comparing bits and not values means that 0 and -0 give two terms, and that even a NaN has a
  // definite place in the map's order.
  std::vector<std::uint64_t> key(1 + mf.n_param());
  key[0] = static_cast<std::uint64_t>(mf.type());
  for (int k = 0; k < mf.n_param(); ++k) std::memcpy(&key[1 + k], &mf.parameters()[k], 8);
  return key;
}

// Walks the rules output by output and builds terms and rule texts together, so that the names
// used in a rule are those listed for its variables. It raises for a rule without a function or a
// function without a fuzzylite term, before either writer has begun its text.
Written describe(const Model& model) {
  const System& s = model.system();
  const Description& d = model.description();
  const int n = s.inputs(), m = s.outputs();
  Written w;
  std::set<std::string> taken;
  w.name = valid_name(d.name, "engine", 0, taken);
  // The engine's name may recur as a variable's, so the set starts again. Inputs and outputs then
  // share it, because build refuses a name that is on both sides.
  taken.clear();
  for (int k = 0; k < n; ++k) w.inputs.push_back(valid_name(d.inputs[k].name, "input", k, taken));
  for (int o = 0; o < m; ++o)
    w.outputs.push_back(valid_name(d.outputs[o].name, "output", o, taken));
  w.input_terms.resize(n);
  w.output_terms.resize(m);
  // Per input, the place of each function already seen, by its key.
  std::vector<std::map<std::vector<std::uint64_t>, std::size_t>> distinct(n);
  // Runs on over the outputs, so each rule's term has a name of its own in the file.
  int numbered = 0;
  for (int o = 0; o < m; ++o)
    for (int r = 0; r < s.rule_count(o); ++r) {
      const Rule& rule = s.rules_of(o)[r];
      if (rule.n_inputs() < n)
        throw Error(ErrorKind::Evaluation, "rule " + std::to_string(r) + " of output " +
                                               std::to_string(o) + " lacks a membership function");
      std::string antecedent;
      for (int k = 0; k < n; ++k) {
        const Membership* mf = rule.function(k);
        if (mf == nullptr)
          throw Error(ErrorKind::Evaluation, "rule " + std::to_string(r) + " of output " +
                                                 std::to_string(o) +
                                                 " lacks a membership function for an input");
        // An input without a function adds nothing to the antecedent.
        if (mf->type() == NOMF) continue;
        // The size before insertion is the index of a new entry; for a known function emplace
        // leaves the map alone and gives back the earlier index. The first function of an input
        // thus gets 0 and the name mf1.
        const auto found = distinct[k].emplace(function_key(*mf), distinct[k].size());
        const std::size_t f = found.first->second;
        if (found.second) {
          w.input_terms[k].push_back(
              {"mf" + std::to_string(f + 1), term_text(*mf, d.inputs[k].range)});
        }
        antecedent +=
            (antecedent.empty() ? "" : " and ") + w.inputs[k] + " is mf" + std::to_string(f + 1);
      }
      // The grammar needs at least one test. "any" on the first input tests nothing, and
      // rule_parts reads it back as a rule with no functions.
      if (antecedent.empty()) antecedent = w.inputs[0] + " is any";
      const double* a = rule.coefficients();
      bool linear = false;
      // One slope that is not 0 makes the term Linear. With two inputs, {5, 2, 3} is written
      // "Linear 2 3 5" and {5, 0, 0} is written "Constant 5".
      for (int k = 1; k <= n; ++k) linear = linear || a[k] != 0.0;
      std::string definition;
      if (linear) {
        definition = "Linear";
        for (int k = 1; k <= n; ++k) definition += " " + number(a[k]);
        definition += " " + number(a[0]);
      } else {
        definition = "Constant " + number(a[0]);
      }
      const std::string term = "r" + std::to_string(++numbered);
      w.output_terms[o].push_back({term, definition});
      // Rules appear grouped by output, each naming one output, so reading the text back splits
      // none of them.
      w.rules.push_back("if " + antecedent + " then " + w.outputs[o] + " is " + term);
    }
  return w;
}

}  // namespace

Model read_fll(const std::string& text, const std::string& path,
               std::vector<std::string>* warnings) {
  return read_engine(parse_fll, text, path, warnings);
}

Model read_fcl(const std::string& text, const std::string& path,
               std::vector<std::string>* warnings) {
  return read_engine(parse_fcl, text, path, warnings);
}

// The fixed settings are ones that parse_fll takes without a refusal or a warning; a change here
// must keep to what it accepts. Names come from describe, ranges from the model's description,
// matched by index.
std::string fll_text(const Model& model) {
  const Written w = describe(model);
  const Description& d = model.description();
  std::string t = "Engine: " + w.name + "\n";
  for (std::size_t k = 0; k < w.inputs.size(); ++k) {
    t += "InputVariable: " + w.inputs[k] +
         "\n  enabled: true\n  range: " + number(d.inputs[k].range.min) + " " +
         number(d.inputs[k].range.max) + "\n  lock-range: false\n";
    for (const auto& term : w.input_terms[k])
      t += "  term: " + term.first + " " + term.second + "\n";
  }
  for (std::size_t o = 0; o < w.outputs.size(); ++o) {
    t += "OutputVariable: " + w.outputs[o] +
         "\n  enabled: true\n  range: " + number(d.outputs[o].range.min) + " " +
         number(d.outputs[o].range.max) +
         "\n  lock-range: false\n  aggregation: none\n  defuzzifier: WeightedAverage "
         "TakagiSugeno\n  default: 0\n  lock-previous: false\n";
    for (const auto& term : w.output_terms[o])
      t += "  term: " + term.first + " " + term.second + "\n";
  }
  // One block is enough, since the model has a single conjunction for all its rules.
  t += "RuleBlock: rules\n  enabled: true\n  conjunction: ";
  t += model.conjunction() == Conjunction::Minimum ? "Minimum" : "AlgebraicProduct";
  t += "\n  disjunction: none\n  implication: none\n  activation: General\n";
  for (const std::string& rule : w.rules) t += "  rule: " + rule + "\n";
  return t;
}

// The VAR blocks come first because parse_fcl looks up the variable of a FUZZIFY or DEFUZZIFY
// block among those already declared.
std::string fcl_text(const Model& model) {
  const Written w = describe(model);
  const Description& d = model.description();
  std::string t = "FUNCTION_BLOCK " + w.name + "\n\nVAR_INPUT\n";
  for (const std::string& name : w.inputs) t += "  " + name + ": REAL;\n";
  t += "END_VAR\n\nVAR_OUTPUT\n";
  for (const std::string& name : w.outputs) t += "  " + name + ": REAL;\n";
  t += "END_VAR\n";
  for (std::size_t k = 0; k < w.inputs.size(); ++k) {
    // The blanks around the two dots keep them apart from a decimal point in either bound.
    t += "\nFUZZIFY " + w.inputs[k] + "\n  RANGE := (" + number(d.inputs[k].range.min) + " .. " +
         number(d.inputs[k].range.max) + ");\n";
    for (const auto& term : w.input_terms[k])
      t += "  TERM " + term.first + " := " + term.second + ";\n";
    t += "END_FUZZIFY\n";
  }
  for (std::size_t o = 0; o < w.outputs.size(); ++o) {
    t += "\nDEFUZZIFY " + w.outputs[o] + "\n  RANGE := (" + number(d.outputs[o].range.min) +
         " .. " + number(d.outputs[o].range.max) + ");\n";
    for (const auto& term : w.output_terms[o])
      t += "  TERM " + term.first + " := " + term.second + ";\n";
    // COGS is the only method that parse_fcl takes, and 0 is the output the model gives where no
    // rule fires.
    t += "  METHOD : COGS;\n  DEFAULT := 0;\nEND_DEFUZZIFY\n";
  }
  t += "\nRULEBLOCK rules\n  AND : ";
  t += model.conjunction() == Conjunction::Minimum ? "MIN" : "PROD";
  t += ";\n";
  // Numbered from 1 across all outputs, in the same order as the rules of the FLL text.
  for (std::size_t r = 0; r < w.rules.size(); ++r)
    t += "  RULE " + std::to_string(r + 1) + " : " + w.rules[r] + ";\n";
  t += "END_RULEBLOCK\n\nEND_FUNCTION_BLOCK\n";
  return t;
}

}  // namespace tskfuzzy
