/*
 * Checks how the names and ranges of a FIS structure are read and turned into display labels. Each
 * test builds a structure from a Fis description, may damage it through the mx calls, and passes
 * it to read_fis_names, whose result 1 or 0 tells acceptance from refusal. A lone bad name or
 * range costs only that value, while a wrong overall shape refuses the structure.
 */
#include "matlab/fis_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fis_builder.h"
#include "model/constants.h"

using namespace fistest;

namespace {

Fis two_in_one_out() {
  Fis fis;
  fis.input = {{{0.0, 40.0}, {{"trimf", {0, 1, 2}}}}, {{-1.0, 1.0}, {{"trimf", {0, 1, 2}}}}};
  fis.output = {{{5.0, 6.0}, {{"linear", {1, 2, 3}}}}};
  fis.rule = {{{1, 1}, {1}}};
  return fis;
}

TEST(FisNames, ReadsTheNamesAndRangesTheStructureGives) {
  MxArrayPtr fis = to_struct(two_in_one_out());  // names test, in1, in2, out1
  FisNames names;
  ASSERT_EQ(read_fis_names(fis.get(), names), 1);
  EXPECT_EQ(names.name, "test");
  ASSERT_EQ(names.inputs.size(), 2u);
  ASSERT_EQ(names.outputs.size(), 1u);
  EXPECT_EQ(names.inputs[0].name, "in1");
  EXPECT_EQ(names.inputs[1].name, "in2");
  EXPECT_EQ(names.outputs[0].name, "out1");
  EXPECT_EQ(names.inputs[0].min, 0.0);
  EXPECT_EQ(names.inputs[0].max, 40.0);
  EXPECT_EQ(names.outputs[0].min, 5.0);
  EXPECT_EQ(names.outputs[0].max, 6.0);
}

TEST(FisNames, WhatIsMissingOrOfAnotherClassReadsAsNoNameAndTheDefaultRange) {
  MxArrayPtr fis = to_struct(two_in_one_out(), {"input.name", "output.range"});
  // Index 1 is the second input; the first keeps its good range, so the fallback must work per
  // variable.
  replace(mxGetField(fis.get(), 0, "input"), 1, "range", double_row({3.0}));
  replace(fis.get(), 0, "name", mxCreateDoubleScalar(7.0));
  FisNames names;
  ASSERT_EQ(read_fis_names(fis.get(), names), 1);
  EXPECT_EQ(names.name, "");
  EXPECT_EQ(names.inputs[0].name, "");
  EXPECT_EQ(names.inputs[0].max, 40.0);
  EXPECT_EQ(names.inputs[1].min, -100.0);  // one value is not a range
  EXPECT_EQ(names.inputs[1].max, 100.0);
  EXPECT_EQ(names.outputs[0].name, "out1");
  EXPECT_EQ(names.outputs[0].min, -100.0);
  // An empty name is replaced by a label numbered from 1, while output 1 keeps its own name.
  EXPECT_EQ(variable_labels(names.inputs, U_FISInput),
            (std::vector<std::string>{"Input1", "Input2"}));
  EXPECT_EQ(variable_labels(names.outputs, U_FISOutput), (std::vector<std::string>{"out1"}));
}

TEST(FisNames, RefusesWhatIsNotAFisStructureAndClearsTheNames) {
  MxArrayPtr number(mxCreateDoubleScalar(1.0));
  MxArrayPtr not_list = to_struct(two_in_one_out());
  // The input list stays good here, yet a text in place of the output list must refuse the whole
  // structure.
  replace(not_list.get(), 0, "output", mxCreateString("x"));
  MxArrayPtr empty = to_struct(Fis{});  // no inputs, outputs or rules: still a structure
  FisNames names;
  names.name = "stale";
  EXPECT_EQ(read_fis_names(number.get(), names), 0);
  EXPECT_EQ(names.name, "");
  EXPECT_EQ(read_fis_names(nullptr, names), 0);
  EXPECT_EQ(read_fis_names(not_list.get(), names), 0);
  EXPECT_TRUE(names.inputs.empty());
  EXPECT_EQ(read_fis_names(empty.get(), names), 1);
  EXPECT_TRUE(names.inputs.empty());
  EXPECT_TRUE(names.outputs.empty());
}

}  // namespace
