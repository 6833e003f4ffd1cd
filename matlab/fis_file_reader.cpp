// The FIS file reader (readfis): reads a FIS file, in the text format the fuzzy toolboxes write,
// into a FIS structure.
//
// The reader is liberal in what the toolboxes are liberal in: blank lines,
// comment lines starting with % or #, blanks around '=' and between tokens,
// LF or CR LF line ends, keys and section names in any letter case, sections
// in any order, unknown keys ignored (Version is kept only for the toolkit's
// layout). Everything else that does not fit the format refuses the file with
// what is wrong, "FILE:LINE: WHAT" (or "FILE: WHAT" for the file as a whole).
// Counts must agree with what the file holds, so no count makes the reader
// allocate more than the file's size suggests. Rule indices are numbers, kept
// as written: a hedge (1.3) or a NOT (-2) of the toolboxes is for the
// normalising import to name, and whether an index names an existing
// membership function is for the reader of the structure to check.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../algorithms/ascii.h"
#include "../algorithms/whole_file.h"
#include "fis_fields.h"
#include "fis_files.h"
#include "mex.h"
#include "mx_array.h"

namespace fisfile {
namespace {

struct Malformed {
  int line;  // 0: the file as a whole
  std::string what;
};

[[noreturn]] void malformed(int line, std::string what) { throw Malformed{line, std::move(what)}; }

// A token of the file as quoted in a report, cut when long.
std::string quoted(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() > kShown) return "'" + std::string(text.substr(0, kShown)) + "...'";
  return "'" + std::string(text) + "'";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

bool starts_with_word(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && same_ascii_text(s.substr(0, prefix.size()), prefix);
}

// Tokens separated by blanks (and, when commas is set, by commas).
std::vector<std::string_view> tokens(std::string_view s, bool commas) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (is_blank(s[i]) || (commas && s[i] == ','))) ++i;
    const size_t start = i;
    while (i < s.size() && !is_blank(s[i]) && !(commas && s[i] == ',')) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A whole number in int range: optional sign and decimal digits only.
bool parse_int(std::string_view s, int* out) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return false;
  long long value = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value < INT_MIN || value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

// A real as strtod reads it, the whole token, not overflowing.
bool parse_real(std::string_view s, double* out) {
  if (s.empty()) return false;
  const std::string text(s);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return false;
  if (errno == ERANGE && std::isinf(value)) return false;
  *out = value;
  return true;
}

// Appends the reals of s to values; their number.
size_t parse_reals(std::string_view s, int line, const std::string& what,
                   std::vector<double>* values) {
  const size_t before = values->size();
  for (std::string_view token : tokens(s, true)) {
    double value;
    if (!parse_real(token, &value))
      malformed(line, what + ": " + quoted(token) + " is not a number");
    values->push_back(value);
  }
  return values->size() - before;
}

// "[...]" with its contents.
bool bracketed(std::string_view s, std::string_view* inside) {
  s = trim(s);
  if (s.size() < 2 || s.front() != '[' || s.back() != ']') return false;
  *inside = s.substr(1, s.size() - 2);
  return true;
}

// Text written as 'text' or bare.
std::string text_value(std::string_view value, int line, std::string_view key) {
  if (!value.empty() && value.front() == '\'') {
    if (value.size() < 2 || value.back() != '\'')
      malformed(line, std::string(key) + ": the text " + quoted(value) + " has no closing quote");
    value = value.substr(1, value.size() - 2);
  }
  // writefis cannot write a quote inside a text, so no text read may hold one.
  if (value.find('\'') != std::string_view::npos)
    malformed(line, std::string(key) + ": the text " + quoted(value) + " holds a quote");
  return std::string(value);
}

struct Text {
  std::string value;
  int line = 0;  // 0: not given
};

struct Count {
  int value = 0;
  int line = 0;
};

// Values kept in one of the model's flat lists (params, rule indices): a list
// of its own for each function and rule would cost more than the values.
struct Run {
  size_t first = 0;
  size_t count = 0;
};

struct Mf {
  std::string name, type;
  Run params;  // in Model::params
  int line = 0;
};

struct Variable {
  int line = 0;
  Text name;
  double range[2] = {0.0, 0.0};
  int range_line = 0;
  Count num_mfs;
  std::map<int, Mf> mfs;  // by MF number
};

struct Rule {
  int line = 0;
  Run antecedent, consequent;  // in Model::indices
  double weight = 0.0, connection = 0.0;
};

struct Real {
  double value = 0.0;
  int line = 0;  // 0: not given
};

struct Model {
  int system_line = 0;
  Real version;
  Text name, type, and_method, or_method, imp_method, agg_method, defuzz_method;
  Count num_inputs, num_outputs, num_rules;
  std::map<int, Variable> inputs, outputs;  // by section number
  int rules_line = 0;
  std::vector<Rule> rules;
  std::vector<double> params;   // of every MF
  std::vector<double> indices;  // of every rule
};

void set_text(Text* slot, std::string_view key, std::string_view value, int line) {
  if (slot->line)
    malformed(line, std::string(key) + " is given twice (first on line " +
                        std::to_string(slot->line) + ")");
  slot->value = text_value(value, line, key);
  slot->line = line;
}

void set_count(Count* slot, std::string_view key, std::string_view value, int line) {
  if (slot->line)
    malformed(line, std::string(key) + " is given twice (first on line " +
                        std::to_string(slot->line) + ")");
  if (!parse_int(value, &slot->value) || slot->value < 0)
    malformed(line, std::string(key) + " must be a whole number from 0 to " +
                        std::to_string(INT_MAX) + ", not " + quoted(value));
  slot->line = line;
}

void system_entry(Model& m, std::string_view key, std::string_view value, int line) {
  struct TextKey {
    const char* key;
    Text Model::*slot;
  };
  static const TextKey texts[] = {
      {"Name", &Model::name},
      {"Type", &Model::type},
      {"AndMethod", &Model::and_method},
      {"OrMethod", &Model::or_method},
      {"ImpMethod", &Model::imp_method},
      {"AggMethod", &Model::agg_method},
      {"DefuzzMethod", &Model::defuzz_method},
  };
  struct CountKey {
    const char* key;
    Count Model::*slot;
  };
  static const CountKey counts[] = {
      {"NumInputs", &Model::num_inputs},
      {"NumOutputs", &Model::num_outputs},
      {"NumRules", &Model::num_rules},
  };
  for (const TextKey& k : texts)
    if (same_ascii_text(key, k.key)) return set_text(&(m.*k.slot), k.key, value, line);
  for (const CountKey& k : counts)
    if (same_ascii_text(key, k.key)) return set_count(&(m.*k.slot), k.key, value, line);
  // Kept for the toolkit's layout only: the first one that is a number.
  if (same_ascii_text(key, "Version") && !m.version.line &&
      parse_real(trim(value), &m.version.value))
    m.version.line = line;
}

// MFk='name':'type',[params]
Mf parse_mf(std::string_view key, std::string_view value, int line, std::vector<double>* params) {
  const std::string form =
      std::string(key) + " must read 'name':'type',[params], not " + quoted(value);
  Mf mf;
  mf.line = line;
  std::string_view rest = value;
  auto take_quoted = [&](std::string* out) {
    rest = trim(rest);
    if (rest.empty() || rest.front() != '\'') malformed(line, form);
    const size_t close = rest.find('\'', 1);
    if (close == std::string_view::npos) malformed(line, form);
    *out = std::string(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
  };
  auto take_char = [&](char c) {
    rest = trim(rest);
    if (rest.empty() || rest.front() != c) malformed(line, form);
    rest.remove_prefix(1);
  };
  take_quoted(&mf.name);
  take_char(':');
  take_quoted(&mf.type);
  take_char(',');
  std::string_view inside;
  if (!bracketed(rest, &inside)) malformed(line, form);
  mf.params.first = params->size();
  mf.params.count = parse_reals(inside, line, std::string(key) + " params", params);
  return mf;
}

void variable_entry(Variable& v, std::string_view key, std::string_view value, int line,
                    std::vector<double>* params) {
  if (same_ascii_text(key, "Name")) return set_text(&v.name, "Name", value, line);
  if (same_ascii_text(key, "NumMFs")) return set_count(&v.num_mfs, "NumMFs", value, line);
  if (same_ascii_text(key, "Range")) {
    if (v.range_line)
      malformed(line, "Range is given twice (first on line " + std::to_string(v.range_line) + ")");
    std::string_view inside;
    std::vector<double> range;
    if (bracketed(value, &inside)) parse_reals(inside, line, "Range", &range);
    if (range.size() != 2) malformed(line, "Range must read [min max], not " + quoted(value));
    v.range[0] = range[0];
    v.range[1] = range[1];
    v.range_line = line;
    return;
  }
  if (starts_with_word(key, "MF") && key.size() > 2) {
    int k = 0;
    if (!parse_int(key.substr(2), &k) || k < 1)
      malformed(line, quoted(key) + " is not a membership function number");
    const auto found = v.mfs.find(k);
    if (found != v.mfs.end())
      malformed(line, "MF" + std::to_string(k) + " is given twice (first on line " +
                          std::to_string(found->second.line) + ")");
    v.mfs.emplace(k, parse_mf(key, value, line, params));
  }
}

// antecedents, consequents (weight) : connection
Rule parse_rule(std::string_view text, int line, std::vector<double>* indices) {
  const std::string form =
      "a rule must read 'antecedents, consequents (weight) : connection', not " + quoted(text);
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) malformed(line, form);
  const std::string_view rest = text.substr(comma + 1);
  const size_t open = rest.find('(');
  const size_t close = open == std::string_view::npos ? open : rest.find(')', open);
  const size_t colon = close == std::string_view::npos ? close : rest.find(':', close);
  if (colon == std::string_view::npos || !trim(rest.substr(close + 1, colon - close - 1)).empty())
    malformed(line, form);

  Rule rule;
  rule.line = line;
  auto read_indices = [&](std::string_view list, Run* run) {
    run->first = indices->size();
    for (std::string_view token : tokens(list, false)) {
      double index;
      if (!parse_real(token, &index))
        malformed(line, "the rule index " + quoted(token) + " is not a number");
      indices->push_back(index);
    }
    run->count = indices->size() - run->first;
  };
  read_indices(text.substr(0, comma), &rule.antecedent);
  read_indices(rest.substr(0, open), &rule.consequent);
  const std::string_view weight = trim(rest.substr(open + 1, close - open - 1));
  const std::string_view connection = trim(rest.substr(colon + 1));
  if (!parse_real(weight, &rule.weight))
    malformed(line, "the rule weight " + quoted(weight) + " is not a number");
  if (!parse_real(connection, &rule.connection))
    malformed(line, "the rule connection " + quoted(connection) + " is not a number");
  return rule;
}

// Room for the rules and indices the counts announce, as many as the rest of
// the file (rest bytes) can hold: a rule line has at least 8 bytes
// ("1,(1):1" and its line end), an index at least 2.
void reserve_rules(Model& m, size_t rest) {
  if (!m.num_rules.line) return;
  const size_t rules = std::min(static_cast<size_t>(m.num_rules.value), rest / 8);
  const size_t per_rule = static_cast<size_t>(m.num_inputs.value) + m.num_outputs.value;
  m.rules.reserve(rules);
  if (rules > 0) m.indices.reserve(std::min(per_rule, rest / 2 / rules) * rules);
}

// Reads every line into the model; checks each line on its own.
Model parse(std::string_view file) {
  Model m;
  enum { kNone, kSystem, kVariable, kRules } section = kNone;
  Variable* variable = nullptr;
  int line = 0;
  size_t at = 0;
  while (at < file.size()) {
    size_t end = file.find('\n', at);
    if (end == std::string_view::npos) end = file.size();
    std::string_view text = file.substr(at, end - at);
    at = end + 1;
    ++line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    for (char c : text)
      if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
        malformed(line, "the line holds a control character");
    text = trim(text);
    if (text.empty() || text.front() == '%' || text.front() == '#') continue;

    if (text.front() == '[') {
      if (text.back() != ']')
        malformed(line, "a section header must read [Name], not " + quoted(text));
      const std::string_view name = trim(text.substr(1, text.size() - 2));
      auto twice = [&](int first) {
        malformed(line, "the section [" + std::string(name) + "] appears twice (first on line " +
                            std::to_string(first) + ")");
      };
      int k = 0;
      if (same_ascii_text(name, "System")) {
        if (m.system_line) twice(m.system_line);
        m.system_line = line;
        section = kSystem;
      } else if (same_ascii_text(name, "Rules")) {
        if (m.rules_line) twice(m.rules_line);
        m.rules_line = line;
        reserve_rules(m, file.size() - std::min(at, file.size()));
        section = kRules;
      } else if ((starts_with_word(name, "Input") && parse_int(name.substr(5), &k) && k > 0) ||
                 (starts_with_word(name, "Output") && parse_int(name.substr(6), &k) && k > 0)) {
        auto& list = starts_with_word(name, "Input") ? m.inputs : m.outputs;
        const auto found = list.find(k);
        if (found != list.end()) twice(found->second.line);
        variable = &list[k];
        variable->line = line;
        section = kVariable;
      } else {
        malformed(line, "unknown section " + quoted(text));
      }
      continue;
    }

    if (section == kNone) malformed(line, "text before the first section: " + quoted(text));
    if (section == kRules) {
      m.rules.push_back(parse_rule(text, line, &m.indices));
      continue;
    }
    const size_t equals = text.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? "" : trim(text.substr(0, equals));
    if (key.empty()) malformed(line, "expected Key=Value, not " + quoted(text));
    const std::string_view value = trim(text.substr(equals + 1));
    if (section == kSystem)
      system_entry(m, key, value, line);
    else
      variable_entry(*variable, key, value, line, &m.params);
  }
  return m;
}

void require(const Text& t, int line, const char* section, const char* key) {
  if (!t.line) malformed(line, std::string(section) + " has no " + key);
}
void require(const Count& c, int line, const char* section, const char* key) {
  if (!c.line) malformed(line, std::string(section) + " has no " + key);
}

void check_variables(const std::map<int, Variable>& list, const Count& count, const char* kind,
                     const char* count_key) {
  const auto beyond = list.upper_bound(count.value);
  if (beyond != list.end())
    malformed(beyond->second.line, "the section [" + std::string(kind) +
                                       std::to_string(beyond->first) + "] is beyond " + count_key +
                                       "=" + std::to_string(count.value));
  for (int k = 1; k <= count.value; ++k) {
    const std::string section = "[" + std::string(kind) + std::to_string(k) + "]";
    const auto found = list.find(k);
    if (found == list.end())
      malformed(count.line, std::string(count_key) + "=" + std::to_string(count.value) +
                                " but there is no section " + section);
    const Variable& v = found->second;
    require(v.name, v.line, section.c_str(), "Name");
    if (!v.range_line) malformed(v.line, section + " has no Range");
    require(v.num_mfs, v.line, section.c_str(), "NumMFs");
    const auto extra = v.mfs.upper_bound(v.num_mfs.value);
    if (extra != v.mfs.end())
      malformed(extra->second.line, "MF" + std::to_string(extra->first) +
                                        " is beyond NumMFs=" + std::to_string(v.num_mfs.value));
    for (int i = 1; i <= v.num_mfs.value; ++i)
      if (!v.mfs.count(i))
        malformed(v.num_mfs.line, "NumMFs=" + std::to_string(v.num_mfs.value) +
                                      " but there is no MF" + std::to_string(i));
  }
}

// Checks that the parts of the file agree with each other.
void check(const Model& m) {
  if (!m.system_line) malformed(0, "there is no section [System]");
  const int s = m.system_line;
  require(m.name, s, "[System]", "Name");
  require(m.type, s, "[System]", "Type");
  require(m.num_inputs, s, "[System]", "NumInputs");
  require(m.num_outputs, s, "[System]", "NumOutputs");
  require(m.num_rules, s, "[System]", "NumRules");
  require(m.and_method, s, "[System]", "AndMethod");
  require(m.or_method, s, "[System]", "OrMethod");
  require(m.imp_method, s, "[System]", "ImpMethod");
  require(m.agg_method, s, "[System]", "AggMethod");
  require(m.defuzz_method, s, "[System]", "DefuzzMethod");
  check_variables(m.inputs, m.num_inputs, "Input", "NumInputs");
  check_variables(m.outputs, m.num_outputs, "Output", "NumOutputs");

  const Count& n = m.num_rules;
  if (n.value > 0 && !m.rules_line)
    malformed(n.line, "NumRules=" + std::to_string(n.value) + " but there is no section [Rules]");
  if (m.rules.size() != static_cast<size_t>(n.value))
    malformed(n.line, "NumRules=" + std::to_string(n.value) + " but [Rules] lists " +
                          std::to_string(m.rules.size()));
  for (const Rule& r : m.rules) {
    if (r.antecedent.count != static_cast<size_t>(m.num_inputs.value))
      malformed(r.line,
                "the rule has " + std::to_string(r.antecedent.count) +
                    " antecedent indices but NumInputs=" + std::to_string(m.num_inputs.value));
    if (r.consequent.count != static_cast<size_t>(m.num_outputs.value))
      malformed(r.line,
                "the rule has " + std::to_string(r.consequent.count) +
                    " consequent indices but NumOutputs=" + std::to_string(m.num_outputs.value));
  }
}

// A device such as /dev/zero never ends: it would be read up to the size
// limit before it is refused. A FIFO is read, as a file.
bool is_device(std::FILE* file) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) return false;
#ifdef S_ISBLK
  if (S_ISBLK(info.st_mode)) return true;
#endif
  return S_ISCHR(info.st_mode);
}

std::string read_file(const std::string& name) {
  UniqueFile file(std::fopen(name.c_str(), "rb"));
  if (!file) malformed(0, "cannot open the file");
  if (is_device(file.get())) malformed(0, "a device, not a file");
  std::string bytes;
  // Read into room for the whole file, when its size is known.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long size = std::ftell(file.get());
    if (size > 0 && static_cast<unsigned long>(size) <= kMaxFisFileBytes)
      bytes.reserve(static_cast<size_t>(size));
  }
  std::rewind(file.get());
  std::vector<char> chunk(size_t{1} << 16);  // on the heap: the caller's stack may be small
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
    if (bytes.size() + got > kMaxFisFileBytes) malformed(0, "the file is larger than 256 MiB");
    bytes.append(chunk.data(), got);
  }
  if (std::ferror(file.get())) malformed(0, "cannot read the file");
  return bytes;
}

// --- Building the structure ---

using Array = MxArrayPtr;

mxArray* made(mxArray* array) {
  if (!array) throw std::bad_alloc();
  return array;
}

template <size_t N>
Array structs(size_t n, const char* const (&fields)[N]) {
  Array s = create_struct_array(1, n, fields);
  if (!s) throw std::bad_alloc();
  return s;
}

void put(mxArray* s, mwIndex i, const char* field, mxArray* value) {
  mxSetField(s, i, field, value);
}

mxArray* text(const std::string& s) { return made(mxCreateString(s.c_str())); }

template <typename T>
mxArray* row(const T* values, size_t count) {
  mxArray* a = made(mxCreateDoubleMatrix(1, count, mxREAL));
  double* pr = mxGetPr(a);
  for (size_t i = 0; i < count; ++i) pr[i] = static_cast<double>(values[i]);
  return a;
}

template <typename T>
mxArray* row(const std::vector<T>& values, Run run) {
  return row(values.data() + run.first, run.count);
}

// The builders use the model up as they go: what is in the structure is
// released from the model, so that the two are not held whole at once.
mxArray* variables(std::map<int, Variable>& list, const std::vector<double>& params) {
  Array out = structs(list.size(), kVariableFields);
  mwIndex i = 0;
  for (auto& entry : list) {
    Variable& v = entry.second;
    put(out.get(), i, "name", text(v.name.value));
    put(out.get(), i, "range", row(v.range, 2));
    Array mfs = structs(v.mfs.size(), kMfFields);
    mwIndex k = 0;
    for (auto mf = v.mfs.begin(); mf != v.mfs.end(); mf = v.mfs.erase(mf)) {
      put(mfs.get(), k, "name", text(mf->second.name));
      put(mfs.get(), k, "type", text(mf->second.type));
      put(mfs.get(), k, "params", row(params, mf->second.params));
      ++k;
    }
    put(out.get(), i, "mf", mfs.release());
    ++i;
  }
  return out.release();
}

Array build(Model& m, FisLayout layout) {
  Array fis = layout == FisLayout::Toolkit ? structs(1, kToolkitFisFields) : structs(1, kFisFields);
  if (layout == FisLayout::Toolkit)
    put(fis.get(), 0, "version",
        made(mxCreateDoubleScalar(m.version.line ? m.version.value : 1.0)));
  put(fis.get(), 0, "name", text(m.name.value));
  put(fis.get(), 0, "type", text(m.type.value));
  put(fis.get(), 0, "andMethod", text(m.and_method.value));
  put(fis.get(), 0, "orMethod", text(m.or_method.value));
  put(fis.get(), 0, "defuzzMethod", text(m.defuzz_method.value));
  put(fis.get(), 0, "impMethod", text(m.imp_method.value));
  put(fis.get(), 0, "aggMethod", text(m.agg_method.value));
  put(fis.get(), 0, "input", variables(m.inputs, m.params));
  put(fis.get(), 0, "output", variables(m.outputs, m.params));
  std::vector<double>().swap(m.params);
  Array rules = structs(m.rules.size(), kRuleFields);
  for (size_t r = 0; r < m.rules.size(); ++r) {
    const Rule& rule = m.rules[r];
    put(rules.get(), r, "antecedent", row(m.indices, rule.antecedent));
    put(rules.get(), r, "consequent", row(m.indices, rule.consequent));
    put(rules.get(), r, "weight", made(mxCreateDoubleScalar(rule.weight)));
    put(rules.get(), r, "connection", made(mxCreateDoubleScalar(rule.connection)));
  }
  put(fis.get(), 0, "rule", rules.release());
  return fis;
}

}  // namespace

namespace {

// The structure of the text read from the file name, or null with *error set.
template <typename Text>
mxArray* read_fis(Text&& text, const std::string& name, FisLayout layout, std::string* error) {
  try {
    Model model = parse(text());
    check(model);
    return build(model, layout).release();
  } catch (const Malformed& m) {
    *error = name + (m.line > 0 ? ":" + std::to_string(m.line) : std::string()) + ": " + m.what;
  } catch (const std::bad_alloc&) {
    *error = name + ": not enough memory to read the file";
  }
  return nullptr;
}

}  // namespace

mxArray* read_fis_file(const std::string& name, FisLayout layout, std::string* error) {
  return read_fis([&] { return read_file(name); }, name, layout, error);
}

mxArray* read_fis_text(std::string_view text, const std::string& name, FisLayout layout,
                       std::string* error) {
  return read_fis(
      [&] {
        if (text.size() > kMaxFisFileBytes) malformed(0, "the file is larger than 256 MiB");
        return text;
      },
      name, layout, error);
}

}  // namespace fisfile
