// FIS structure reader and writer, and the choice of model source.
#include "aux_matlab.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "../algorithms/utilities.h"
#include "../model/constants.h"

namespace {

// The double nearest to the square root of 2: the toolbox writes a Gaussian
// width as a standard deviation sigma, the library as sigma times sqrt(2).
constexpr double SQRT2 = 1.4142135623730951;

constexpr int METHOD_LENGTH = 256;  // buffer for the top-level method names
constexpr int MF_TYPE_LENGTH = 16;  // buffer for membership-function type names
constexpr int NAME_LENGTH = 256;    // buffer for a file name

// Destroys an array this code made (or received from mexCallMATLAB).
struct MxDeleter {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};
using MxPtr = std::unique_ptr<mxArray, MxDeleter>;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameText(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
  }
  return *a == *b;
}

// Number of elements of a row: the column count, or none when the array has no rows.
size_t columns(const mxArray* array) { return mxGetM(array) == 0 ? 0 : mxGetN(array); }

// The value of field name in element index of a structure, borrowed; null when absent.
const mxArray* field(const mxArray* structure, size_t index, const char* name) {
  if (structure == nullptr || !mxIsStruct(structure) || index >= mxGetNumberOfElements(structure)) {
    return nullptr;
  }
  int number = mxGetFieldNumber(structure, name);
  if (number < 0) return nullptr;
  return mxGetFieldByNumber(structure, index, number);
}

// True when the text fits the buffer (length includes the terminating NUL).
bool readText(const mxArray* value, char* buffer, size_t length) {
  return value != nullptr && mxIsChar(value) && mxGetString(value, buffer, length) == 0;
}

bool isRealDouble(const mxArray* value) {
  return value != nullptr && mxIsDouble(value) && !mxIsComplex(value);
}

// A structure array, or an empty value (which holds no element).
bool isStructList(const mxArray* value) {
  return value != nullptr && (mxIsStruct(value) || mxIsEmpty(value));
}

size_t listLength(const mxArray* value) { return mxIsStruct(value) ? columns(value) : 0; }

// 1-based index as written in a FIS structure, truncated toward zero. NaN and
// values beyond int count as 1 or more but name no element of any list.
constexpr long long NO_ELEMENT = LLONG_MAX;

long long fisIndex(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return NO_ELEMENT;
  return static_cast<long long>(value);
}

// True when the 1-based index names one of length elements.
bool namesElement(long long index, size_t length) {
  return index >= 1 && index != NO_ELEMENT && static_cast<unsigned long long>(index - 1) < length;
}

// A field missing, or holding a value of the wrong class or size.
int badStructure() {
  mexPrintf("%s\n", E_Model);
  mexPrintf("%s\n", E_NoFIS);
  mexPrintf("%s\n\n", U_SeeManual);
  return 0;
}

// Index of the MF_NAMES entry equal to name, or -1.
int mfTypeOf(const char* name) {
  for (int t = 0; t < MF_TYPE_COUNT; ++t) {
    if (sameText(name, MF_NAMES[t])) return t;
  }
  return -1;
}

// Reads the top-level method field; 0 unreadable, 1 equal to expected, 2 another text.
int methodIs(const mxArray* fis, const char* name, const char* expected) {
  char text[METHOD_LENGTH];
  if (!readText(field(fis, 0, name), text, METHOD_LENGTH)) return 0;
  return sameText(text, expected) ? 1 : 2;
}

// Copies element 1 and 2 of each variable's range into minimum and maximum.
bool readRanges(const mxArray* variables, size_t count, std::vector<double>& minimum,
                std::vector<double>& maximum) {
  minimum.resize(count);
  maximum.resize(count);
  for (size_t v = 0; v < count; ++v) {
    const mxArray* range = field(variables, v, "range");
    if (!isRealDouble(range) || mxGetNumberOfElements(range) < 2) return false;
    minimum[v] = mxGetPr(range)[0];
    maximum[v] = mxGetPr(range)[1];
  }
  return true;
}

bool isGaussian(int t) { return t == GAUSSMF || t == GAUSS2MF; }

// The toolbox orders each Gaussian half as [sigma, c], the library as (c, width).
int swappedPair(int p) { return p ^ 1; }

// FIS value p of mf.
double fisParam(const Membership& mf, int p) {
  if (!isGaussian(mf.type())) return mf.read(p);
  return (p % 2 == 0) ? mf.read(swappedPair(p)) / SQRT2 : mf.read(swappedPair(p));
}

// Installs the MF that the FIS names for input l of the rule; 1 when done.
int readAntecedent(const mxArray* inputs, long long a, int j, int l, Rule& rule) {
  const mxArray* mfs = field(inputs, l, "mf");
  char type[MF_TYPE_LENGTH];
  if (mfs == nullptr || !mxIsStruct(mfs) || !namesElement(a, columns(mfs)) ||
      !readText(field(mfs, a - 1, "type"), type, MF_TYPE_LENGTH)) {
    mexPrintf("%s\n", E_Model);
    mexPrintf("%s %d, %s %d.\n\n", E_MFType, j, O_Input, l + 1);
    return 0;
  }
  int t = mfTypeOf(type);
  if (t < 0) {
    mexPrintf("%s %s %d, %s %d.\n\n", E_BadMF, O_Rule, j, O_Input, l + 1);
    return 0;
  }
  const mxArray* params = field(mfs, a - 1, "params");
  if (!isRealDouble(params)) return badStructure();
  if (columns(params) != static_cast<size_t>(MF_PARAM_NUMBER[t])) {
    mexPrintf("%s %s %d. %s %d.\n\n", E_NumberParam, O_MF, l + 1, O_Rule, j);
    return 0;
  }
  if (!rule.change_function(static_cast<TYPE_MF>(t), l)) {
    mexPrintf("%s %s %d, %s %d.\n\n", E_MFTypeDef, O_Rule, j, O_Input, l + 1);
    return 0;
  }
  std::unique_ptr<Membership> mf(createMF(static_cast<TYPE_MF>(t)));
  const double* values = mxGetPr(params);
  for (int p = 0; p < MF_PARAM_NUMBER[t]; ++p) {
    int target = isGaussian(t) ? swappedPair(p) : p;
    double value = (isGaussian(t) && p % 2 == 0) ? values[p] * SQRT2 : values[p];
    // Through the base pointer test accepts every MF: values are taken as written.
    if (mf == nullptr || !mf->edit(target, value) || !mf->test()) {
      mexPrintf("%s\n\n", E_ParamMF);
      return 0;
    }
  }
  if (mf == nullptr || !rule.write_function(*mf, l)) {
    mexPrintf("%s\n\n", E_MFDef);
    return 0;
  }
  return 1;
}

// Writes the rule's nIn+1 coefficients from the output MF's params; 1 when done.
int readConsequent(const mxArray* params, bool linear, int nIn, Rule& rule) {
  size_t needed = linear ? static_cast<size_t>(nIn) + 1 : 1;
  if (mxGetNumberOfElements(params) < needed) {
    mexPrintf("%s\n\n", E_ParamConseq);
    return 0;
  }
  const double* values = mxGetPr(params);
  for (int i = 0; i <= nIn; ++i) {
    // Linear params are [a1 ... anIn a0]; any other type gives the constant a0 only.
    double value = linear ? values[i == 0 ? nIn : i - 1] : (i == 0 ? values[0] : 0.0);
    if (!rule.write_TSK(value, i)) {
      mexPrintf("%s\n\n", E_ParamConseq);
      return 0;
    }
  }
  return 1;
}

// A 1-by-n double row, owned by the caller until stored.
MxPtr row(size_t n) { return MxPtr(mxCreateDoubleMatrix(1, n, mxREAL)); }

MxPtr structRow(size_t n, const char** names, int count) {
  return MxPtr(mxCreateStructMatrix(1, n, count, names));
}

// Hands value over to element index, field number, of structure.
void store(mxArray* structure, size_t index, int number, MxPtr value) {
  mxSetFieldByNumber(structure, index, number, value.release());
}

MxPtr range(double minimum, double maximum) {
  MxPtr value = row(2);
  mxGetPr(value.get())[0] = minimum;
  mxGetPr(value.get())[1] = maximum;
  return value;
}

const char* VARIABLE_FIELDS[] = {"name", "range", "mf"};
const char* MF_FIELDS[] = {"name", "type", "params"};
const char* RULE_FIELDS[] = {"antecedent", "consequent", "weight", "connection"};

// The input array: per input, one MF for every rule, rules numbered across outputs.
MxPtr writeInputs(System& model, size_t total) {
  int nIn = model.inputs();
  MxPtr inputs = structRow(nIn, VARIABLE_FIELDS, 3);
  char buffer[64];
  for (int m = 0; m < nIn; ++m) {
    std::snprintf(buffer, sizeof buffer, "%s%d", U_FISInput, m + 1);
    store(inputs.get(), m, 0, MxPtr(mxCreateString(buffer)));
    store(inputs.get(), m, 1, range(model.in_min(m), model.in_max(m)));
    MxPtr mfs = structRow(total, MF_FIELDS, 3);
    size_t t = 0;
    for (int o = 0; o < model.outputs(); ++o) {
      for (int r = 0; r < model.rules(o); ++r, ++t) {
        Rule* rule = model.read_Rule(r, o);
        Membership* mf = rule == nullptr ? nullptr : rule->read_function(m);
        if (mf == nullptr || !mf->test() || mf->type() < 0 || mf->type() >= MF_TYPE_COUNT) {
          return nullptr;
        }
        std::snprintf(buffer, sizeof buffer, "%s%d%s%d%s%d", U_RuleAbbreviation, r + 1,
                      U_InputAbbreviation, m + 1, U_OutputAbreviation, o + 1);
        store(mfs.get(), t, 0, MxPtr(mxCreateString(buffer)));
        std::snprintf(buffer, sizeof buffer, "%s", MF_NAMES[mf->type()]);
        for (char* c = buffer; *c != '\0'; ++c) *c = lower(*c);
        store(mfs.get(), t, 1, MxPtr(mxCreateString(buffer)));
        MxPtr params = row(mf->n_param());
        for (int p = 0; p < mf->n_param(); ++p) mxGetPr(params.get())[p] = fisParam(*mf, p);
        store(mfs.get(), t, 2, std::move(params));
      }
    }
    store(inputs.get(), m, 2, std::move(mfs));
  }
  return inputs;
}

// The output array: per output, one linear MF per rule, params [a1 ... anIn a0].
MxPtr writeOutputs(System& model) {
  int nIn = model.inputs();
  int nOut = model.outputs();
  MxPtr outputs = structRow(nOut, VARIABLE_FIELDS, 3);
  char buffer[64];
  for (int o = 0; o < nOut; ++o) {
    std::snprintf(buffer, sizeof buffer, "%s%d", U_FISOutput, o + 1);
    store(outputs.get(), o, 0, MxPtr(mxCreateString(buffer)));
    store(outputs.get(), o, 1, range(model.out_min(o), model.out_max(o)));
    MxPtr mfs = structRow(model.rules(o), MF_FIELDS, 3);
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      if (rule == nullptr) return nullptr;
      std::snprintf(buffer, sizeof buffer, "%s%d%s%d", U_RuleAbbreviation, r + 1,
                    U_OutputAbreviation, o + 1);
      store(mfs.get(), r, 0, MxPtr(mxCreateString(buffer)));
      store(mfs.get(), r, 1, MxPtr(mxCreateString("linear")));
      MxPtr params = row(nIn + 1);
      for (int i = 1; i <= nIn; ++i) mxGetPr(params.get())[i - 1] = rule->read_TSK(i);
      mxGetPr(params.get())[nIn] = rule->read_TSK(0);
      store(mfs.get(), r, 2, std::move(params));
    }
    store(outputs.get(), o, 2, std::move(mfs));
  }
  return outputs;
}

// The rule array: rule t (global number) names MF t on every input and its own
// consequent MF on its output.
MxPtr writeRules(System& model, size_t total) {
  int nIn = model.inputs();
  int nOut = model.outputs();
  MxPtr rules = structRow(total, RULE_FIELDS, 4);
  size_t t = 0;
  for (int o = 0; o < nOut; ++o) {
    for (int r = 0; r < model.rules(o); ++r, ++t) {
      MxPtr antecedent = row(nIn);
      for (int i = 0; i < nIn; ++i) mxGetPr(antecedent.get())[i] = static_cast<double>(t + 1);
      MxPtr consequent = row(nOut);
      mxGetPr(consequent.get())[o] = r + 1;
      store(rules.get(), t, 0, std::move(antecedent));
      store(rules.get(), t, 1, std::move(consequent));
      store(rules.get(), t, 2, MxPtr(mxCreateDoubleScalar(1.0)));
      store(rules.get(), t, 3, MxPtr(mxCreateDoubleScalar(1.0)));
    }
  }
  return rules;
}

}  // namespace

int FIS2System(const mxArray* fis, System& model) {
  if (fis == nullptr || !mxIsStruct(fis) || mxGetNumberOfFields(fis) < 10 ||
      mxGetNumberOfFields(fis) > 13) {
    mexPrintf("%s\n", E_NoFIS);
    mexPrintf("%s\n\n", U_SeeManual);
    return 0;
  }

  switch (methodIs(fis, "type", "SUGENO")) {
    case 0:
      return badStructure();
    case 2:
      mexPrintf("%s\n\n", E_NoSugeno);
      return 0;
  }
  switch (methodIs(fis, "andMethod", "PROD")) {
    case 0:
      mexPrintf("%s.\n", E_Model);
      mexPrintf("%s\n", E_NoFIS);
      mexPrintf("%s\n\n", U_SeeManual);
      return 0;
    case 2:
      mexPrintf("%s\n\n", E_NoProd);
      return 0;
  }
  switch (methodIs(fis, "defuzzMethod", "WTAVER")) {
    case 0:
      return badStructure();
    case 2:
      mexPrintf("%s\n\n", E_NoSumProm);
      return 0;
  }

  const mxArray* inputs = field(fis, 0, "input");
  const mxArray* outputs = field(fis, 0, "output");
  const mxArray* rules = field(fis, 0, "rule");
  if (!isStructList(inputs) || !isStructList(outputs) || !isStructList(rules)) {
    return badStructure();
  }
  size_t inCount = listLength(inputs);
  size_t outCount = listLength(outputs);
  size_t ruleCount = listLength(rules);
  if (outCount == 0) {
    mexPrintf("%s\n\n", E_NoOutputs);
    return 0;
  }
  if (inCount == 0) {
    mexPrintf("%s\n\n", E_NoInputs);
    return 0;
  }
  if (outCount > ruleCount) {
    mexPrintf("%s\n\n", E_NoRules);
    return 0;
  }
  const size_t intMax = static_cast<size_t>(INT_MAX);
  if (inCount > intMax || outCount > intMax || ruleCount > intMax) return badStructure();
  int nIn = static_cast<int>(inCount);
  int nOut = static_cast<int>(outCount);
  int nR = static_cast<int>(ruleCount);

  // First pass: weights, connections and consequents, before anything is built.
  std::vector<int> counts(nOut, 0);
  for (int i = 0; i < nR; ++i) {
    const mxArray* weight = field(rules, i, "weight");
    const mxArray* connection = field(rules, i, "connection");
    const mxArray* consequent = field(rules, i, "consequent");
    if (!isRealDouble(weight) || mxIsEmpty(weight)) return badStructure();
    if (mxGetScalar(weight) != 1.0) {
      mexPrintf("%s %d %s 1.\n\n", O_RuleWeigh, i + 1, O_DifferentOf);
      return 0;
    }
    if (!isRealDouble(connection) || mxIsEmpty(connection)) return badStructure();
    if (mxGetScalar(connection) != 1.0) {
      mexPrintf("%s %d %s 1, AND.\n\n", O_RuleConnection, i + 1, O_DifferentOf);
      return 0;
    }
    if (!isRealDouble(consequent)) return badStructure();
    if (columns(consequent) != outCount) {
      mexPrintf("%s %d %s", O_ConsequentSize, i + 1, O_IsNotCorrect);
      return 0;
    }
    bool named = false;
    for (int k = 0; k < nOut; ++k) {
      if (fisIndex(mxGetPr(consequent)[k]) < 1) continue;
      ++counts[k];
      if (named) {
        mexPrintf("%s\n", E_No1Conseq);
        return 0;
      }
      named = true;
    }
  }

  System read;
  read.initialize(nIn, nOut, counts.data());
  std::vector<double> minimum, maximum;
  if (!readRanges(outputs, outCount, minimum, maximum)) return badStructure();
  read.out_min(minimum.data());
  read.out_max(maximum.data());
  if (!readRanges(inputs, inCount, minimum, maximum)) return badStructure();
  read.in_min(minimum.data());
  read.in_max(maximum.data());

  // Second pass: from here on counts[k] is the number of rules of output k placed.
  std::fill(counts.begin(), counts.end(), 0);
  for (int j = 1; j <= nR; ++j) {
    const mxArray* antecedent = field(rules, j - 1, "antecedent");
    if (!isRealDouble(antecedent)) return badStructure();
    if (columns(antecedent) != inCount) {
      mexPrintf("%s %d %s", O_AntecedentSize, j, O_IsNotCorrect);
      return 0;
    }
    const double* consequent = mxGetPr(field(rules, j - 1, "consequent"));
    for (int k = 0; k < nOut; ++k) {
      long long c = fisIndex(consequent[k]);
      if (c < 1) continue;
      const mxArray* mfs = field(outputs, k, "mf");
      char type[MF_TYPE_LENGTH];
      if (mfs == nullptr || !mxIsStruct(mfs) || !namesElement(c, columns(mfs)) ||
          !readText(field(mfs, c - 1, "type"), type, MF_TYPE_LENGTH)) {
        mexPrintf("%s\n", E_Model);
        mexPrintf("%s %d.\n\n", E_Conseq, j);
        return 0;
      }
      bool linear = sameText(type, "LINEAR");
      const mxArray* params = field(mfs, c - 1, "params");
      Rule* rule = read.read_Rule(counts[k], k);
      if (rule == nullptr) {
        mexPrintf("%s\n", E_BadModel);
        return 0;
      }
      for (int l = 0; l < nIn; ++l) {
        if (!readAntecedent(inputs, fisIndex(mxGetPr(antecedent)[l]), j, l, *rule)) return 0;
        // Written after every input so that a consequent fault shows after the
        // first input's MF and before the second input is examined.
        if (!isRealDouble(params)) return badStructure();
        if (!readConsequent(params, linear, nIn, *rule)) return 0;
      }
      ++counts[k];
    }
  }

  model = read;
  return 1;
}

int System2FIS(System& model, mxArray* fis) {
  int nIn = model.inputs();
  int nOut = model.outputs();
  if (nOut < 1) {
    mexPrintf("%s\n", E_NoOutputs);
    return 0;
  }
  size_t total = 0;
  for (int o = 0; o < nOut; ++o) {
    if (model.rules(o) < 1) {
      mexPrintf("%s\n", E_NoRules);
      return 0;
    }
    total += static_cast<size_t>(model.rules(o));
  }
  if (nIn < 1) {
    mexPrintf("%s\n", E_NoInputs);
    return 0;
  }
  if (fis == nullptr || !mxIsStruct(fis) || mxGetNumberOfElements(fis) < 1 ||
      mxGetNumberOfFields(fis) < 10) {
    return 0;
  }

  const char* texts[] = {U_FISName, "sugeno", "prod", "probor", "wtaver", "prod", "max"};
  for (int f = 0; f < 7; ++f) store(fis, 0, f, MxPtr(mxCreateString(texts[f])));
  MxPtr inputs = writeInputs(model, total);
  if (inputs == nullptr) return 0;
  store(fis, 0, 7, std::move(inputs));
  MxPtr outputs = writeOutputs(model);
  if (outputs == nullptr) return 0;
  store(fis, 0, 8, std::move(outputs));
  store(fis, 0, 9, writeRules(model, total));
  return 1;
}

int readModel(const mxArray* source, System& model) {
  if (source == nullptr) return 0;
  if (mxIsChar(source)) {
    char name[NAME_LENGTH];
    if (mxGetString(source, name, NAME_LENGTH) != 0) return 0;
    size_t length = std::strlen(name);
    // The extension is the last three characters; no full stop is needed.
    if (length < 3) return 0;
    const char* extension = name + length - 3;
    if (sameText(extension, "FIS")) {
      MxPtr argument(mxCreateString(name));
      mxArray* argv[] = {argument.get()};
      mxArray* result[] = {nullptr};
      // Without the trap an error inside readfis would end this MEX call,
      // raising the error out of subsystem; with it the call returns a status.
      mexSetTrapFlag(1);
      int status = mexCallMATLAB(1, result, 1, argv, "readfis");
      MxPtr fis(result[0]);  // ours to destroy, also after a failed call
      if (status != 0 || fis == nullptr) return 0;
      return FIS2System(fis.get(), model) ? 1 : 0;
    }
    if (sameText(extension, "TXT")) return TXT2System(name, model) ? 1 : 0;
    return 0;
  }
  if (mxIsStruct(source) && mxGetNumberOfFields(source) >= 10 &&
      mxGetNumberOfFields(source) <= 13) {
    return FIS2System(source, model) ? 1 : 0;
  }
  return 0;
}
