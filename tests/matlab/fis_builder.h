// Builds FIS structures for the tests from a plain description, and compares models.
#ifndef TSK_TESTS_MATLAB_FIS_BUILDER_H
#define TSK_TESTS_MATLAB_FIS_BUILDER_H

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "matlab/fis_fields.h"
#include "mex.h"
#include "mex_host.h"
#include "model/system.h"

namespace fistest {

// A Gaussian's sigma as the TXT and model side hold it is the FIS sigma
// times the square root of 2.
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The field names of each level of a FIS structure, in order, as the Fuzzy
// Logic Toolbox names them: what the code's own table is checked against.
using Names = std::vector<std::string>;
inline const Names kTopFieldNames = {"name",         "type",      "andMethod", "orMethod",
                                     "defuzzMethod", "impMethod", "aggMethod", "input",
                                     "output",       "rule"};
inline const Names kVariableFieldNames = {"name", "range", "mf"};
inline const Names kMfFieldNames = {"name", "type", "params"};
inline const Names kRuleFieldNames = {"antecedent", "consequent", "weight", "connection"};

// The structure's fields are exactly these names, in this order.
inline void expect_field_names(const mxArray* s, const Names& names) {
  ASSERT_EQ(mxGetNumberOfFields(s), static_cast<int>(names.size()));
  for (size_t f = 0; f < names.size(); ++f) {
    const char* name = mxGetFieldNameByNumber(s, static_cast<int>(f));
    EXPECT_EQ(name ? name : "<none>", names[f]) << "field " << f + 1;
  }
}

struct FisMF {
  std::string type;
  std::vector<double> params;
};

struct FisVariable {
  std::vector<double> range{-100.0, 100.0};
  std::vector<FisMF> mf;
};

struct FisRule {
  std::vector<double> antecedent;
  std::vector<double> consequent;
  double weight = 1.0;
  double connection = 1.0;
};

struct Fis {
  std::string type = "sugeno";
  std::string andMethod = "prod";
  std::string orMethod = "probor";
  std::string defuzzMethod = "wtaver";
  std::string impMethod = "prod";
  std::string aggMethod = "max";
  std::vector<FisVariable> input;
  std::vector<FisVariable> output;
  std::vector<FisRule> rule;
  int extra_fields = 0;  // fields added after the ten standard ones
};

inline mxArray* double_row(const std::vector<double>& values) {
  mxArray* row = mxCreateDoubleMatrix(1, values.size(), mxREAL);
  for (size_t k = 0; k < values.size(); ++k) mxGetPr(row)[k] = values[k];
  return row;
}

template <size_t N>
std::vector<const char*> fields_of(const char* const (&fields)[N]) {
  return std::vector<const char*>(fields, fields + N);
}

// A sparse double array equal to the full double array given: its nonzeros,
// column by column.
inline mxArray* sparse_of(const mxArray* full) {
  const size_t m = mxGetM(full), count = mxGetNumberOfElements(full);
  const size_t n = m == 0 ? 0 : count / m;
  const double* values = mxGetPr(full);
  size_t nonzeros = 0;
  for (size_t k = 0; k < count; ++k) nonzeros += values[k] != 0.0;
  mxArray* sparse = mxCreateSparse(m, n, nonzeros, mxREAL);
  size_t p = 0;
  for (size_t j = 0; j < n; ++j) {
    mxGetJc(sparse)[j] = p;
    for (size_t i = 0; i < m; ++i) {
      if (values[j * m + i] == 0.0) continue;
      mxGetIr(sparse)[p] = i;
      mxGetPr(sparse)[p++] = values[j * m + i];
    }
  }
  mxGetJc(sparse)[n] = p;
  return sparse;
}

// Names of the fields of a structure level that the description leaves out,
// given as paths such as "rule.weight" or "input.mf.params".
using Omitted = std::set<std::string>;

inline mxArray* struct_row(size_t n, std::vector<const char*> names, const std::string& path,
                           const Omitted& omit) {
  std::vector<const char*> kept;
  for (const char* name : names) {
    if (omit.count(path + name) == 0) kept.push_back(name);
  }
  return mxCreateStructMatrix(1, n, static_cast<int>(kept.size()), kept.data());
}

// Stores value when the structure has the field, destroys it otherwise.
inline void put(mxArray* s, size_t i, const char* name, mxArray* value) {
  if (mxGetFieldNumber(s, name) >= 0) {
    mxSetField(s, i, name, value);
  } else {
    mxDestroyArray(value);
  }
}

inline mxArray* variables(const std::vector<FisVariable>& list, const std::string& path,
                          const std::string& kind, const Omitted& omit) {
  mxArray* s = struct_row(list.size(), fields_of(kVariableFields), path + ".", omit);
  for (size_t v = 0; v < list.size(); ++v) {
    put(s, v, "name", mxCreateString((kind + std::to_string(v + 1)).c_str()));
    put(s, v, "range", double_row(list[v].range));
    const std::vector<FisMF>& mfs = list[v].mf;
    mxArray* m = struct_row(mfs.size(), fields_of(kMfFields), path + ".mf.", omit);
    for (size_t k = 0; k < mfs.size(); ++k) {
      put(m, k, "name", mxCreateString(("mf" + std::to_string(k + 1)).c_str()));
      put(m, k, "type", mxCreateString(mfs[k].type.c_str()));
      put(m, k, "params", double_row(mfs[k].params));
    }
    put(s, v, "mf", m);
  }
  return s;
}

// The structure as readfis returns it; the caller owns it.
inline MxArrayPtr to_struct(const Fis& fis, const Omitted& omit = {}) {
  std::vector<std::string> extras;
  for (int e = 0; e < fis.extra_fields; ++e) extras.push_back("extra" + std::to_string(e + 1));
  std::vector<const char*> names = fields_of(kFisFields);
  for (const std::string& e : extras) names.push_back(e.c_str());
  mxArray* s = struct_row(1, names, "", omit);
  put(s, 0, "name", mxCreateString("test"));
  put(s, 0, "type", mxCreateString(fis.type.c_str()));
  put(s, 0, "andMethod", mxCreateString(fis.andMethod.c_str()));
  put(s, 0, "orMethod", mxCreateString(fis.orMethod.c_str()));
  put(s, 0, "defuzzMethod", mxCreateString(fis.defuzzMethod.c_str()));
  put(s, 0, "impMethod", mxCreateString(fis.impMethod.c_str()));
  put(s, 0, "aggMethod", mxCreateString(fis.aggMethod.c_str()));
  put(s, 0, "input", variables(fis.input, "input", "in", omit));
  put(s, 0, "output", variables(fis.output, "output", "out", omit));
  mxArray* rules = struct_row(fis.rule.size(), fields_of(kRuleFields), "rule.", omit);
  for (size_t r = 0; r < fis.rule.size(); ++r) {
    put(rules, r, "antecedent", double_row(fis.rule[r].antecedent));
    put(rules, r, "consequent", double_row(fis.rule[r].consequent));
    put(rules, r, "weight", mxCreateDoubleScalar(fis.rule[r].weight));
    put(rules, r, "connection", mxCreateDoubleScalar(fis.rule[r].connection));
  }
  put(s, 0, "rule", rules);
  for (const std::string& e : extras) put(s, 0, e.c_str(), mxCreateDoubleScalar(0.0));
  return MxArrayPtr(s);
}

// Replaces the value of a field, destroying the old one.
inline void replace(mxArray* s, size_t i, const char* name, mxArray* value) {
  mxArray* old = mxGetField(s, i, name);
  mxSetField(s, i, name, value);
  mxDestroyArray(old);
}

// A rows-by-cols structure array of copies of the list's elements, in their
// order and again from the first when the list is shorter.
inline mxArray* reshaped(const mxArray* list, mwSize rows, mwSize cols) {
  std::vector<const char*> names;
  for (int f = 0; f < mxGetNumberOfFields(list); ++f)
    names.push_back(mxGetFieldNameByNumber(list, f));
  const mwSize dims[] = {rows, cols};
  mxArray* result = mxCreateStructArray(2, dims, static_cast<int>(names.size()), names.data());
  for (size_t e = 0; e < rows * cols; ++e)
    for (int f = 0; f < static_cast<int>(names.size()); ++f) {
      const mxArray* value = mxGetFieldByNumber(list, e % mxGetNumberOfElements(list), f);
      mxSetFieldByNumber(result, e, f, mxDuplicateArray(value));
    }
  return result;
}

// A field value of a structure, borrowed (null when absent).
inline const mxArray* get(const mxArray* s, const char* name, size_t i = 0) {
  return mxGetField(s, i, name);
}

inline std::string text_value_of(const mxArray* value) {
  if (value == nullptr || !mxIsChar(value)) return "<not text>";
  std::vector<char> buffer(mxGetNumberOfElements(value) + 1);
  mxGetString(value, buffer.data(), buffer.size());
  return buffer.data();
}

inline std::vector<double> doubles_of(const mxArray* value) {
  if (value == nullptr || !mxIsDouble(value)) return {-12345.0};
  const double* p = mxGetPr(value);
  return std::vector<double>(p, p + mxGetNumberOfElements(value));
}

// The seven texts the writer puts into every FIS structure.
inline void expect_fixed_texts(const mxArray* fis) {
  const struct {
    const char* field;
    const char* text;
  } texts[] = {{"name", "Unnamed"},    {"type", "sugeno"},         {"andMethod", "prod"},
               {"orMethod", "probor"}, {"defuzzMethod", "wtaver"}, {"impMethod", "prod"},
               {"aggMethod", "max"}};
  for (const auto& t : texts) EXPECT_EQ(text_value_of(get(fis, t.field)), t.text) << t.field;
}

// Every count, range, type, parameter and coefficient of the two models equal.
inline void expect_same_model(System& actual, System& expected) {
  ASSERT_EQ(actual.inputs(), expected.inputs());
  ASSERT_EQ(actual.outputs(), expected.outputs());
  for (int i = 0; i < expected.inputs(); ++i) {
    EXPECT_DOUBLE_EQ(actual.in_min(i), expected.in_min(i)) << "input " << i;
    EXPECT_DOUBLE_EQ(actual.in_max(i), expected.in_max(i)) << "input " << i;
  }
  for (int o = 0; o < expected.outputs(); ++o) {
    EXPECT_DOUBLE_EQ(actual.out_min(o), expected.out_min(o)) << "output " << o;
    EXPECT_DOUBLE_EQ(actual.out_max(o), expected.out_max(o)) << "output " << o;
    ASSERT_EQ(actual.rules(o), expected.rules(o)) << "output " << o;
    for (int r = 0; r < expected.rules(o); ++r) {
      Rule* a = actual.read_Rule(r, o);
      Rule* e = expected.read_Rule(r, o);
      for (int j = 0; j <= expected.inputs(); ++j) {
        EXPECT_DOUBLE_EQ(a->read_TSK(j), e->read_TSK(j)) << "rule " << r << " of output " << o;
      }
      for (int i = 0; i < expected.inputs(); ++i) {
        Membership* am = a->read_function(i);
        Membership* em = e->read_function(i);
        ASSERT_NE(am, nullptr);
        ASSERT_NE(em, nullptr);
        ASSERT_EQ(am->type(), em->type()) << "rule " << r << " of output " << o << ", input " << i;
        for (int p = 0; p < em->n_param(); ++p) {
          EXPECT_DOUBLE_EQ(am->read(p), em->read(p))
              << "rule " << r << " of output " << o << ", input " << i << ", param " << p;
        }
      }
    }
  }
}

// Sets the function of input i of rule r of output o, and its parameters.
inline void set_mf(System& model, int r, int o, int i, TYPE_MF t, std::vector<double> params) {
  Rule* rule = model.read_Rule(r, o);
  rule->change_function(t, i);
  for (size_t p = 0; p < params.size(); ++p) rule->read_function(i)->edit(p, params[p]);
}

// Lower and upper ends of every input, then of every output.
inline void set_ranges(System& model, std::vector<double> in_min, std::vector<double> in_max,
                       std::vector<double> out_min, std::vector<double> out_max) {
  model.in_min(in_min.data());
  model.in_max(in_max.data());
  model.out_min(out_min.data());
  model.out_max(out_max.data());
}

inline void set_tsk(System& model, int r, int o, std::vector<double> tsk) {
  for (size_t j = 0; j < tsk.size(); ++j) model.read_Rule(r, o)->write_TSK(tsk[j], j);
}

}  // namespace fistest

#endif
