// Stand-alone C code of a model. The generated functions repeat the library's
// arithmetic operation for operation: the shapes of model/shapes.h, the
// firing degrees and weighted sums of Evaluate, and the cross sums of the
// declared linearization, so that in double precision their results are the
// library's bit for bit. What may differ without changing a result is left
// out: each distinct function's degree is computed once (the degree depends
// on nothing but its shape, parameters and input value), and a product's
// leading 1.0 and a NOMF factor of 1.0, which change no value, are not
// written.
#include "algorithms/codegen.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "algorithms/error.h"
#include "algorithms/number_text.h"
#include "algorithms/whole_file.h"
#include "model/constants.h"

namespace tskfuzzy {

namespace {

[[noreturn]] void raise(ErrorKind kind, const std::string& message) { throw Error(kind, message); }

// "1 input", "2 inputs".
std::string count(int n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// The match is exact, so "Int" passes and "int" does not. The three entries that begin with an
// underscore and a capital are also refused by the reserved-prefix test in is_code_name.
const char* const kKeywords[] = {
    "auto",     "break",  "case",   "char",     "const",     "continue", "default",  "do",
    "double",   "else",   "enum",   "extern",   "float",     "for",      "goto",     "if",
    "inline",   "int",    "long",   "register", "restrict",  "return",   "short",    "signed",
    "sizeof",   "static", "struct", "switch",   "typedef",   "union",    "unsigned", "void",
    "volatile", "while",  "_Bool",  "_Complex", "_Imaginary"};

// The text of a comment: printable ASCII and valid UTF-8 kept, other bytes
// as '?', and "*/" broken so that it cannot end the comment.
std::string comment_text(const std::string& text) {
  // Model names are free text that ends up inside generated C comments, so a line break or other
  // control character becomes '?' and cannot disturb the layout of the generated file.
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char const c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      if (c == '/' && !result.empty() && result.back() == '*') result += ' ';
      result += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence: 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
    // Continuation bytes and 0xC0 or 0xC1 give 0. Bytes from 0xF5 up fall into the branch for 3
    // here, which the next statement sets back to 0.
    std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    if (c >= 0xf5) length = 0;
    // The length is compared with what is left of the text before any continuation byte is read,
    // so a sequence cut off at the end is not read past the end.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    if (valid) {
      result.append(text, i, length);
      i += length;
    } else {
      // Only one byte is replaced, and decoding resumes at the next one. A broken lead byte
      // followed by plain letters therefore costs one '?' and keeps the letters.
      result += '?';
      ++i;
    }
  }
  return result;
}

// Writes the code of one model.
class Generator {
 public:
  // The system, description and options are held by reference and must outlive the generator. The
  // collected tables also keep pointers to the system's membership functions, so the system must
  // not change while code is being generated.
  Generator(const System& system, const Description& description, Conjunction conjunction,
            const CodegenOptions& options)
      : system(system),
        description(description),
        conjunction(conjunction),
        options(options),
        prefix(options.name + "_"),
        real(options.single_precision ? "float" : "double"),
        suffix(options.single_precision ? "f" : ""),
        n(system.inputs()),
        m(system.outputs()) {}

  // The order matters. check() rules out null functions and types out of range, which
  // collect_functions() then dereferences and uses as table indices without testing. source() in
  // turn needs the finished numbering, since each degree variable and table entry is looked up in
  // it.
  GeneratedCode generate() {
    check();
    collect_functions();
    GeneratedCode code;
    code.name = options.name;
    code.header = header();
    code.source = source();
    return code;
  }

 private:
  // One distinct function of an input: its type and parameters, bit for bit.
  struct Function {
    // Parameters are compared as bit patterns, not as doubles. That keeps the ordering strict when
    // a parameter is NaN, which compares false with everything, and it keeps 0.0 and -0.0 apart.
    // Two functions are merged only if input, type and each parameter bit agree.
    int input;
    TYPE_MF type;
    std::vector<std::uint64_t> bits;
    bool operator<(const Function& other) const {
      if (input != other.input) return input < other.input;
      if (type != other.type) return type < other.type;
      return bits < other.bits;
    }
  };

  // Throws before any text is made. A bad name is a usage error; a model that cannot be evaluated
  // is an evaluation error. An output without rules passes: its value is generated as 0.
  void check() const {
    if (!is_code_name(options.name))
      raise(ErrorKind::Usage, "the name of the generated code, \"" + comment_text(options.name) +
                                  "\", is not a C identifier (letters, digits and _, not a "
                                  "keyword)");
    if (m <= 0 || n <= 0)
      raise(ErrorKind::Evaluation, "the model cannot be evaluated: it has no inputs or no outputs");
    // The first m inputs are the states, one per output, and the rest are external inputs. With
    // fewer inputs than outputs externals() would be negative, and so would the array sizes built
    // from it.
    if (n < m)
      raise(ErrorKind::Evaluation, "the model cannot be evaluated: it has " + count(n, "input") +
                                       ", fewer than its " + count(m, "output"));
    for (int o = 0; o < m; ++o) {
      const Rule* rules = system.rules_of(o);
      for (int r = 0; r < system.rule_count(o); ++r) {
        // The rule's own input count is tested first, so function(k) is asked only for positions
        // the rule has. The range test on the type protects the later look-ups in MF_PARAM_NUMBER
        // and MF_NAMES, which are indexed by it.
        bool complete = rules[r].n_inputs() >= n;
        for (int k = 0; complete && k < n; ++k) {
          const Membership* mf = rules[r].function(k);
          complete = mf != nullptr && mf->type() >= 0 && mf->type() < MF_TYPE_COUNT;
        }
        if (!complete)
          raise(ErrorKind::Evaluation,
                "the model cannot be evaluated: a rule lacks a membership function for an input");
      }
    }
  }

  // Builds the map key of a function. Only as many parameters as the type uses go in, so two
  // functions of the same type cannot differ by an unused one.
  Function function_of(int k, const Membership& mf) const {
    Function f{k, mf.type(), {}};
    for (int i = 0; i < MF_PARAM_NUMBER[mf.type()]; ++i) {
      std::uint64_t b;
      double const p = mf.parameters()[i];
      // memcpy reads the bit pattern of the double without breaking the aliasing rules, as a
      // pointer cast would.
      std::memcpy(&b, &p, sizeof b);
      f.bits.push_back(b);
    }
    return f;
  }

  // Numbers the distinct functions input by input, in the order the rules
  // first use them, from 1 (0 stands for an input a rule does not test).
  void collect_functions() {
    // Two passes are needed because the rules visit the inputs in turn, while the numbers must run
    // input by input. The first pass collects the distinct functions of each input, and the second
    // numbers them. With 2 functions on the first input and 3 on the second, the entries are 1 to
    // 2 and 3 to 5.
    per_input.assign(n, {});
    for (int o = 0; o < m; ++o)
      for (int r = 0; r < system.rule_count(o); ++r)
        for (int k = 0; k < n; ++k) {
          const Membership& mf = *system.rules_of(o)[r].function(k);
          if (mf.type() == NOMF) continue;
          Function f = function_of(k, mf);
          if (index.count(f)) continue;
          per_input[k].push_back(&mf);
          // The 0 only marks the function as seen, so that later rules using it are skipped; the
          // real number replaces it in the second pass.
          index[f] = 0;
          used_types.insert(mf.type());
        }
    int next = 1;
    for (int k = 0; k < n; ++k)
      for (std::size_t i = 0; i < per_input[k].size(); ++i) {
        index[function_of(k, *per_input[k][i])] = next++;
        // These two lists turn an entry number back into its input and its place within that
        // input. They are filled in step with next, so entry e is found at position e - 1.
        entry_input.push_back(k);
        entry_number.push_back(static_cast<int>(i) + 1);
      }
    functions = next - 1;
  }

  // Gives 0 for a function that tests nothing, and otherwise the number from collect_functions().
  // The look-up uses at(), so asking for a function that was not collected throws instead of
  // adding a bogus entry.
  int entry_of(int k, const Membership& mf) const {
    return mf.type() == NOMF ? 0 : index.at(function_of(k, mf));
  }

  // The variable of a function's degree: mu, the input and the function, from 1.
  std::string degree_name(int entry) const {
    // The entry must be at least 1, as 0 has no variable. With 2 functions on the first input,
    // entry 4 has input index 1 and number 2, which gives "mu2_2".
    return "mu" + std::to_string(entry_input[entry - 1] + 1) + "_" +
           std::to_string(entry_number[entry - 1]);
  }

  // The name is used in generated comments only, never as an identifier, which is why it needs no
  // more than comment_text. A missing or empty name falls back to the default text and the input's
  // number, counted from 1.
  std::string input_name(int k) const {
    if (k < static_cast<int>(description.inputs.size()) && !description.inputs[k].name.empty())
      return comment_text(description.inputs[k].name);
    return U_FISInput + std::to_string(k + 1);
  }
  std::string output_name(int o) const {
    if (o < static_cast<int>(description.outputs.size()) && !description.outputs[o].name.empty())
      return comment_text(description.outputs[o].name);
    return U_FISOutput + std::to_string(o + 1);
  }

  // A number as a C constant of the generated type, in its shortest exact form.
  std::string number(double value) const {
    if (std::isnan(value)) return "NAN";
    if (options.single_precision) {
      float const f = static_cast<float>(value);
      // The test for infinity follows the conversion to float, so a finite double too large for a
      // float is also written as HUGE_VALF.
      if (std::isinf(f)) return f > 0 ? "HUGE_VALF" : "-HUGE_VALF";
      char buffer[64];
      std::string best;
      // Nine significant digits are enough to identify any float. Fewer digits do not always make
      // shorter text: 100 is "1e+02" with one digit but "100" with three. The loop therefore keeps
      // the shortest text that reads back exactly, not the first.
      for (int p = 1; p <= 9; ++p) {
        std::snprintf(buffer, sizeof buffer, "%.*g", p, static_cast<double>(f));
        if (std::strtof(buffer, nullptr) == f &&
            (best.empty() || std::strlen(buffer) < best.size()))
          best = buffer;
      }
      // Without a point or an exponent the text would be an integer constant, and an f suffix on
      // it is not valid C. So 100 becomes "100.0f", while "1e+10" needs no point.
      if (best.find_first_of(".e") == std::string::npos) best += ".0";
      return best + "f";
    }
    if (std::isinf(value)) return value > 0 ? "HUGE_VAL" : "-HUGE_VAL";
    std::string text = shortest_text(value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }

  // Text with the generated type and precision put in: {R} the type, {f}
  // the suffix of constants and of the <math.h> functions, {P} the prefix.
  std::string typed(const std::string& text) const {
    // Works in one pass from left to right and does not look again at what it has put in. Each
    // mark is three characters long: two are skipped here and the third by the loop. Other braces,
    // among them those of {EPS}, pass through unchanged. Model names are added outside the text
    // given to this method, so a name that contains "{R}" stays as it is.
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 3, "{R}") == 0) {
        result += real;
        i += 2;
      } else if (text.compare(i, 3, "{f}") == 0) {
        result += suffix;
        i += 2;
      } else if (text.compare(i, 3, "{P}") == 0) {
        result += prefix;
        i += 2;
      } else {
        result += text[i];
      }
    }
    return result;
  }

  // Used for the include guard and the size macros. Only a to z change, independent of the locale;
  // digits and underscores stay, so the result is still an identifier.
  std::string upper_name() const {
    std::string result = options.name;
    for (char& c : result)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
  }

  int states() const { return m; }
  int externals() const { return n - m; }
  int rule_total() const {
    int total = 0;
    for (int o = 0; o < m; ++o) total += system.rule_count(o);
    return total;
  }

  std::string conjunction_words() const {
    return conjunction == Conjunction::Minimum ? "the least of the degrees (AND min)"
                                               : "the product of the degrees (AND prod)";
  }

  // What the header and the source both say at the top.
  std::string preamble(const std::string& file) const {
    std::string text = "/* " + file + ": the TSK model ";
    text += description.name.empty() ? std::string("of ") + options.name
                                     : "\"" + comment_text(description.name) + "\"";
    text += " as stand-alone C99,\n * made by tsk codegen.\n *\n";
    text += " * " + std::to_string(n) + " inputs (" + std::to_string(states()) + " states, then " +
            std::to_string(externals()) + " external), " + std::to_string(m) + " outputs, " +
            std::to_string(rule_total()) + " rules;\n * a rule's degree is " + conjunction_words() +
            ".\n";
    text += " * Inputs:";
    for (int k = 0; k < n; ++k) text += " x[" + std::to_string(k) + "] " + input_name(k) + ";";
    text += "\n * Outputs:";
    for (int o = 0; o < m; ++o) text += " y[" + std::to_string(o) + "] " + output_name(o) + ";";
    text += "\n *\n";
    if (options.single_precision) {
      text +=
          " * Single precision: every value a float, every parameter rounded to the nearest\n"
          " * float. The outputs then differ from the library's double results by rounding:\n"
          " * within the input ranges, by a few millionths of the outputs' size (at most\n"
          " * 6.5e-6 on the benchmark models M1 to M4, as codegen_bench measures it; models\n"
          " * whose degrees nearly cancel or all become tiny lose more, as a float's exp\n"
          " * underflows to 0 sooner than a double's).\n";
    } else {
      text +=
          " * In double precision the results are the library's (Evaluate, linearization)\n"
          " * bit for bit, with the same <math.h> (exp, pow), when compiled with IEEE double\n"
          " * arithmetic as follows:\n"
          " *   - multiplies and adds never fused: -ffp-contract=off with GCC and Clang (GCC\n"
          " *     fuses by default outside -std=c99 and the like when the target has FMA);\n"
          " *   - not with -ffast-math or any option it implies (-ffinite-math-only drops the\n"
          " *     NaN tests, -fassociative-math reorders the sums): they break it;\n"
          " *   - on 32-bit x86, SSE2 arithmetic (-msse2 -mfpmath=sse), not the x87's extended\n"
          " *     precision; and in the default rounding mode.\n";
    }
    text +=
        " * The code uses no heap, no library but <math.h> (link with -lm where needed)\n"
        " * and no global mutable state: calls on many threads at once are safe.\n */\n";
    return text;
  }

  // The prototypes here and the definitions made by evaluate_function() and jacobian_functions()
  // are put together separately, so a change to a parameter list must be made in both places.
  std::string header() const {
    std::string const guard = upper_name() + "_H";
    std::string const file = options.name + ".h";
    std::string text = preamble(file);
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    text += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    text += "#define " + upper_name() + "_INPUTS " + std::to_string(n) + "\n";
    text += "#define " + upper_name() + "_OUTPUTS " + std::to_string(m) + "\n\n";
    text += typed(
        "/* The outputs y at the inputs x (state inputs first). Returns 1, or -1 when an\n"
        " * output is infinite or so large that adding 1 leaves it unchanged (in {R}:\n");
    // These are the points from which a step of 1 is lost. A float has 24 significant bits, so
    // 2^24 + 1 rounds back to 2^24; a double has 53.
    text += options.single_precision ? " * 2^24 and more" : " * 2^53 and more";
    text += typed(
        "); every output is written either way. An output whose\n"
        " * rules all have degree 0 is 0; a NaN input gives NaN outputs. x and y may be\n"
        " * the same array. */\n");
    text += "int " + prefix + "evaluate(const " + real + " x[" + std::to_string(n) + "], " + real +
            " y[" + std::to_string(m) + "]);\n";
    if (options.jacobian) {
      std::string const q = std::to_string(externals()), s = std::to_string(states());
      text += "\n/* The linearization at the state x and external inputs u: A (" + s + " by " + s +
              ")\n * and B (" + s + " by " + q + "), row after row (A[i * " + s +
              " + t] is the derivative of output i\n"
              " * with respect to state t), and, when y0 is not null, the outputs there.\n"
              " * Returns 1, or 0 when an entry or an output is infinite or so large that\n"
              " * adding 1 leaves it unchanged; every entry is written either way. */\n";
      // C has no arrays of length 0, so without external inputs u and B are declared as plain
      // pointers. jacobian_functions() makes the same choice for the definition.
      std::string u = externals() > 0 ? "const " + real + " u[" + q + "]" : "const " + real + "* u";
      std::string b =
          externals() > 0 ? real + " B[" + std::to_string(m * externals()) + "]" : real + "* B";
      text += "int " + prefix + "jacobian(const " + real + " x[" + s + "], " + u + ", " + real +
              " A[" + std::to_string(m * m) + "], " + b + ", " + real + "* y0);\n";
      if (externals() == 0)
        text += "/* (The model has no external inputs: u and B are not used.) */\n";
    }
    text += "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n";
    return text;
  }

  // The helpers the model's types need, each the library's shape.
  std::string shape_helpers() const {
    // A set, because several types share a helper: a model with both PIMF and SMF functions must
    // get s_value only once, as a second definition would not compile. Only what the model uses is
    // written, so the generated file has no unused static functions from here.
    std::set<std::string> needed;
    bool const derivatives = options.jacobian;
    for (int t : used_types) {
      switch (t) {
        case PIMF:
          needed.insert("s");
          needed.insert("z");
          break;
        case SMF:
          needed.insert("s");
          break;
        case ZMF:
          needed.insert("z");
          break;
        case PSIGMF:
        case SIGMF:
        case SIG2MF:
          needed.insert("sig");
          break;
        default:
          break;
      }
    }
    std::string text;
    if (needed.count("s")) {
      // Two parabolas that meet at the midpoint m. With a = 0 and b = 4, x = 1 gives v = 0.25 and
      // the degree 0.125, and x = 3 gives w = 0.25 and 0.875. When a is not below b the shape is a
      // step at m, which avoids dividing by b - a. The grouping of the factors is part of the
      // result bit for bit, so it should not be simplified.
      text +=
          "static {R} {P}s_value({R} x, {R} a, {R} b)\n{\n"
          "  {R} m = (a + b) * 0.5{f};\n"
          "  if (a < b) {\n"
          "    if (x <= a) return 0.0{f};\n"
          "    if (x <= m) {\n      {R} v = (x - a) / (b - a);\n      return 2 * v * v;\n    }\n"
          "    if (x >= b) return 1.0{f};\n"
          "    {\n      {R} w = (b - x) / (b - a);\n      return 1 - 2 * w * w;\n    }\n"
          "  }\n"
          "  return x >= m ? 1.0{f} : 0.0{f};\n}\n\n";
      if (derivatives)
        text +=
            "static {R} {P}s_slope({R} x, {R} a, {R} b)\n{\n"
            "  {R} m;\n"
            "  if (x <= a) return 0.0{f};\n"
            "  if (x >= b) return 0.0{f};\n"
            "  m = (a + b) * 0.5{f};\n"
            "  if (x <= m) return 4 * (x - a) / ((b - a) * (b - a));\n"
            "  return 4 * (b - x) / ((b - a) * (b - a));\n}\n\n";
    }
    if (needed.count("z")) {
      // The falling counterpart of s_value. Dividing by a - b makes v and w negative, but both are
      // squared, so with a = 0 and b = 4 the point x = 1 gives 1 - 2 * 0.0625 = 0.875.
      text +=
          "static {R} {P}z_value({R} x, {R} a, {R} b)\n{\n"
          "  {R} m = (a + b) * 0.5{f};\n"
          "  if (a < b) {\n"
          "    if (x <= a) return 1.0{f};\n"
          "    if (x >= b) return 0.0{f};\n"
          "    if (x <= m) {\n      {R} v = (x - a) / (a - b);\n      return 1 - 2 * v * v;\n    "
          "}\n"
          "    {\n      {R} w = (b - x) / (a - b);\n      return 2 * w * w;\n    }\n"
          "  }\n"
          "  return x <= m ? 1.0{f} : 0.0{f};\n}\n\n";
      if (derivatives)
        text +=
            "static {R} {P}z_slope({R} x, {R} a, {R} b)\n{\n"
            "  {R} m;\n"
            "  if (x <= a) return 0.0{f};\n"
            "  if (x >= b) return 0.0{f};\n"
            "  m = (a + b) * 0.5{f};\n"
            "  if (x <= m) return -4 * (x - a) / ((a - b) * (a - b));\n"
            "  return -4 * (b - x) / ((a - b) * (a - b));\n}\n\n";
    }
    if (needed.count("sig"))
      text +=
          "/* exp((c - x)a); a slope of 0 makes the sigmoid the constant 1/2, also at an\n"
          " * infinite x. */\n"
          "static {R} {P}sig_exp({R} x, {R} a, {R} c)\n{\n"
          "  return a == 0.0{f} ? 1.0{f} : exp{f}((c - x) * a);\n}\n\n"
          "static {R} {P}sigmoid({R} e) { return 1.0{f} / (e + 1.0{f}); }\n\n";

    // C needs a function declared before it is called. So the shared shapes come first, then the
    // degree functions, then the slope functions, which call both. The set of types is ordered, so
    // the same model gives the same text each time.
    for (int t : used_types) text += value_helper(static_cast<TYPE_MF>(t));
    if (derivatives)
      for (int t : used_types) text += slope_helper(static_cast<TYPE_MF>(t));
    return typed(text);
  }

  // The text for one type, with the marks that typed() fills in. NaN is returned before any
  // comparison, because comparisons with NaN are false and would end in an ordinary value such as
  // the final 0 of trapmf. The function names written out here must match lower_name(), from which
  // call() builds the calls.
  static std::string value_helper(TYPE_MF t) {
    switch (t) {
      case BELLMF:
        // The NaN test matters even though this is plain arithmetic: pow(NaN, 0) is 1, so b = 0
        // would hide a NaN input. With a = 2, b = 1 and c = 1, x = 3 gives u = 1 and the degree
        // 0.5.
        return "static {R} {P}bellmf({R} x, {R} a, {R} b, {R} c)\n{\n"
               "  {R} u;\n"
               "  if (isnan(x)) return x;\n"
               "  u = (x - c) / a;\n"
               "  return 1 / (pow{f}(fabs{f}(u), 2 * b) + 1);\n}\n\n";
      case CONSTMF:
        return "static {R} {P}constmf({R} x, {R} k)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return k;\n}\n\n";
      case GAUSSMF:
        // There is no factor of 1/2 in the exponent, so at a distance of s from the centre the
        // degree is exp(-1), about 0.37.
        return "static {R} {P}gaussmf({R} x, {R} c, {R} s)\n{\n"
               "  {R} u;\n"
               "  if (isnan(x)) return x;\n"
               "  u = (x - c) / s;\n"
               "  return exp{f}(-u * u);\n}\n\n";
      case GAUSS2MF:
        // Each side has its own factor, which stays 1 until x passes that side's centre. With c1
        // below c2 the degree is therefore 1 between the two.
        return "static {R} {P}gauss2mf({R} x, {R} c1, {R} s1, {R} c2, {R} s2)\n{\n"
               "  {R} f1 = 1.0{f}, f2 = 1.0{f};\n"
               "  if (isnan(x)) return x;\n"
               "  if (x < c1) {\n    {R} u1 = (x - c1) / s1;\n    f1 = exp{f}(-u1 * u1);\n  }\n"
               "  if (x > c2) {\n    {R} u2 = (x - c2) / s2;\n    f2 = exp{f}(-u2 * u2);\n  }\n"
               "  return f2 * f1;\n}\n\n";
      case PIMF:
        return "static {R} {P}pimf({R} x, {R} a, {R} b, {R} c, {R} d)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return {P}z_value(x, c, d) * {P}s_value(x, a, b);\n}\n\n";
      case PSIGMF:
        return "static {R} {P}psigmf({R} x, {R} a1, {R} c1, {R} a2, {R} c2)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return {P}sigmoid({P}sig_exp(x, a1, c1)) * {P}sigmoid({P}sig_exp(x, a2, c2));\n"
               "}\n\n";
      case SMF:
        return "static {R} {P}smf({R} x, {R} a, {R} b)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return {P}s_value(x, a, b);\n}\n\n";
      case SIGMF:
        return "static {R} {P}sigmf({R} x, {R} a, {R} c)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return {P}sigmoid({P}sig_exp(x, a, c));\n}\n\n";
      case SIG2MF:
        return "static {R} {P}sig2mf({R} x, {R} a1, {R} c1, {R} a2, {R} c2)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return {P}sigmoid({P}sig_exp(x, a1, c1)) - {P}sigmoid({P}sig_exp(x, a2, c2));\n"
               "}\n\n";
      case TRAPMF:
        // The ramps are tested with strict comparisons, so a ramp of zero width is never entered
        // and its division never happens. The corners b and c then belong to the plateau.
        return "static {R} {P}trapmf({R} x, {R} a, {R} b, {R} c, {R} d)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  if (a < x && x < b) return (x - a) / (b - a);\n"
               "  if (c < x && x < d) return (d - x) / (d - c);\n"
               "  if (b <= x && x <= c) return 1.0{f};\n"
               "  return 0.0{f};\n}\n\n";
      case TRAP2MF:
        // The zero regions are tested first, then the four ramps in order, and what is left is a
        // plateau with degree 1. {EPS} is not a mark of typed(); source() replaces it once the
        // helpers are complete.
        return "/* Two trapezoids side by side; the guard e keeps each side's slope finite. */\n"
               "static {R} {P}trap2mf({R} x, {R} a1, {R} b1, {R} c1, {R} d1, {R} a2, {R} b2,\n"
               "    {R} c2, {R} d2)\n{\n"
               "  const {R} e = {EPS};\n"
               "  if (isnan(x)) return x;\n"
               "  if (x <= a1) return 0.0{f};\n"
               "  if (x >= d2) return 0.0{f};\n"
               "  if (d1 <= x && x <= a2) return 0.0{f};\n"
               "  if (a1 < x && x < b1) return (x - a1) / (b1 - a1 + e);\n"
               "  if (c1 < x && x < d1) return (d1 - x) / (d1 - c1 + e);\n"
               "  if (a2 < x && x < b2) return (x - a2) / (b2 - a2 + e);\n"
               "  if (c2 < x && x < d2) return (d2 - x) / (d2 - c2 + e);\n"
               "  return 1.0{f};\n}\n\n";
      case TRIMF:
        // The peak belongs to the rising side: at x = b the quotient is (b - a) / (b - a) = 1.
        return "static {R} {P}trimf({R} x, {R} a, {R} b, {R} c)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  if (a < x && x <= b) return (x - a) / (b - a);\n"
               "  if (b < x && x < c) return (c - x) / (c - b);\n"
               "  return 0.0{f};\n}\n\n";
      case ZMF:
        return "static {R} {P}zmf({R} x, {R} a, {R} b)\n{\n"
               "  if (isnan(x)) return x;\n"
               "  return {P}z_value(x, a, b);\n}\n\n";
      default:
        return "";
    }
  }

  // The degree and its derivative together, as the linearization takes them.
  static std::string slope_helper(TYPE_MF t) {
    // The parameters come from parameter_list(), so the names used in the bodies below must be
    // those of parameter_names(). The two pointers stand last, where jacobian_functions() adds its
    // two arguments.
    std::string const name = lower_name(t);
    std::string head = "static void {P}" + name + "_d({R} x" + parameter_list(t) +
                       ", {R}* value, {R}* slope)\n{\n";
    // An infinite x is settled before the formulas, which would multiply 0 by infinity there: for
    // a Gaussian the degree is 0 while x - c is infinite. The value still comes from the degree
    // function and the slope is set to 0.
    std::string special =
        "  if (isnan(x)) {\n    *value = x;\n    *slope = x;\n    return;\n  }\n"
        "  if (isinf(x)) {\n    *value = {P}" +
        name + "(x" + argument_list(t) + ");\n    *slope = 0.0{f};\n    return;\n  }\n";
    std::string body;
    switch (t) {
      case BELLMF:
        // The derivative of 1 / (|u|^(2b) + 1), written with the degree mu already at hand. With a
        // = 2, b = 1, c = 1 and x = 3, u is 1 and mu is 0.5, so the slope is -2 * 0.25 / 2 =
        // -0.25.
        body =
            "  {\n"
            "    {R} u = (x - c) / a;\n"
            "    {R} mu = {P}bellmf(x, a, b, c);\n"
            "    {R} sgn = u > 0 ? 1.0{f} : (u < 0 ? -1.0{f} : 0.0{f});\n"
            "    *value = mu;\n"
            "    *slope = -2 * b * mu * mu * pow{f}(fabs{f}(u), 2 * b - 1) * sgn / a;\n"
            "  }\n";
        break;
      case CONSTMF:
        body = "  *value = k;\n  *slope = 0.0{f};\n";
        break;
      case GAUSSMF:
        body =
            "  {\n"
            "    {R} mu = {P}gaussmf(x, c, s);\n"
            "    *value = mu;\n"
            "    *slope = -2 * mu * (x - c) / (s * s);\n"
            "  }\n";
        break;
      case GAUSS2MF:
        // g1 and g2 are the derivatives of the two exponents, each 0 on the side where its factor
        // is constant. Multiplying their sum by the whole degree gives the slope of the product.
        body =
            "  {\n"
            "    {R} mu = {P}gauss2mf(x, c1, s1, c2, s2);\n"
            "    {R} g1 = x < c1 ? 2 * (c1 - x) / (s1 * s1) : 0.0{f};\n"
            "    {R} g2 = x > c2 ? 2 * (c2 - x) / (s2 * s2) : 0.0{f};\n"
            "    *value = mu;\n"
            "    *slope = mu * (g1 + g2);\n"
            "  }\n";
        break;
      case PIMF:
        // The product rule on the two halves, each evaluated once and used for both the value and
        // the slope.
        body =
            "  {\n"
            "    {R} z = {P}z_value(x, c, d), s = {P}s_value(x, a, b);\n"
            "    *value = z * s;\n"
            "    *slope = z * {P}s_slope(x, a, b) + {P}z_slope(x, c, d) * s;\n"
            "  }\n";
        break;
      case PSIGMF:
        body =
            "  {\n"
            "    {R} e1 = {P}sig_exp(x, a1, c1), e2 = {P}sig_exp(x, a2, c2);\n"
            "    {R} s1 = {P}sigmoid(e1), s2 = {P}sigmoid(e2);\n"
            "    *value = s1 * s2;\n"
            "    *slope = s2 * (a1 * e1 * s1 * s1) + s1 * (a2 * e2 * s2 * s2);\n"
            "  }\n";
        break;
      case SMF:
        body = "  *value = {P}s_value(x, a, b);\n  *slope = {P}s_slope(x, a, b);\n";
        break;
      case SIGMF:
        body =
            "  {\n"
            "    {R} e = {P}sig_exp(x, a, c);\n"
            "    {R} mu = {P}sigmoid(e);\n"
            "    *value = mu;\n"
            "    *slope = e * (a * mu * mu);\n"
            "  }\n";
        break;
      case SIG2MF:
        body =
            "  {\n"
            "    {R} e1 = {P}sig_exp(x, a1, c1), e2 = {P}sig_exp(x, a2, c2);\n"
            "    {R} s1 = {P}sigmoid(e1), s2 = {P}sigmoid(e2);\n"
            "    *value = s1 - s2;\n"
            "    *slope = a1 * e1 * s1 * s1 - a2 * e2 * s2 * s2;\n"
            "  }\n";
        break;
      case TRAPMF:
        // At a corner the slope is the mean of the slopes on its two sides. With a = 0 and b = 2
        // the ramp has slope 0.5 and the flat side 0, so x = 0 and x = 2 both give 0.25. The
        // corner tests have to come before the final 0.
        body =
            "  *value = {P}trapmf(x, a, b, c, d);\n"
            "  if (a < x && x < b) *slope = 1 / (b - a);\n"
            "  else if (c < x && x < d) *slope = -1 / (d - c);\n"
            "  else if (x == a || x == b) *slope = 0.5{f} / (b - a);\n"
            "  else if (x == c || x == d) *slope = -0.5{f} / (d - c);\n"
            "  else *slope = 0.0{f};\n";
        break;
      case TRAP2MF:
        body =
            "  {\n"
            "    const {R} e = {EPS};\n"
            "    *value = {P}trap2mf(x, a1, b1, c1, d1, a2, b2, c2, d2);\n"
            "    if (a1 < x && x < b1) *slope = 1 / (b1 - a1 + e);\n"
            "    else if (c1 < x && x < d1) *slope = -1 / (d1 - c1 + e);\n"
            "    else if (a2 < x && x < b2) *slope = 1 / (b2 - a2 + e);\n"
            "    else if (c2 < x && x < d2) *slope = -1 / (d2 - c2 + e);\n"
            "    else if (x == a1 || x == b1) *slope = 0.5{f} / (b1 - a1 + e);\n"
            "    else if (x == c1 || x == d1) *slope = -0.5{f} / (d1 - c1 + e);\n"
            "    else if (x == a2 || x == b2) *slope = 0.5{f} / (b2 - a2 + e);\n"
            "    else if (x == c2 || x == d2) *slope = -0.5{f} / (d2 - c2 + e);\n"
            "    else *slope = 0.0{f};\n"
            "  }\n";
        break;
      case TRIMF:
        // At the peak both sides are sloped, so the mean takes both. With a = 0, b = 1 and c = 3
        // the slopes are 1 and -0.5, and x = 1 gives 0.25. For that reason the rising test here
        // leaves b out, although trimf itself includes it.
        body =
            "  *value = {P}trimf(x, a, b, c);\n"
            "  if (a < x && x < b) *slope = 1 / (b - a);\n"
            "  else if (b < x && x < c) *slope = -1 / (c - b);\n"
            "  else if (x == a) *slope = 0.5{f} / (b - a);\n"
            "  else if (x == b) *slope = 0.5{f} * (1 / (b - a) - 1 / (c - b));\n"
            "  else if (x == c) *slope = -0.5{f} / (c - b);\n"
            "  else *slope = 0.0{f};\n";
        break;
      case ZMF:
        body = "  *value = {P}z_value(x, a, b);\n  *slope = {P}z_slope(x, a, b);\n";
        break;
      default:
        return "";
    }
    return head + special + body + "}\n\n";
  }

  static std::string lower_name(TYPE_MF t) {
    std::string name = MF_NAMES[t];
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
  }

  // The order must be that of the membership's parameters, because call() passes them by position,
  // and the number of names must agree with MF_PARAM_NUMBER. A new type needs its entry here as
  // well as in value_helper() and slope_helper().
  static std::vector<std::string> parameter_names(TYPE_MF t) {
    switch (t) {
      case BELLMF:
        return {"a", "b", "c"};
      case CONSTMF:
        return {"k"};
      case GAUSSMF:
        return {"c", "s"};
      case GAUSS2MF:
        return {"c1", "s1", "c2", "s2"};
      case PIMF:
      case TRAPMF:
        return {"a", "b", "c", "d"};
      case PSIGMF:
      case SIG2MF:
        return {"a1", "c1", "a2", "c2"};
      case SMF:
      case ZMF:
        return {"a", "b"};
      case SIGMF:
        return {"a", "c"};
      case TRAP2MF:
        return {"a1", "b1", "c1", "d1", "a2", "b2", "c2", "d2"};
      case TRIMF:
        return {"a", "b", "c"};
      default:
        return {};
    }
  }
  static std::string parameter_list(TYPE_MF t) {
    std::string text;
    for (const std::string& p : parameter_names(t)) text += ", {R} " + p;
    return text;
  }
  static std::string argument_list(TYPE_MF t) {
    std::string text;
    for (const std::string& p : parameter_names(t)) text += ", " + p;
    return text;
  }

  // The call that computes a function's degree (or, with derivatives, fills
  // its value and slope) at input value `at`.
  std::string call(const Membership& mf, const std::string& at) const {
    // A Gaussian of the first input with centre 1 and width 0.5, in code named m, gives
    // "m_gaussmf(x[0], 1.0, 0.5)". The parameters go through number(), which is where single
    // precision rounds them.
    std::string text = prefix + lower_name(mf.type()) + "(" + at;
    for (int i = 0; i < MF_PARAM_NUMBER[mf.type()]; ++i) text += ", " + number(mf.parameters()[i]);
    return text + ")";
  }

  std::string describe(const Membership& mf) const {
    std::string text = lower_name(mf.type()) + "(";
    for (int i = 0; i < MF_PARAM_NUMBER[mf.type()]; ++i) {
      if (i > 0) text += ", ";
      text += shortest_text(mf.parameters()[i]);
    }
    return text + ")";
  }

  std::string source() const {
    std::string text = preamble(options.name + ".c");
    text += "#include <math.h>\n\n#include \"" + options.name + ".h\"\n\n";
    text +=
        "/* Compilers that take the standard pragma never fuse here; GCC, which ignores\n"
        " * it, needs -ffp-contract=off. */\n"
        "#if defined(__clang__)\n#pragma STDC FP_CONTRACT OFF\n#endif\n\n";
    std::string helpers = shape_helpers();
    std::string const eps = number(EPSILON);
    // number() has already given the guard the right type and suffix, so it is put in as finished
    // text. The replacement does not contain the mark, so the search comes to an end.
    for (std::size_t at = helpers.find("{EPS}"); at != std::string::npos;
         at = helpers.find("{EPS}", at))
      helpers.replace(at, 5, eps);
    text += helpers;
    // The product needs no helper, so least is written only for the minimum; an unused static
    // function would draw a compiler warning.
    if (conjunction == Conjunction::Minimum)
      text += typed(
          "/* The lesser of a rule's degree so far and one more function's degree; NaN\n"
          " * propagates, and a tie keeps the degree so far. */\n"
          "static {R} {P}least({R} d, {R} v) { return (v < d || isnan(v)) ? v : d; }\n\n");
    text += evaluate_function();
    if (options.jacobian) text += jacobian_functions();
    return text;
  }

  // access is put in front of each variable, as in "d->mu1_1". The factors follow the order of the
  // inputs, and C groups the product from the left, so changing the order can change the last bits
  // of the result.
  std::string degree_of_rule(const Rule& rule, const std::string& access) const {
    std::vector<std::string> factors;
    for (int k = 0; k < n; ++k) {
      int const entry = entry_of(k, *rule.function(k));
      if (entry > 0) factors.push_back(access + degree_name(entry));
    }
    // A rule that tests no input holds everywhere, with degree 1.
    if (factors.empty()) return number(1.0);
    if (conjunction == Conjunction::Minimum) {
      // The minimum starts from 1.0 and keeps it in the text, since it can matter: a degree above
      // 1, such as a constant function of 2, is cut down to 1. Two factors give least(least(1.0,
      // first), second).
      std::string text = number(1.0);
      for (const std::string& f : factors) text = prefix + "least(" + text + ", " + f + ")";
      return text;
    }
    std::string text;
    for (const std::string& f : factors) text += (text.empty() ? "" : " * ") + f;
    return text;
  }

  std::string rule_comment(const Rule& rule, int r) const {
    std::string text = "    /* Rule " + std::to_string(r + 1) + ":";
    bool any = false;
    for (int k = 0; k < n; ++k) {
      int const entry = entry_of(k, *rule.function(k));
      if (entry == 0) continue;
      text += std::string(any ? " AND " : " IF ") + input_name(k) + " is " + degree_name(entry);
      any = true;
    }
    if (!any) text += " always";
    return text + " */\n";
  }

  // Rules per function of the evaluation: compilers take a long time over
  // one function of thousands of rules, and little over many small ones.
  static constexpr int kRulesPerFunction = 32;

  std::string rules_function_name(int o, int chunk) const {
    return prefix + "output" + std::to_string(o + 1) + "_rules" + std::to_string(chunk + 1);
  }

  // The functions that add the rules of each output, kRulesPerFunction at a
  // time, to its sums, in the model's order.
  std::string rules_functions() const {
    std::string text;
    for (int o = 0; o < m; ++o) {
      int const count = system.rule_count(o);
      const Rule* rules = system.rules_of(o);
      // An output with 70 rules gives three functions, for rules 1 to 32, 33 to 64 and 65 to 70.
      // evaluate_function() walks the same steps to write the calls, so the two loops must stay
      // alike.
      for (int first = 0; first < count; first += kRulesPerFunction) {
        int const last = std::min(count, first + kRulesPerFunction);
        text += "/* " + output_name(o) + ", rules " + std::to_string(first + 1) + " to " +
                std::to_string(last) + ". */\n";
        text += "static void " + rules_function_name(o, first / kRulesPerFunction) +
                "(const struct " + prefix + "degrees* d, " + real + " s[" + std::to_string(n + 1) +
                "], " + real + "* sum)\n{\n";
        // The sums in locals, which no pointer can alias, while the rules add to them.
        text += "  " + real + " w, total = *sum, t[" + std::to_string(n + 1) + "];\n  int p;\n";
        // The locals start from the sums so far, not from 0, and are written back at the end.
        // Starting each part at 0 and adding the parts afterwards would round differently.
        text += "  for (p = 0; p <= " + std::to_string(n) + "; ++p) t[p] = s[p];\n";
        for (int r = first; r < last; ++r) {
          // The comment comes with an indent of four spaces; substr(4) removes it so that this
          // function can use its own indent of two.
          text += "  " + rule_comment(rules[r], r).substr(4);
          text += "  w = " + degree_of_rule(rules[r], "d->") + ";\n";
          text += "  total += w;";
          const double* a = rules[r].coefficients();
          for (int p = 0; p <= n; ++p)
            text += (p % 4 == 3 ? "\n " : "") + std::string(" t[") + std::to_string(p) +
                    "] += " + number(a[p]) + " * w;";
          text += "\n";
        }
        text += "  for (p = 0; p <= " + std::to_string(n) + "; ++p) s[p] = t[p];\n";
        text += "  *sum = total;\n}\n\n";
      }
    }
    return text;
  }

  std::string evaluate_function() const {
    std::string const N = std::to_string(n), M = std::to_string(m);
    std::string text = "/* The degree of each function of the rules at a point. */\nstruct " +
                       prefix + "degrees {\n";
    for (int k = 0; k < n; ++k) {
      if (per_input[k].empty()) continue;
      text += "  /* " + input_name(k) + " */\n ";
      for (std::size_t i = 0; i < per_input[k].size(); ++i)
        text += std::string(i > 0 && i % 8 == 0 ? "\n " : "") + " " + real + " " +
                degree_name(entry_of(k, *per_input[k][i])) + ";";
      text += "\n";
    }
    // A struct without members is not valid C, so a model whose rules test nothing gets a
    // placeholder, which is set to 0 below.
    if (functions == 0) text += "  " + real + " unused; /* no rule tests an input */\n";
    text += "};\n\n";
    text += rules_functions();
    text += "int " + prefix + "evaluate(const " + real + " x[" + N + "], " + real + " y[" + M +
            "])\n{\n";
    text += "  struct " + prefix + "degrees d;\n";
    // The results are gathered in out and copied to y at the end. This is what lets x and y be the
    // same array: x is still read for later outputs after the first one is done.
    text += "  " + real + " out[" + M + "];\n  int flag = 1;\n  int o;\n\n";
    text += "  /* Each function's degree, computed once. */\n";
    for (int k = 0; k < n; ++k) {
      if (per_input[k].empty()) continue;
      text += "  /* " + input_name(k) + " */\n";
      for (const Membership* mf : per_input[k])
        text += "  d." + degree_name(entry_of(k, *mf)) + " = " +
                call(*mf, "x[" + std::to_string(k) + "]") + ";\n";
    }
    if (functions == 0) text += "  d.unused = " + number(0.0) + ";\n";
    text += "\n";
    for (int o = 0; o < m; ++o) {
      int const count = system.rule_count(o);
      std::string const O = std::to_string(o);
      text += "  /* " + output_name(o) + ": " + std::to_string(count) +
              " rules. Each adds its degree w to sum, and w times each coefficient of its\n"
              "   * consequent (constant term first) to s, in the model's order. */\n";
      text += "  {\n";
      text +=
          "    " + real + " s[" + std::to_string(n + 1) + "], sum = " + number(0.0) + ", num;\n";
      text += "    int p;\n";
      text += "    for (p = 0; p <= " + N + "; ++p) s[p] = " + number(0.0) + ";\n";
      for (int first = 0; first < count; first += kRulesPerFunction)
        text += "    " + rules_function_name(o, first / kRulesPerFunction) + "(&d, s, &sum);\n";
      // Adding s[0] to 0.0 is not idle: it turns a sum of -0.0 into 0.0. For an example take x =
      // 2, degrees 0.25 and 0.75, and consequents 1 + 2x and 3. Then s is 2.5 and 0.5, sum is 1,
      // and num is 2.5 + 0.5 * 2 = 3.5.
      text += "    num = " + number(0.0) + ";\n";
      text += "    num += s[0] * " + number(1.0) + ";\n";
      text += "    for (p = 1; p <= " + N + "; ++p) num += s[p] * x[p - 1];\n";
      // Compared with 0 because rules that all have degree 0 would give 0 / 0. A NaN sum is not
      // equal to 0, so it takes the division and the output is NaN.
      text +=
          "    out[" + O + "] = sum != " + number(0.0) + " ? num / sum : " + number(0.0) + ";\n";
      text += "  }\n";
    }
    if (functions == 0) text += "  (void)d;\n";
    // The test |y| + 1 <= |y| holds for infinity and for values where the 1 is rounded away. It is
    // false for NaN, so a NaN output alone leaves the flag at 1. The loop only sets the flag and
    // does not stop the copying, so y is filled in any case.
    text += typed("\n  for (o = 0; o < " + M +
                  "; ++o)\n"
                  "    if (flag == 1 && fabs{f}(out[o]) + 1.0{f} <= fabs{f}(out[o])) flag = -1;\n"
                  "  for (o = 0; o < " +
                  M + "; ++o) y[o] = out[o];\n  return flag;\n}\n");
    return text;
  }

  // The smallest unsigned type that holds the numbers 0 to functions, to keep the tables small.
  // The limits are the ranges C guarantees for these types, not those of one platform.
  std::string index_type() const {
    if (functions + 1 <= 255) return "unsigned char";
    if (functions + 1 <= 65535) return "unsigned short";
    return "unsigned long";
  }

  std::string jacobian_functions() const {
    std::string const N = std::to_string(n), M = std::to_string(m), Q = std::to_string(externals());
    std::string text;
    // Starts at 1 so that the work arrays w and d never have length 0, even when no output has a
    // rule.
    int most = 1;
    for (int o = 0; o < m; ++o) most = std::max(most, system.rule_count(o));
    // Per output: the function entries of each rule and the coefficients by position.
    for (int o = 0; o < m; ++o) {
      int const count = system.rule_count(o);
      const Rule* rules = system.rules_of(o);
      std::string const O = std::to_string(o + 1);
      // An array of length 0 is not valid C, so an output without rules gets no tables. jacobian
      // then writes its zeros directly and does not refer to them.
      if (count == 0) continue;
      text += "/* " + output_name(o) +
              ": the entry of mu and slope of each rule's function per input (0: the\n"
              " * rule does not test it). */\n";
      text += "static const " + index_type() + " " + prefix + "functions_" + O + "[" +
              std::to_string(count) + "][" + N + "] = {\n";
      for (int r = 0; r < count; ++r) {
        text += "  {";
        for (int k = 0; k < n; ++k)
          text += (k ? ", " : "") + std::to_string(entry_of(k, *rules[r].function(k)));
        text += "}" + std::string(r + 1 < count ? "," : "") + " /* rule " + std::to_string(r + 1) +
                " */\n";
      }
      text += "};\n\n";
      text += "/* " + output_name(o) +
              ": the coefficients of the rules by position (constant term first),\n"
              " * all rules' coefficient of a position together. */\n";
      text += "static const " + real + " " + prefix + "coefficients_" + O + "[" +
              std::to_string((n + 1) * count) + "] = {\n";
      // The outer loop runs over the positions, so the coefficient of rule r at position p is at p
      // * count + r. With 3 rules, the second rule's coefficient at position 2 is at 2 * 3 + 1 =
      // 7. The generated derivative function relies on this layout.
      for (int p = 0; p <= n; ++p) {
        text += "  /* position " + std::to_string(p) + " */\n ";
        for (int r = 0; r < count; ++r) {
          text += " " + number(rules[r].coefficients()[p]) + (p == n && r + 1 == count ? "" : ",");
          if (r % 6 == 5 && r + 1 < count) text += "\n ";
        }
        text += "\n";
      }
      text += "};\n\n";
    }
    // The smallest normal number of the generated type. In double, S = 1e-200 has a square that
    // underflows to 0, so v / (S * S) would divide by 0, while v / S / S does not.
    std::string const dbl_min =
        options.single_precision ? number(static_cast<double>(FLT_MIN)) : number(DBL_MIN);
    text += typed(
        "/* v / (S S) for a sum of degrees S that is not 0; where S S falls below the\n"
        " * normal numbers, dividing by S twice keeps the quotient's precision. */\n"
        "static {R} {P}over_square({R} v, {R} S)\n{\n"
        "  {R} square = S * S;\n"
        "  if (square < " +
        dbl_min +
        ") return v / S / S;\n"
        "  return v / square;\n}\n\n");
    // The output is the sum of w times consequent, divided by S. N / S is the part from the
    // consequents' own slope in v, and T the part from the changing degrees. With constants 1 and
    // 3, degrees 0.25 and 0.75, and derivatives -0.5 and 0.5, C is 0.75 + 0.25 = 1, and S = 1
    // gives T = 1. S = 0 returns 0, in line with an output of 0. The double loop makes the cost
    // quadratic in the number of rules.
    text += typed(
        "/* The derivative of an output with respect to input v from its rules' degrees\n"
        " * w, their derivatives d (input after input, rule after rule), their sum S and\n"
        " * their coefficients a (by position). */\n"
        "static {R} {P}derivative(int v, int count, const {R}* w, const {R}* d, {R} S,\n"
        "    const {R}* a, const {R}* point)\n{\n"
        "  const {R}* dv = d + v * count;\n"
        "  {R} N = 0.0{f}, T = 0.0{f};\n"
        "  int c, j, k;\n"
        "  if (S == 0.0{f}) return 0.0{f};\n"
        "  for (j = 0; j < count; ++j) N += a[(v + 1) * count + j] * w[j];\n"
        "  for (c = 0; c <= " +
        N +
        "; ++c) {\n"
        "    const {R}* ac = a + c * count;\n"
        "    {R} C = 0.0{f};\n"
        "    for (j = 0; j < count; ++j)\n"
        "      for (k = 0; k < count; ++k) C += (dv[j] * w[k]) * (ac[j] - ac[k]);\n"
        "    T = {P}over_square(C * (c == 0 ? 1.0{f} : point[c - 1]), S) + T;\n"
        "  }\n"
        "  return N / S + T;\n}\n\n");
    // One output's row of A and of B.
    std::string rule_degree, rule_slopes;
    if (conjunction == Conjunction::Minimum) {
      // The first loop finds the degree and the second the input that sets it. On a tie the first
      // tested input wins. If each tested degree is above 1, or nothing is tested, least stays -1
      // and each slope of the rule is 0, which fits a degree held at 1.
      rule_degree =
          "    {R} degree = 1.0{f}, least_value = 1.0{f};\n"
          "    int least = -1;\n"
          "    for (k = 0; k < " +
          N +
          "; ++k) {\n"
          "      {R} v = mu[f[k]];\n"
          "      degree = (v < degree || isnan(v)) ? v : degree;\n"
          "    }\n"
          "    /* The slope is that of the first tested input whose degree is the least\n"
          "     * (a degree of 1 ties with the 1 the least starts from), or of the first\n"
          "     * NaN; the others give 0. */\n"
          "    for (k = 0; k < " +
          N +
          " && !isnan(least_value); ++k) {\n"
          "      {R} v;\n"
          "      if (f[k] == 0) continue;\n"
          "      v = mu[f[k]];\n"
          "      if (v < least_value || isnan(v)) {\n"
          "        least_value = v;\n"
          "        least = k;\n"
          "      } else if (least < 0 && v == least_value) {\n"
          "        least = k;\n"
          "      }\n"
          "    }\n";
      rule_slopes = "      d[k * count + j] = k == least ? slope[f[k]] : 0.0{f};\n";
    } else {
      rule_degree =
          "    {R} degree = 1.0{f};\n"
          "    for (k = 0; k < " +
          N + "; ++k) degree *= mu[f[k]];\n";
      // The derivative multiplies the slope of input k by the degrees of the other inputs.
      // Dividing the rule's degree by mu would fail where mu is 0. Degrees 0.5 and 0.4 with slopes
      // 2 and 3 give 2 * 0.4 = 0.8 and 3 * 0.5 = 1.5.
      rule_slopes =
          "      {R} dk = 0.0{f};\n"
          "      if (f[k] != 0) {\n"
          "        dk = slope[f[k]];\n"
          "        for (i = 0; i < " +
          N +
          "; ++i)\n"
          "          if (i != k) dk *= mu[f[i]];\n"
          "      }\n"
          "      d[k * count + j] = dk;\n";
    }
    // First fills w, d and S for the output's rules, then takes one derivative per input. d holds
    // input k, rule j at k * count + j, which is how the derivative function reads it. External
    // input l is input M + l of the model. The flag is passed in and handed back, so once it is 0
    // it stays 0 over the remaining outputs. The (void)i is there for the minimum, whose slopes do
    // not use i.
    text += typed(
        "/* Row i of A and of B, for an output of count rules; returns the flag. */\n"
        "static int {P}rows(int count, const " +
        index_type() + " (*functions)[" + N +
        "], const {R}* a, const {R}* mu,\n"
        "    const {R}* slope, const {R}* point, {R}* w, {R}* d, {R}* A_row, {R}* B_row, int "
        "flag)\n"
        "{\n"
        "  {R} S = 0.0{f};\n"
        "  int i, j, k, l, t;\n"
        "  for (j = 0; j < count; ++j) {\n"
        "    const " +
        index_type() + "* f = functions[j];\n" + rule_degree +
        "    w[j] = degree;\n"
        "    S += w[j];\n"
        "    for (k = 0; k < " +
        N + "; ++k) {\n" + rule_slopes +
        "    }\n"
        "  }\n"
        "  for (l = 0; l < " +
        Q +
        "; ++l) {\n"
        "    B_row[l] = {P}derivative(" +
        M +
        " + l, count, w, d, S, a, point);\n"
        "    if (flag == 1 && fabs{f}(B_row[l]) + 1.0{f} <= fabs{f}(B_row[l])) flag = 0;\n"
        "  }\n"
        "  for (t = 0; t < " +
        M +
        "; ++t) {\n"
        "    A_row[t] = {P}derivative(t, count, w, d, S, a, point);\n"
        "    if (flag == 1 && fabs{f}(A_row[t]) + 1.0{f} <= fabs{f}(A_row[t])) flag = 0;\n"
        "  }\n"
        "  (void)i;\n"
        "  return flag;\n}\n\n");

    std::string u = externals() > 0 ? "const " + real + " u[" + Q + "]" : "const " + real + "* u";
    std::string b =
        externals() > 0 ? real + " B[" + std::to_string(m * externals()) + "]" : real + "* B";
    text += "int " + prefix + "jacobian(const " + real + " x[" + M + "], " + u + ", " + real +
            " A[" + std::to_string(m * m) + "], " + b + ", " + real + "* y0)\n{\n";
    // The states and external inputs are joined into one array in the model's input order, so the
    // functions, the derivative and the later call of evaluate can use a single index.
    text += "  " + real + " point[" + N + "];\n";
    text += "  " + real + " mu[" + std::to_string(functions + 1) + "], slope[" +
            std::to_string(functions + 1) + "];\n";
    // One pair of work arrays serves the outputs in turn, so it is sized for the one with the most
    // rules. Both are on the stack and grow with the number of rules.
    text +=
        "  " + real + " w[" + std::to_string(most) + "], d[" + std::to_string(most * n) + "];\n";
    text += "  int flag = 1, t;\n";
    text += "  for (t = 0; t < " + M + "; ++t) point[t] = x[t];\n";
    if (externals() > 0)
      text += "  for (t = 0; t < " + Q + "; ++t) point[" + M + " + t] = u[t];\n";
    else
      text += "  (void)u;\n";
    text +=
        "  /* The degree and slope of each function; entry 0 stands for an input a rule\n"
        "   * does not test. */\n";
    // Degree 1 and slope 0 are neutral: an untested input leaves a product or a minimum as it was
    // and adds no derivative. The generated loops can therefore run over each input without a
    // special case for the degree.
    text += "  mu[0] = " + number(1.0) + ";\n  slope[0] = " + number(0.0) + ";\n";
    for (int k = 0; k < n; ++k) {
      if (per_input[k].empty()) continue;
      text += "  /* " + input_name(k) + " */\n";
      for (const Membership* mf : per_input[k]) {
        int const entry = entry_of(k, *mf);
        // The call of the degree function is turned into that of its slope function: the name gets
        // "_d", and two pointers go in before the closing parenthesis. "m_smf(point[0], 1.0, 2.0)"
        // becomes "m_smf_d(point[0], 1.0, 2.0, &mu[3], &slope[3])" for entry 3.
        std::string c = call(*mf, "point[" + std::to_string(k) + "]");
        std::string const head = prefix + lower_name(mf->type());
        c.replace(0, head.size(), head + "_d");
        c.insert(c.size() - 1,
                 ", &mu[" + std::to_string(entry) + "], &slope[" + std::to_string(entry) + "]");
        text += "  " + c + "; /* " + degree_name(entry) + " */\n";
      }
    }
    for (int o = 0; o < m; ++o) {
      std::string const O = std::to_string(o + 1);
      // A and B are stored row after row, so output o starts at o * m in A and at o times the
      // number of external inputs in B. Without external inputs B is passed on as it is, and the
      // loop over it in rows runs zero times.
      std::string const row_a = "A + " + std::to_string(o * m);
      std::string const row_b = externals() > 0 ? "B + " + std::to_string(o * externals()) : "B";
      if (system.rule_count(o) == 0) {
        // No rule: the output is 0 about every point.
        text += "  /* " + output_name(o) + ": no rules */\n";
        for (int t = 0; t < m; ++t)
          text += "  A[" + std::to_string(o * m + t) + "] = " + number(0.0) + ";\n";
        for (int l = 0; l < externals(); ++l)
          text += "  B[" + std::to_string(o * externals() + l) + "] = " + number(0.0) + ";\n";
        continue;
      }
      text += "  /* " + output_name(o) + " */\n";
      text += "  flag = " + prefix + "rows(" + std::to_string(system.rule_count(o)) + ", " +
              prefix + "functions_" + O + ", " + prefix + "coefficients_" + O +
              ", mu, slope, point, w, d, " + row_a + ", " + row_b + ", flag);\n";
    }
    // The outputs come from evaluate itself, so they are the same as those of a direct call. Its
    // -1 becomes this function's 0, and y0 is written even then. A null y0 skips the call.
    text += "  if (y0 != 0 && " + prefix + "evaluate(point, y0) != 1) flag = 0;\n";
    text += "  return flag;\n}\n";
    return text;
  }

  const System& system;
  const Description& description;
  Conjunction conjunction;
  const CodegenOptions& options;
  std::string prefix, real, suffix;
  int n, m;
  // The tables filled by collect_functions(): per_input keeps one sample of each distinct
  // function, index maps a function to its entry, and used_types decides which helpers are
  // written. They are empty until then, so the methods that write code must come after it.
  std::vector<std::vector<const Membership*>> per_input;
  std::map<Function, int> index;
  std::vector<int> entry_input, entry_number;
  std::set<int> used_types;
  int functions = 0;
};

}  // namespace

bool is_code_name(const std::string& name) {
  // Decides whether the name can start the generated identifiers, which are the name followed by
  // an underscore and a suffix. Letters are compared directly, so the answer does not depend on
  // the locale.
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char const c = name[i];
    bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  // C reserves names that begin with two underscores, or with an underscore and a capital. "_pump"
  // passes, while "_Pump" and "__pump" do not.
  if (name[0] == '_' && name.size() > 1 && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z')))
    return false;
  for (const char* keyword : kKeywords)
    if (name == keyword) return false;
  return true;
}

GeneratedCode generate_system_code(const System& system, const Description& description,
                                   Conjunction conjunction, const CodegenOptions& options) {
  // The generator lives only for this expression, so the references it holds need to last no
  // longer than the call. The name must be set already: an empty one is refused with a usage
  // error.
  return Generator(system, description, conjunction, options).generate();
}

GeneratedCode write_system_code(const System& system, const Description& description,
                                Conjunction conjunction, const std::string& source_path,
                                const CodegenOptions& options) {
  std::string const extension = ".c";
  // The size test comes first, so the subtraction in compare cannot wrap round, and a path of just
  // ".c" is refused because it leaves no stem. The match is exact, so ".C" is refused too.
  if (source_path.size() <= extension.size() ||
      source_path.compare(source_path.size() - extension.size(), extension.size(), extension) != 0)
    throw Error(ErrorKind::Usage, "the generated source's name must end in .c: " + source_path);
  std::string const stem = source_path.substr(0, source_path.size() - extension.size());
  // A copy, since the caller's options are const and an empty name is filled in here.
  CodegenOptions named = options;
  if (named.name.empty()) {
    // Both kinds of slash separate directories. "out/pump.c" has the stem "out/pump", so the name
    // is "pump" and the header goes to "out/pump.h". The name is checked here as well as in the
    // generator, so that the message can tell the user it came from the file name.
    std::size_t const slash = stem.find_last_of("/\\");
    named.name = slash == std::string::npos ? stem : stem.substr(slash + 1);
    if (!is_code_name(named.name))
      throw Error(ErrorKind::Usage, "the file name's stem \"" + named.name +
                                        "\" is not a C identifier, which the generated names "
                                        "start with: give the code a name of its own");
  }
  // The text of both files is complete before the first is opened, so a model or name that is
  // refused leaves nothing written.
  GeneratedCode code = generate_system_code(system, description, conjunction, named);
  auto write = [](const std::string& path, const std::string& text) {
    FileWrite const written = write_whole_file(path.c_str(), text, FileMode::Binary);
    if (!written.written)
      throw Error(ErrorKind::File, "cannot write " + path + ": " + std::strerror(written.error),
                  written.error);
  };
  // The header goes first. If writing the source then fails, the error is thrown and the new
  // header remains on disk.
  write(stem + ".h", code.header);
  write(source_path, code.source);
  return code;
}

}  // namespace tskfuzzy
