// The normalising import of FIS structures.
//
// Every change is exact for the toolkits' Sugeno evaluation (evalfis): the
// normalised structure evaluates as the original does. Rule and input numbers
// in the lines are those of the caller's structure.
#include "fis_import.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "../algorithms/ascii.h"
#include "../algorithms/mf_type.h"
#include "../model/constants.h"
#include "fis_fields.h"

namespace {

// A real double row (or empty array), full or sparse, as FIS2System reads
// params and indices.
bool is_row(const mxArray* value) {
  return value != nullptr && mxIsDouble(value) && !mxIsComplex(value) &&
         has_numeric_elements(value) && mxGetM(value) <= 1;
}

size_t length(const mxArray* list) {
  return list != nullptr && mxIsStruct(list) ? column_count(list) : 0;
}

MxArrayPtr row_of(const std::vector<double>& values) {
  MxArrayPtr row(mxCreateDoubleMatrix(1, values.size(), mxREAL));
  for (size_t k = 0; k < values.size(); ++k) mxGetPr(row.get())[k] = values[k];
  return row;
}

// The values of a row that is_row accepts (a sparse one holds only its nonzeros).
std::vector<double> values_of(const mxArray* row) {
  std::vector<double> values;
  read_reals(row, values);
  return values;
}

// The value with 15 significant digits, or 17 when 15 do not read back the same.
std::string number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  if (std::strtod(buffer, nullptr) != value) std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::string numbers(const std::vector<double>& values) {
  std::string text = "[";
  for (size_t k = 0; k < values.size(); ++k) text += (k > 0 ? " " : "") + number(values[k]);
  return text + "]";
}

// "input 2", "inputs 1 and 3", "rules 1, 4, 5 and 9 more".
std::string listed(const char* what, const std::vector<int>& items) {
  constexpr size_t kShown = 6;
  std::string text = what;
  if (items.size() != 1) text += "s";
  for (size_t k = 0; k < items.size() && k < kShown; ++k) {
    bool last = k + 1 == items.size();
    text += (k == 0 ? " " : last ? " and " : ", ") + std::to_string(items[k]);
  }
  if (items.size() > kShown) text += " and " + std::to_string(items.size() - kShown) + " more";
  return text;
}

bool is_whole(double value) { return std::floor(value) == value && std::isfinite(value); }

// An MF added to an input: a nomf for the rules that do not test it, or a
// constmf holding a rule's weight.
struct AddedMf {
  const char* name;
  const char* type;
  std::vector<double> params;
};

// Normalises the structure it is given in place. Until every check has passed,
// each value replaced is kept, so that a refused structure can be handed back
// as it was; after that, what is replaced is destroyed at once.
class Importer {
 public:
  Importer(MxArrayPtr& fis, AndMethods accepted) : fis_(fis), accepted_(accepted) {}
  Importer(const Importer&) = delete;
  Importer& operator=(const Importer&) = delete;
  ~Importer() {
    for (Replaced& r : replaced_) mxDestroyArray(r.old);
  }

  FisImport run() {
    FisImport result;
    if (fis_ == nullptr || !mxIsStruct(fis_.get()) || mxGetNumberOfElements(fis_.get()) != 1) {
      result.fis = std::move(fis_);
      return result;
    }
    if (lists() && methods() && memberships() && rules()) {
      for (Replaced& r : replaced_) mxDestroyArray(r.old);
      replaced_.clear();
      checked_ = true;
      add_mfs();
      split_rules();
      result.fis = std::move(fis_);
      result.warnings = std::move(warnings_);
      result.conjunction = conjunction_;
    } else {
      restore();
      result.refusal = refusal_;
    }
    return result;
  }

 private:
  // A value replaced before the checks were done, and where it was.
  struct Replaced {
    mxArray* structure;
    size_t index;
    int number;
    mxArray* old;
  };

  // Replaces field name of element index with value; a structure without that
  // field or element keeps what it has, and value is destroyed.
  void replace_field(mxArray* structure, size_t index, const char* name, MxArrayPtr value) {
    int number = mxGetFieldNumber(structure, name);
    if (number < 0 || index >= mxGetNumberOfElements(structure)) return;
    mxArray* old = mxGetFieldByNumber(structure, index, number);
    if (!checked_) replaced_.push_back({structure, index, number, old});
    mxSetFieldByNumber(structure, index, number, value.release());
    if (checked_ && old != nullptr) mxDestroyArray(old);
  }

  // Puts every replaced value back, the latest first.
  void restore() {
    while (!replaced_.empty()) {
      const Replaced r = replaced_.back();
      replaced_.pop_back();
      mxArray* current = mxGetFieldByNumber(r.structure, r.index, r.number);
      mxSetFieldByNumber(r.structure, r.index, r.number, r.old);
      if (current != nullptr) mxDestroyArray(current);
    }
  }

  // The value of field f of element k, taken out of the structure.
  static mxArray* take(mxArray* structure, size_t k, int f) {
    mxArray* value = mxGetFieldByNumber(structure, k, f);
    mxSetFieldByNumber(structure, k, f, nullptr);
    return value;
  }

  bool refuse(const std::string& line) {
    refusal_ = line;
    return false;
  }

  void warn(const std::string& line) { warnings_.push_back(line); }

  std::string method(const char* name) {
    std::string text;
    if (!array_text(field_of(fis_.get(), 0, name), text)) return std::string();
    return text;
  }

  void set_method(const char* name, const char* value) {
    replace_field(fis_.get(), 0, name, MxArrayPtr(mxCreateString(value)));
  }

  bool methods() {
    const std::string type = method("type");
    if (same_ascii_text(type, "mamdani")) {
      return refuse("type '" + type + "': a Mamdani model cannot be represented");
    }
    const std::string and_method = method("andMethod");
    // The toolkit's firing degree takes algebraic_product as the product itself.
    if (same_ascii_text(and_method, "algebraic_product")) {
      set_method("andMethod", "prod");
      warn("andMethod 'algebraic_product' becomes 'prod', the same product");
    } else if (same_ascii_text(and_method, "min") && accepted_ == AndMethods::ProductOrMinimum) {
      conjunction_ = tskfuzzy::Conjunction::Minimum;
    } else if (!and_method.empty() && !same_ascii_text(and_method, "prod")) {
      return refuse("andMethod '" + and_method + "': AND methods other than prod" +
                    (accepted_ == AndMethods::ProductOrMinimum ? " and min" : "") +
                    " cannot be represented");
    }
    // A Sugeno model's evaluation never applies the implication method.
    const std::string imp_method = method("impMethod");
    if (!imp_method.empty() && !same_ascii_text(imp_method, "prod")) {
      set_method("impMethod", "prod");
      warn("impMethod '" + imp_method +
           "' becomes 'prod': a Sugeno model's evaluation does not use it");
    }
    return true;
  }

  // Variables, their functions and rules are addressed by their place in a
  // row of structures (1-by-n); a matrix of them (2-by-2) has no such order.
  // A value that is no structure array is left for FIS2System to report.
  static bool is_list(const mxArray* value) {
    return value == nullptr || !mxIsStruct(value) || mxIsEmpty(value) || is_one_row(value);
  }

  static std::string size_of(const mxArray* value) {
    std::string text;
    const mwSize* dims = mxGetDimensions(value);
    for (mwSize d = 0; d < mxGetNumberOfDimensions(value); ++d)
      text += (d ? "-by-" : "") + std::to_string(dims[d]);
    return text;
  }

  bool lists() {
    static const char* const kinds[][2] = {
        {"input", "inputs"}, {"output", "outputs"}, {"rule", "rules"}};
    for (const auto& kind : kinds) {
      const mxArray* list = field_of(fis_.get(), 0, kind[0]);
      if (!is_list(list)) {
        return refuse(std::string(kind[0]) + ": a " + size_of(list) + " structure array; the " +
                      kind[1] + " must be a row of them (1-by-n)");
      }
      if (std::string(kind[0]) == "rule") continue;
      for (size_t v = 0; v < length(list); ++v) {
        const mxArray* mfs = field_of(list, v, "mf");
        if (!is_list(mfs)) {
          return refuse(std::string(kind[0]) + " " + std::to_string(v + 1) + ": mf is a " +
                        size_of(mfs) + " structure array; the MFs must be a row of them (1-by-n)");
        }
      }
    }
    return true;
  }

  std::string mf_label(const char* kind, size_t variable, size_t k, const mxArray* mfs) {
    std::string name;
    array_text(field_of(mfs, k, "name"), name);
    return std::string(kind) + " " + std::to_string(variable + 1) + ", MF " +
           std::to_string(k + 1) + " ('" + name + "')";
  }

  // Type names and zero-padded parameter lists of the input MFs.
  bool memberships() {
    mxArray* inputs = field_of(fis_.get(), 0, "input");
    for (size_t v = 0; v < length(inputs); ++v) {
      mxArray* mfs = field_of(inputs, v, "mf");
      for (size_t k = 0; k < length(mfs); ++k) {
        std::string type;
        if (!array_text(field_of(mfs, k, "type"), type)) continue;
        mxArray* params = field_of(mfs, k, "params");
        if (same_ascii_text(type, "gbellmf")) {
          rename(mfs, k, "bellmf",
                 mf_label("input", v, k, mfs) +
                     ": type 'gbellmf' becomes 'bellmf', the same function");
          type = "bellmf";
        } else if (same_ascii_text(type, "dsigmf")) {
          if (!difference_stays_positive(inputs, v, params)) {
            return refuse(mf_label("input", v, k, mfs) + ": dsigmf " + numbers(values_of(params)) +
                          " falls below 0 within the input's range, where the toolkit cuts it "
                          "to 0; it cannot be represented");
          }
          rename(mfs, k, "sig2mf",
                 mf_label("input", v, k, mfs) +
                     ": type 'dsigmf' becomes 'sig2mf', the same function "
                     "over the input's range");
          type = "sig2mf";
        }
        int t = mf_type_of(type);
        if (t < 0 || !is_row(params)) continue;
        std::vector<double> values = values_of(params);
        size_t k0 = static_cast<size_t>(MF_PARAM_NUMBER[t]);
        if (values.size() <= k0) continue;
        bool padded = true;
        for (size_t p = k0; p < values.size(); ++p) padded = padded && values[p] == 0.0;
        if (!padded) continue;
        warn(mf_label("input", v, k, mfs) + ": " + type + " params " + numbers(values) +
             ", padded with zeros, become their first " + std::to_string(k0));
        values.resize(k0);
        replace_field(mfs, k, "params", row_of(values));
      }
    }
    return true;
  }

  void rename(mxArray* mfs, size_t k, const char* type, const std::string& line) {
    replace_field(mfs, k, "type", MxArrayPtr(mxCreateString(type)));
    warn(line);
  }

  // The toolkit's dsigmf is max(0, s1 - s2); the library's sig2mf is s1 - s2.
  // s1 >= s2 exactly where a1 (x - c1) >= a2 (x - c2), a line in x, so it
  // holds over the whole range when it holds at both ends. An MF whose
  // params or range cannot be read is left for FIS2System to report.
  static bool difference_stays_positive(const mxArray* inputs, size_t v, const mxArray* params) {
    const mxArray* range = field_of(inputs, v, "range");
    if (!is_row(params) || mxGetNumberOfElements(params) != 4 || !is_row(range) ||
        mxGetNumberOfElements(range) < 2) {
      return true;
    }
    const std::vector<double> p = values_of(params);
    for (int end = 0; end < 2; ++end) {
      double x = numeric_element(range, end);
      if (!(p[0] * (x - p[1]) >= p[2] * (x - p[3]))) return false;
    }
    return true;
  }

  std::string rule_label(size_t r) { return "rule " + std::to_string(r + 1); }

  // The MF that index names in a list of MFs, or -1.
  static long long named(double index, const mxArray* mfs) {
    if (!is_whole(index) || index < 1 || index > static_cast<double>(length(mfs))) return -1;
    return static_cast<long long>(index) - 1;
  }

  // Checks and rewrites each rule's indices, connection and weight.
  bool rules() {
    mxArray* inputs = field_of(fis_.get(), 0, "input");
    mxArray* outputs = field_of(fis_.get(), 0, "output");
    mxArray* list = field_of(fis_.get(), 0, "rule");
    size_t n_in = length(inputs), n_out = length(outputs);
    added_.assign(n_in, {});
    untested_by_.assign(n_in, {});
    for (size_t r = 0; r < length(list); ++r) {
      mxArray* antecedent = field_of(list, r, "antecedent");
      mxArray* consequent = field_of(list, r, "consequent");
      // A rule of the wrong shape is left for FIS2System to report.
      if (!is_row(antecedent) || mxGetNumberOfElements(antecedent) != n_in ||
          column_count(antecedent) != n_in || !is_row(consequent) ||
          mxGetNumberOfElements(consequent) != n_out || column_count(consequent) != n_out) {
        parts_.push_back({r, -1});
        continue;
      }
      std::vector<double> a = values_of(antecedent);
      std::vector<int> tested, untested;
      for (size_t l = 0; l < n_in; ++l) {
        std::string where = rule_label(r) + ", input " + std::to_string(l + 1);
        if (std::isnan(a[l])) continue;
        if (a[l] < 0)
          return refuse(where + ": a NOT antecedent (" + number(a[l]) + ") cannot be represented");
        if (!is_whole(a[l]))
          return refuse(where + ": a hedge (antecedent " + number(a[l]) +
                        ") cannot be represented");
        if (a[l] == 0) {
          untested.push_back(static_cast<int>(l));
          continue;
        }
        tested.push_back(static_cast<int>(l + 1));
        const mxArray* mfs = field_of(inputs, l, "mf");
        long long k = named(a[l], mfs);
        std::string type;
        if (k >= 0 && array_text(field_of(mfs, k, "type"), type) &&
            same_ascii_text(type, "function")) {
          return refuse(where + ": MF " + std::to_string(k + 1) +
                        " is a fuzzylite function term, which cannot be represented");
        }
      }
      std::vector<double> c = values_of(consequent);
      std::vector<int> outputs_named;
      for (size_t o = 0; o < n_out; ++o) {
        std::string where = rule_label(r) + ", output " + std::to_string(o + 1);
        if (std::isnan(c[o]) || c[o] == 0) continue;
        if (c[o] < 0)
          return refuse(where + ": a NOT consequent (" + number(c[o]) + ") cannot be represented");
        if (!is_whole(c[o]))
          return refuse(where + ": a hedge (consequent " + number(c[o]) +
                        ") cannot be represented");
        outputs_named.push_back(static_cast<int>(o));
        const mxArray* mfs = field_of(outputs, o, "mf");
        long long k = named(c[o], mfs);
        std::string type;
        if (k < 0 || !array_text(field_of(mfs, k, "type"), type)) continue;
        if (same_ascii_text(type, "function")) {
          return refuse(where + ": MF " + std::to_string(k + 1) +
                        " is a fuzzylite function term, which cannot be represented");
        }
        if (!same_ascii_text(type, "linear") && !same_ascii_text(type, "constant")) {
          return refuse(where + ": MF " + std::to_string(k + 1) + " of type '" + type +
                        "', neither linear nor constant, cannot be represented");
        }
      }
      const bool changed = !untested.empty();
      if (!connection(list, r, tested) || !weight(list, r, a, untested)) return false;
      for (int l : untested) {
        a[l] = static_cast<double>(added_index(inputs, l, {"unused", "nomf", {}}));
        untested_by_[l].push_back(static_cast<int>(r + 1));
      }
      if (changed) replace_field(list, r, "antecedent", row_of(a));
      if (outputs_named.size() < 2) {
        parts_.push_back({r, -1});
        continue;
      }
      std::vector<int> shown_outputs, shown_rules;
      for (int o : outputs_named) {
        parts_.push_back({r, o});
        shown_outputs.push_back(o + 1);
        shown_rules.push_back(static_cast<int>(parts_.size()));
      }
      warn(rule_label(r) + " names " + listed("output", shown_outputs) +
           ": it becomes one rule per output, " + listed("rule", shown_rules) + " of the result");
    }
    return true;
  }

  // An OR rule with one tested input fires as that input's MF under each OR
  // method whose toolkit function gives a single degree back unchanged.
  // drastic_sum gives 1 for any degree; probor is no function of the toolkit
  // (its evalfis cannot evaluate such a rule), so neither is taken.
  bool connection(mxArray* list, size_t r, const std::vector<int>& tested) {
    const mxArray* value = field_of(list, r, "connection");
    if (!is_row(value) || mxIsEmpty(value) || numeric_element(value, 0) == 1.0) return true;
    if (tested.size() >= 2) {
      return refuse(rule_label(r) + ", " + listed("input", tested) +
                    ": an OR rule with two or more tested inputs cannot be represented");
    }
    if (tested.empty()) {
      return refuse(rule_label(r) + ": an OR rule that tests no input cannot be represented");
    }
    static const char* const kSnorms[] = {"max",         "sum",          "algebraic_sum",
                                          "bounded_sum", "einstein_sum", "hamacher_sum"};
    const std::string or_method = method("orMethod");
    bool known = false;
    for (const char* name : kSnorms) known = known || same_ascii_text(or_method, name);
    if (!known) {
      return refuse(rule_label(r) + ": an OR rule under orMethod '" + or_method +
                    "' cannot be represented");
    }
    replace_field(list, r, "connection", MxArrayPtr(mxCreateDoubleScalar(1.0)));
    warn(rule_label(r) + ": an OR rule with one tested input (" + listed("input", tested) +
         ") becomes an AND rule, with the same firing degree");
    return true;
  }

  // The toolkit multiplies the firing degree by the weight; a constmf of the
  // weight on an input the rule does not test gives the same product. Under
  // min it would give the lesser of the two instead.
  bool weight(mxArray* list, size_t r, std::vector<double>& a, std::vector<int>& untested) {
    const mxArray* value = field_of(list, r, "weight");
    if (!is_row(value) || mxIsEmpty(value) || numeric_element(value, 0) == 1.0) return true;
    double w = numeric_element(value, 0);
    if (!std::isfinite(w))
      return refuse(rule_label(r) + ": weight " + number(w) + " cannot be represented");
    if (conjunction_ == tskfuzzy::Conjunction::Minimum)
      return refuse(rule_label(r) + ": weight " + number(w) +
                    " cannot be represented under andMethod 'min'");
    if (untested.empty()) {
      return refuse(rule_label(r) + ": weight " + number(w) +
                    " cannot be represented: the rule tests every input");
    }
    mxArray* inputs = field_of(fis_.get(), 0, "input");
    int l = untested.front();
    untested.erase(untested.begin());
    a[l] = static_cast<double>(added_index(inputs, l, {"weight", "constmf", {w}}));
    replace_field(list, r, "weight", MxArrayPtr(mxCreateDoubleScalar(1.0)));
    warn(rule_label(r) + ": weight " + number(w) + " becomes a constmf of " + number(w) +
         " on input " + std::to_string(l + 1) + ", which the rule does not test");
    return true;
  }

  // The 1-based number input l's MF will have, added once for each kind.
  size_t added_index(const mxArray* inputs, int l, AddedMf mf) {
    std::vector<AddedMf>& list = added_[l];
    size_t existing = length(field_of(inputs, l, "mf"));
    for (size_t k = 0; k < list.size(); ++k) {
      if (std::string(list[k].type) == mf.type && list[k].params == mf.params) {
        return existing + k + 1;
      }
    }
    list.push_back(std::move(mf));
    return existing + list.size();
  }

  // Rebuilds each input's MF list with the MFs the rules need added.
  void add_mfs() {
    mxArray* inputs = field_of(fis_.get(), 0, "input");
    for (size_t l = 0; l < added_.size(); ++l) {
      if (added_[l].empty()) continue;
      mxArray* old = field_of(inputs, l, "mf");
      size_t n = length(old);
      std::vector<const char*> names;
      if (mxIsStruct(old)) {
        for (int f = 0; f < mxGetNumberOfFields(old); ++f)
          names.push_back(mxGetFieldNameByNumber(old, f));
      } else {
        names.assign(std::begin(kMfFields), std::end(kMfFields));
      }
      MxArrayPtr mfs(mxCreateStructMatrix(1, n + added_[l].size(), static_cast<int>(names.size()),
                                          names.data()));
      for (size_t k = 0; k < n; ++k) {
        for (int f = 0; f < static_cast<int>(names.size()); ++f)
          mxSetFieldByNumber(mfs.get(), k, f, take(old, k, f));
      }
      for (size_t k = 0; k < added_[l].size(); ++k) {
        const AddedMf& mf = added_[l][k];
        replace_field(mfs.get(), n + k, "name", MxArrayPtr(mxCreateString(mf.name)));
        replace_field(mfs.get(), n + k, "type", MxArrayPtr(mxCreateString(mf.type)));
        replace_field(mfs.get(), n + k, "params", row_of(mf.params));
      }
      replace_field(inputs, l, "mf", std::move(mfs));
      for (size_t k = 0; k < added_[l].size() && !untested_by_[l].empty(); ++k) {
        if (std::string(added_[l][k].type) != "nomf") continue;
        warn("input " + std::to_string(l + 1) + ": antecedent 0 of " +
             listed("rule", untested_by_[l]) + " becomes its MF " + std::to_string(n + k + 1) +
             ", a nomf");
      }
    }
  }

  // Replaces the rule list with one rule per part when a rule was split.
  void split_rules() {
    mxArray* list = field_of(fis_.get(), 0, "rule");
    if (parts_.size() == length(list)) return;
    std::vector<const char*> names;
    for (int f = 0; f < mxGetNumberOfFields(list); ++f)
      names.push_back(mxGetFieldNameByNumber(list, f));
    MxArrayPtr rules(
        mxCreateStructMatrix(1, parts_.size(), static_cast<int>(names.size()), names.data()));
    for (size_t p = 0; p < parts_.size(); ++p) {
      // A whole rule moves; each part of a split one has copies of its own.
      for (int f = 0; f < static_cast<int>(names.size()); ++f) {
        mxArray* value = parts_[p].output < 0
                             ? take(list, parts_[p].rule, f)
                             : mxDuplicateArray(mxGetFieldByNumber(list, parts_[p].rule, f));
        mxSetFieldByNumber(rules.get(), p, f, value);
      }
      if (parts_[p].output < 0) continue;
      std::vector<double> c = values_of(field_of(list, parts_[p].rule, "consequent"));
      for (size_t o = 0; o < c.size(); ++o) {
        if (static_cast<int>(o) != parts_[p].output) c[o] = 0.0;
      }
      replace_field(rules.get(), p, "consequent", row_of(c));
    }
    replace_field(fis_.get(), 0, "rule", std::move(rules));
  }

  // A rule of the result: the caller's rule, whole or for one output only.
  struct Part {
    size_t rule;
    int output;  // -1: every output the rule names
  };

  MxArrayPtr& fis_;
  const AndMethods accepted_;
  tskfuzzy::Conjunction conjunction_ = tskfuzzy::Conjunction::Product;
  bool checked_ = false;            // every check passed: the structure is the result's
  std::vector<Replaced> replaced_;  // until then, the values replaced, in order
  std::vector<std::string> warnings_;
  std::string refusal_;
  std::vector<std::vector<AddedMf>> added_;    // per input
  std::vector<std::vector<int>> untested_by_;  // per input, the rules that do not test it
  std::vector<Part> parts_;
};

}  // namespace

FisImport normalize_fis(const mxArray* fis, AndMethods accepted) {
  MxArrayPtr copy(mxDuplicateArray(fis));
  return Importer(copy, accepted).run();
}

FisImport normalize_fis(MxArrayPtr& fis, AndMethods accepted) {
  return Importer(fis, accepted).run();
}

void fis_as_product(mxArray* fis) {
  const int number = mxGetFieldNumber(fis, "andMethod");
  if (number < 0 || mxGetNumberOfElements(fis) != 1) return;
  MxArrayPtr prod(mxCreateString("prod"));
  if (!prod) return;
  mxArray* old = mxGetFieldByNumber(fis, 0, number);
  mxSetFieldByNumber(fis, 0, number, prod.release());
  if (old != nullptr) mxDestroyArray(old);
}
