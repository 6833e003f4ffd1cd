// FIS structure reader and writer, and the choice of model source.
#include "aux_matlab.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "../algorithms/ascii.h"
#include "../algorithms/mf_type.h"
#include "../algorithms/utilities.h"
#include "../model/constants.h"
#include "fis_fields.h"
#include "mx_array.h"
#include "reports.h"

namespace {

// --- Reading a FIS structure ---

// The double nearest to the square root of 2: the toolbox writes a Gaussian
// width as a standard deviation sigma, the library as sigma times sqrt(2).
constexpr double kSqrt2 = 1.4142135623730951;

constexpr int kMethodLength = 256;  // buffer for the top-level method names
constexpr int kMfTypeLength = 16;   // buffer for membership-function type names
constexpr int kNameLength = 256;    // buffer for a file name

// True when the text fits the buffer (length includes the terminating NUL).
bool read_text(const mxArray* value, char* buffer, size_t length) {
  return value != nullptr && mxIsChar(value) && mxGetString(value, buffer, length) == 0;
}

// Real doubles, full or sparse, read with numeric_element.
bool is_real_double(const mxArray* value) {
  return value != nullptr && mxIsDouble(value) && !mxIsComplex(value) &&
         has_numeric_elements(value);
}

// A row of structures (1-by-n), or an empty value (which holds no element).
// Variables, functions and rules are addressed by their place in the row: a
// matrix of them (2-by-2) has no such order and is refused.
bool is_struct_list(const mxArray* value) {
  if (value == nullptr) return false;
  if (mxIsEmpty(value)) return true;
  return mxIsStruct(value) && is_one_row(value);
}

size_t list_length(const mxArray* value) { return mxIsStruct(value) ? column_count(value) : 0; }

// A rule's index as written in a FIS structure. An element counts as "1 or
// more" when its value truncated toward zero is (NaN and values beyond int
// included); it names element k of a list only when it is exactly the whole
// number k. A fraction such as 1.2 is a toolbox hedge and names nothing.
bool counts_as_named(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return true;
  return static_cast<long long>(value) >= 1;
}

// The 0-based element of a length-element list that value names, or -1.
long long named_element(double value, size_t length) {
  if (!(value >= 1.0 && value <= static_cast<double>(length))) return -1;
  long long index = static_cast<long long>(value);
  return static_cast<double>(index) == value ? index - 1 : -1;
}

// A field missing, or holding a value of the wrong class or size.
int bad_structure() {
  print_report("%s\n", E_Model);
  print_report("%s\n", E_NoFIS);
  print_report("%s\n\n", U_SeeManual);
  return 0;
}

// Reads the top-level method field; 0 unreadable, 1 equal to expected, 2 another text.
int method_is(const mxArray* fis, const char* name, const char* expected) {
  char text[kMethodLength];
  if (!read_text(field_of(fis, 0, name), text, kMethodLength)) return 0;
  return same_ascii_text(text, expected) ? 1 : 2;
}

// Copies element 1 and 2 of each variable's range into minimum and maximum.
bool read_ranges(const mxArray* variables, size_t count, std::vector<double>& minimum,
                 std::vector<double>& maximum) {
  minimum.resize(count);
  maximum.resize(count);
  for (size_t v = 0; v < count; ++v) {
    const mxArray* range = field_of(variables, v, "range");
    if (!is_real_double(range) || mxGetNumberOfElements(range) < 2) return false;
    minimum[v] = numeric_element(range, 0);
    maximum[v] = numeric_element(range, 1);
  }
  return true;
}

bool is_gaussian(int t) { return t == GAUSSMF || t == GAUSS2MF; }

// The toolbox orders each Gaussian half as [sigma, c], the library as (c, width).
int swapped_pair(int p) { return p ^ 1; }

// FIS value p of mf.
double fis_param(const Membership& mf, int p) {
  if (!is_gaussian(mf.type())) return mf.read(p);
  return (p % 2 == 0) ? mf.read(swapped_pair(p)) / kSqrt2 : mf.read(swapped_pair(p));
}

// Installs the MF that the FIS names for input l of the rule; 1 when done.
int read_antecedent(const mxArray* inputs, double index, int j, int l, Rule& rule) {
  const mxArray* mfs = field_of(inputs, l, "mf");
  long long a = is_struct_list(mfs) ? named_element(index, list_length(mfs)) : -1;
  char type[kMfTypeLength];
  if (a < 0 || !read_text(field_of(mfs, a, "type"), type, kMfTypeLength)) {
    print_report("%s\n", E_Model);
    print_report("%s %d, %s %d.\n\n", E_MFType, j, O_Input, l + 1);
    return 0;
  }
  int t = mf_type_of(type);
  if (t < 0) {
    print_report("%s %s %d, %s %d.\n\n", E_BadMF, O_Rule, j, O_Input, l + 1);
    return 0;
  }
  const mxArray* params = field_of(mfs, a, "params");
  if (!is_real_double(params)) return bad_structure();
  if (column_count(params) != static_cast<size_t>(MF_PARAM_NUMBER[t])) {
    print_report("%s %s %d. %s %d.\n\n", E_NumberParam, O_MF, l + 1, O_Rule, j);
    return 0;
  }
  if (!rule.change_function(static_cast<TYPE_MF>(t), l)) {
    print_report("%s %s %d, %s %d.\n\n", E_MFTypeDef, O_Rule, j, O_Input, l + 1);
    return 0;
  }
  std::unique_ptr<Membership> mf(createMF(static_cast<TYPE_MF>(t)));
  for (int p = 0; p < MF_PARAM_NUMBER[t]; ++p) {
    int target = is_gaussian(t) ? swapped_pair(p) : p;
    double written = numeric_element(params, p);
    double value = (is_gaussian(t) && p % 2 == 0) ? written * kSqrt2 : written;
    // Through the base pointer test accepts every MF: values are taken as written.
    if (mf == nullptr || !mf->edit(target, value) || !mf->test()) {
      print_report("%s\n\n", E_ParamMF);
      return 0;
    }
  }
  if (mf == nullptr || !rule.write_function(*mf, l)) {
    print_report("%s\n\n", E_MFDef);
    return 0;
  }
  return 1;
}

// Writes the rule's nIn+1 coefficients from the output MF's params; 1 when done.
// A constant has one value and a linear consequent nIn+1: more would be
// values the model drops without a word.
int read_consequent(const mxArray* params, bool linear, int n_in, Rule& rule) {
  size_t needed = linear ? static_cast<size_t>(n_in) + 1 : 1;
  if (mxGetNumberOfElements(params) != needed) {
    print_report("%s\n\n", E_ParamConseq);
    return 0;
  }
  for (int i = 0; i <= n_in; ++i) {
    // Linear params are [a1 ... anIn a0]; a constant's [a0] gives the constant term.
    double value = linear ? numeric_element(params, i == 0 ? n_in : i - 1)
                          : (i == 0 ? numeric_element(params, 0) : 0.0);
    if (!rule.write_TSK(value, i)) {
      print_report("%s\n\n", E_ParamConseq);
      return 0;
    }
  }
  return 1;
}

// One of the top-level method fields the reader checks, with its reports.
struct MethodCheck {
  const char* field;
  const char* expected;
  bool stop_after_model;  // the unreadable report's first line ends in a second full stop
  const char* refusal;    // printed when the text is another name
};

const MethodCheck kMethodChecks[] = {
    {"type", "SUGENO", false, E_NoSugeno},
    {"andMethod", "PROD", true, E_NoProd},
    {"defuzzMethod", "WTAVER", false, E_NoSumProm},
};

// Checks type, andMethod and defuzzMethod in that order; 1 when all hold.
int check_methods(const mxArray* fis) {
  for (const MethodCheck& check : kMethodChecks) {
    switch (method_is(fis, check.field, check.expected)) {
      case 0:
        print_report(check.stop_after_model ? "%s.\n" : "%s\n", E_Model);
        print_report("%s\n", E_NoFIS);
        print_report("%s\n\n", U_SeeManual);
        return 0;
      case 2:
        print_report("%s\n\n", check.refusal);
        return 0;
    }
  }
  return 1;
}

// The three lists of the structure and their lengths.
struct FisLists {
  const mxArray* inputs = nullptr;
  const mxArray* outputs = nullptr;
  const mxArray* rules = nullptr;
  int n_in = 0, n_out = 0, n_rules = 0;
};

// Reads the lists and checks their sizes; 1 when the model can be built.
int read_sizes(const mxArray* fis, FisLists& lists) {
  lists.inputs = field_of(fis, 0, "input");
  lists.outputs = field_of(fis, 0, "output");
  lists.rules = field_of(fis, 0, "rule");
  if (!is_struct_list(lists.inputs) || !is_struct_list(lists.outputs) ||
      !is_struct_list(lists.rules)) {
    return bad_structure();
  }
  size_t in_count = list_length(lists.inputs);
  size_t out_count = list_length(lists.outputs);
  size_t rule_count = list_length(lists.rules);
  if (out_count == 0) {
    print_report("%s\n\n", E_NoOutputs);
    return 0;
  }
  if (in_count == 0) {
    print_report("%s\n\n", E_NoInputs);
    return 0;
  }
  if (out_count > rule_count) {
    print_report("%s\n\n", E_NoRules);
    return 0;
  }
  const size_t int_max = static_cast<size_t>(INT_MAX);
  if (in_count > int_max || out_count > int_max || rule_count > int_max) return bad_structure();
  lists.n_in = static_cast<int>(in_count);
  lists.n_out = static_cast<int>(out_count);
  lists.n_rules = static_cast<int>(rule_count);
  return 1;
}

// First pass: weights, connections and consequents of every rule, before
// anything is built; counts[k] becomes the number of rules of output k.
int count_rules(const FisLists& lists, std::vector<int>& counts) {
  counts.assign(lists.n_out, 0);
  for (int i = 0; i < lists.n_rules; ++i) {
    const mxArray* weight = field_of(lists.rules, i, "weight");
    const mxArray* connection = field_of(lists.rules, i, "connection");
    const mxArray* consequent = field_of(lists.rules, i, "consequent");
    if (!is_real_double(weight) || mxIsEmpty(weight)) return bad_structure();
    if (numeric_element(weight, 0) != 1.0) {
      print_report("%s %d %s 1.\n\n", O_RuleWeigh, i + 1, O_DifferentOf);
      return 0;
    }
    if (!is_real_double(connection) || mxIsEmpty(connection)) return bad_structure();
    if (numeric_element(connection, 0) != 1.0) {
      print_report("%s %d %s 1, AND.\n\n", O_RuleConnection, i + 1, O_DifferentOf);
      return 0;
    }
    if (!is_real_double(consequent)) return bad_structure();
    if (column_count(consequent) != static_cast<size_t>(lists.n_out)) {
      print_report("%s %d %s", O_ConsequentSize, i + 1, O_IsNotCorrect);
      return 0;
    }
    bool named = false;
    for (int k = 0; k < lists.n_out; ++k) {
      if (!counts_as_named(numeric_element(consequent, k))) continue;
      ++counts[k];
      if (named) {
        print_report("%s\n", E_No1Conseq);
        return 0;
      }
      named = true;
    }
  }
  return 1;
}

// Copies the outputs' ranges, then the inputs', into the model.
int copy_ranges(const FisLists& lists, System& read) {
  std::vector<double> minimum, maximum;
  if (!read_ranges(lists.outputs, lists.n_out, minimum, maximum)) return bad_structure();
  read.out_min(minimum.data());
  read.out_max(maximum.data());
  if (!read_ranges(lists.inputs, lists.n_in, minimum, maximum)) return bad_structure();
  read.in_min(minimum.data());
  read.in_max(maximum.data());
  return 1;
}

// Fills the next unplaced rule of output k from FIS rule j and the params of
// the output MF it names; placed[k] counts the rules of output k placed.
int place_rule(const FisLists& lists, const mxArray* antecedent, int j, int k,
               const mxArray* params, bool linear, std::vector<int>& placed, System& read) {
  Rule* rule = read.read_Rule(placed[k], k);
  if (rule == nullptr) {
    print_report("%s\n", E_BadModel);
    return 0;
  }
  for (int l = 0; l < lists.n_in; ++l) {
    if (!read_antecedent(lists.inputs, numeric_element(antecedent, l), j, l, *rule)) return 0;
    // Written after every input so that a consequent fault shows after the
    // first input's MF and before the second input is examined.
    if (!is_real_double(params)) return bad_structure();
    if (!read_consequent(params, linear, lists.n_in, *rule)) return 0;
  }
  ++placed[k];
  return 1;
}

// Second pass: every rule's antecedent, MFs and consequent, into the model.
int place_rules(const FisLists& lists, System& read) {
  std::vector<int> placed(lists.n_out, 0);
  for (int j = 1; j <= lists.n_rules; ++j) {
    const mxArray* antecedent = field_of(lists.rules, j - 1, "antecedent");
    if (!is_real_double(antecedent)) return bad_structure();
    if (column_count(antecedent) != static_cast<size_t>(lists.n_in)) {
      print_report("%s %d %s", O_AntecedentSize, j, O_IsNotCorrect);
      return 0;
    }
    const mxArray* consequent = field_of(lists.rules, j - 1, "consequent");
    for (int k = 0; k < lists.n_out; ++k) {
      // 0 means no consequent; a negative index or a fraction names no MF.
      double named = numeric_element(consequent, k);
      if (named == 0.0) continue;
      const mxArray* mfs = field_of(lists.outputs, k, "mf");
      long long c = is_struct_list(mfs) ? named_element(named, list_length(mfs)) : -1;
      char type[kMfTypeLength];
      // A TSK consequent is linear or constant; any other function (a trimf of
      // a Mamdani output) has no value that stands for it.
      const bool readable = c >= 0 && read_text(field_of(mfs, c, "type"), type, kMfTypeLength);
      const bool linear = readable && same_ascii_text(type, "LINEAR");
      if (!linear && !(readable && same_ascii_text(type, "CONSTANT"))) {
        print_report("%s\n", E_Model);
        print_report("%s %d.\n\n", E_Conseq, j);
        return 0;
      }
      const mxArray* params = field_of(mfs, c, "params");
      if (!place_rule(lists, antecedent, j, k, params, linear, placed, read)) {
        return 0;
      }
    }
  }
  return 1;
}

// --- Writing a FIS structure ---

// A 1-by-n double row, owned by the caller until stored.
MxArrayPtr row(size_t n) { return MxArrayPtr(mxCreateDoubleMatrix(1, n, mxREAL)); }

// Hands value over to field name of element index of structure; destroys it
// when the structure has no such field or element.
void store(mxArray* structure, size_t index, const char* name, MxArrayPtr value) {
  int number = mxGetFieldNumber(structure, name);
  if (number < 0 || index >= mxGetNumberOfElements(structure)) return;
  mxSetFieldByNumber(structure, index, number, value.release());
}

MxArrayPtr range(double minimum, double maximum) {
  MxArrayPtr value = row(2);
  mxGetPr(value.get())[0] = minimum;
  mxGetPr(value.get())[1] = maximum;
  return value;
}

// A variable of an input or output array: its name, its range and its MF
// array, which the caller fills.
mxArray* variable(mxArray* variables, int k, const char* name, double minimum, double maximum,
                  size_t mf_count) {
  store(variables, k, "name", MxArrayPtr(mxCreateString(name)));
  store(variables, k, "range", range(minimum, maximum));
  store(variables, k, "mf", create_struct_array(1, mf_count, kMfFields));
  return mxGetField(variables, k, "mf");
}

// Rules emptied between two calls of move_system_to_fis's freed.
constexpr size_t kFreedBatch = 16384;

// The input, output and rule arrays, made rule by rule. Per input, one MF for
// every rule, rules numbered across outputs; per output, one linear MF per
// rule, params [a1 ... anIn a0]; rule t (global number) names MF t on every
// input and its own consequent MF on its output. With release, each rule of
// model is emptied once its parts are made. 0 when a rule lacks a function.
int write_lists(System& model, size_t total, bool release, void (*freed)(), MxArrayPtr& inputs,
                MxArrayPtr& outputs, MxArrayPtr& rules) {
  int n_in = model.inputs();
  int n_out = model.outputs();
  inputs = create_struct_array(1, n_in, kVariableFields);
  outputs = create_struct_array(1, n_out, kVariableFields);
  rules = create_struct_array(1, total, kRuleFields);
  char buffer[64];
  std::vector<mxArray*> input_mfs(n_in);
  for (int m = 0; m < n_in; ++m) {
    std::snprintf(buffer, sizeof buffer, "%s%d", U_FISInput, m + 1);
    input_mfs[m] = variable(inputs.get(), m, buffer, model.in_min(m), model.in_max(m), total);
    if (input_mfs[m] == nullptr) return 0;
  }
  size_t t = 0;
  for (int o = 0; o < n_out; ++o) {
    std::snprintf(buffer, sizeof buffer, "%s%d", U_FISOutput, o + 1);
    mxArray* output_mfs =
        variable(outputs.get(), o, buffer, model.out_min(o), model.out_max(o), model.rules(o));
    if (output_mfs == nullptr) return 0;
    for (int r = 0; r < model.rules(o); ++r, ++t) {
      Rule* rule = model.read_Rule(r, o);
      if (rule == nullptr) return 0;
      for (int m = 0; m < n_in; ++m) {
        const Membership* mf = static_cast<const Rule*>(rule)->read_function(m);
        if (mf == nullptr || !mf->test() || mf->type() < 0 || mf->type() >= MF_TYPE_COUNT) return 0;
        std::snprintf(buffer, sizeof buffer, "%s%d%s%d%s%d", U_RuleAbbreviation, r + 1,
                      U_InputAbbreviation, m + 1, U_OutputAbreviation, o + 1);
        store(input_mfs[m], t, "name", MxArrayPtr(mxCreateString(buffer)));
        std::snprintf(buffer, sizeof buffer, "%s", MF_NAMES[mf->type()]);
        for (char* c = buffer; *c != '\0'; ++c) *c = ascii_lower(*c);
        store(input_mfs[m], t, "type", MxArrayPtr(mxCreateString(buffer)));
        MxArrayPtr params = row(mf->n_param());
        for (int p = 0; p < mf->n_param(); ++p) mxGetPr(params.get())[p] = fis_param(*mf, p);
        store(input_mfs[m], t, "params", std::move(params));
      }
      std::snprintf(buffer, sizeof buffer, "%s%d%s%d", U_RuleAbbreviation, r + 1,
                    U_OutputAbreviation, o + 1);
      store(output_mfs, r, "name", MxArrayPtr(mxCreateString(buffer)));
      store(output_mfs, r, "type", MxArrayPtr(mxCreateString("linear")));
      MxArrayPtr params = row(n_in + 1);
      for (int i = 1; i <= n_in; ++i) mxGetPr(params.get())[i - 1] = rule->read_TSK(i);
      mxGetPr(params.get())[n_in] = rule->read_TSK(0);
      store(output_mfs, r, "params", std::move(params));

      MxArrayPtr antecedent = row(n_in);
      for (int i = 0; i < n_in; ++i) mxGetPr(antecedent.get())[i] = static_cast<double>(t + 1);
      MxArrayPtr consequent = row(n_out);
      mxGetPr(consequent.get())[o] = r + 1;
      store(rules.get(), t, "antecedent", std::move(antecedent));
      store(rules.get(), t, "consequent", std::move(consequent));
      store(rules.get(), t, "weight", MxArrayPtr(mxCreateDoubleScalar(1.0)));
      store(rules.get(), t, "connection", MxArrayPtr(mxCreateDoubleScalar(1.0)));
      if (!release) continue;
      *rule = Rule();
      if (freed && (t + 1) % kFreedBatch == 0) freed();
    }
  }
  return 1;
}

int write_fis(System& model, mxArray* fis, bool release, void (*freed)()) {
  int n_in = model.inputs();
  int n_out = model.outputs();
  if (n_out < 1) {
    print_report("%s\n", E_NoOutputs);
    return 0;
  }
  size_t total = 0;
  for (int o = 0; o < n_out; ++o) {
    if (model.rules(o) < 1) {
      print_report("%s\n", E_NoRules);
      return 0;
    }
    total += static_cast<size_t>(model.rules(o));
  }
  if (n_in < 1) {
    print_report("%s\n", E_NoInputs);
    return 0;
  }
  if (fis == nullptr || !mxIsStruct(fis) || mxGetNumberOfElements(fis) < 1) return 0;
  for (const char* name : kFisFields) {
    if (mxGetFieldNumber(fis, name) < 0) return 0;
  }

  // The values of the first seven fields of kFisFields, in its order.
  const char* texts[] = {U_FISName, "sugeno", "prod", "probor", "wtaver", "prod", "max"};
  for (int f = 0; f < 7; ++f) store(fis, 0, kFisFields[f], MxArrayPtr(mxCreateString(texts[f])));
  MxArrayPtr inputs, outputs, rules;
  if (!write_lists(model, total, release, freed, inputs, outputs, rules)) return 0;
  store(fis, 0, "input", std::move(inputs));
  store(fis, 0, "output", std::move(outputs));
  store(fis, 0, "rule", std::move(rules));
  return 1;
}

// --- The model sources: objects, FIS and TXT files ---

// The classes of the objects that hold a FIS in MATLAB R2018b and later:
// Sugeno and Mamdani systems, of type 1 and of type 2.
const char* const kFisObjectClasses[] = {"sugfis", "mamfis", "sugfistype2", "mamfistype2"};

// Values of the built-in classes are no object, and are told without asking
// for a class name: Octave keeps the text of every name it is asked for,
// about 50 bytes, for good.
bool is_fis_object(const mxArray* value) {
  if (value == nullptr || mxIsStruct(value) || mxIsChar(value) || mxIsNumeric(value) ||
      mxIsLogical(value) || mxIsCell(value)) {
    return false;
  }
  for (const char* name : kFisObjectClasses) {
    if (mxIsClass(value, name)) return true;
  }
  return false;
}

// The one result of the host's function name on argument, ours to destroy;
// null when the call fails. Without the trap flag an error inside the
// function would end this MEX call, raising the error out of the caller;
// with it the call returns a status.
MxArrayPtr call_trapped(const char* name, const mxArray* argument) {
  // The host only reads its arguments, whatever the signature says.
  mxArray* argv[] = {const_cast<mxArray*>(argument)};
  mxArray* result[] = {nullptr};
  mexSetTrapFlag(1);
  int status = mexCallMATLAB(1, result, 1, argv, name);
  MxArrayPtr owned(result[0]);  // ours to destroy, also after a failed call
  if (status != 0) return nullptr;
  return owned;
}

// A device such as /dev/zero never ends, and readfis would read it until
// memory runs out. A name that names nothing in the current folder is left
// to readfis and the host's search rules.
bool is_device(const char* name) {
  struct stat info;
  if (stat(name, &info) != 0) return false;
#ifdef S_ISBLK
  if (S_ISBLK(info.st_mode)) return true;
#endif
  return S_ISCHR(info.st_mode);
}

// What readfis makes of the file named, trapped; null when it fails or the
// name is a device, which it is not given.
MxArrayPtr call_readfis(const char* name) {
  if (is_device(name)) return nullptr;
  MxArrayPtr argument(mxCreateString(name));
  return call_trapped("readfis", argument.get());
}

// Reads what readfis returned: a FIS structure, or a FIS object, which its
// convertToStruct turns into the structure of earlier releases first. A
// failed conversion is refused as a failed readfis is.
int read_fis_value(const mxArray* value, System& model) {
  MxArrayPtr converted;
  const mxArray* fis = as_fis_structure(value, converted);
  return fis != nullptr && FIS2System(fis, model) ? 1 : 0;
}

// The text of source when it is a model file name that fits the buffer. A
// NUL inside the text would name another file (the part before it): no name.
bool file_name(const mxArray* source, char (&name)[kNameLength]) {
  return source != nullptr && mxIsChar(source) && mxGetString(source, name, kNameLength) == 0 &&
         std::strlen(name) == mxGetNumberOfElements(source);
}

// The extension is the last three characters, in any letter case; no full stop is needed.
bool has_extension(const char* name, const char* extension) {
  size_t length = std::strlen(name);
  return length >= 3 && same_ascii_text(name + length - 3, extension);
}

}  // namespace

int FIS2System(const mxArray* fis, System& model) {
  if (!has_fis_field_count(fis)) {
    print_report("%s\n", E_NoFIS);
    print_report("%s\n\n", U_SeeManual);
    return 0;
  }
  FisLists lists;
  std::vector<int> counts;
  if (!check_methods(fis) || !read_sizes(fis, lists) || !count_rules(lists, counts)) return 0;
  System read;
  read.initialize(lists.n_in, lists.n_out, counts.data());
  if (!copy_ranges(lists, read) || !place_rules(lists, read)) return 0;
  model = std::move(read);
  return 1;
}

int System2FIS(System& model, mxArray* fis) { return write_fis(model, fis, false, nullptr); }

int move_system_to_fis(System& model, mxArray* fis, void (*freed)()) {
  const int written = write_fis(model, fis, true, freed);
  model = System();
  return written;
}

const mxArray* as_fis_structure(const mxArray* value, MxArrayPtr& converted) {
  if (!is_fis_object(value)) return value;
  converted = call_trapped("convertToStruct", value);
  return converted.get();
}

bool is_fis_structure(const mxArray* source) { return has_fis_field_count(source); }

bool names_fis_file(const mxArray* source) {
  char name[kNameLength];
  return file_name(source, name) && has_extension(name, "FIS");
}

mxArray* read_fis_file(const mxArray* source) {
  char name[kNameLength];
  if (!file_name(source, name) || !has_extension(name, "FIS")) return nullptr;
  return call_readfis(name).release();
}

int readModel(const mxArray* source, System& model) {
  if (source == nullptr) return 0;
  if (mxIsChar(source)) {
    char name[kNameLength];
    if (mxGetString(source, name, kNameLength) != 0) return 0;
    size_t length = std::strlen(name);
    // A NUL inside the text would name another file: the part before it.
    if (length != mxGetNumberOfElements(source)) return 0;
    // The extension is the last three characters; no full stop is needed.
    if (length < 3) return 0;
    const char* extension = name + length - 3;
    if (same_ascii_text(extension, "FIS")) {
      MxArrayPtr fis = call_readfis(name);
      return fis != nullptr && read_fis_value(fis.get(), model) ? 1 : 0;
    }
    if (has_extension(name, "TXT")) return TXT2System(name, model) ? 1 : 0;
    return 0;
  }
  if (is_fis_structure(source)) {
    return FIS2System(source, model) ? 1 : 0;
  }
  if (is_fis_object(source)) return read_fis_value(source, model);
  return 0;
}
