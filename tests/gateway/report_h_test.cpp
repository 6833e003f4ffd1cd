// Report H, for a writer that fails. The readers never hand the writer a
// model it refuses, so this executable stands in for the FIS bridge: its
// readModel gives a complete model and its System2FIS fails after storing a
// field. The gateway and the rest of the library are the real ones.
#include <gtest/gtest.h>

#include <string>

#include "matlab/aux_matlab.h"
#include "mex_host.h"

namespace {

int writerCalls = 0;

}  // namespace

int readModel(const mxArray*, System& model) {
  int rules[] = {1};
  System read(1, 1, rules);
  read.read_Rule(0, 0)->change_function(TRIMF, 0);
  model = read;
  return 1;
}

int System2FIS(System&, mxArray* fis) {
  ++writerCalls;
  mxSetFieldByNumber(fis, 0, 0, mxCreateString("Unnamed"));  // destroyed with the structure
  return 0;
}

namespace {

TEST(GATEWAY_SUITE, reports_a_failed_fill_and_leaves_the_result_slot_empty) {
  mexhost::Array model(mxCreateString("any.txt"));
  mexhost::Array outputs(mxCreateDoubleScalar(1.0));
  mexhost::Array rules(mxCreateDoubleScalar(1.0));
  const mxArray* prhs[] = {model.get(), outputs.get(), rules.get()};
  mxArray* plhs[1] = {nullptr};
  mexhost::Capture capture;
  EXPECT_EQ(mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem"), 0);
  EXPECT_EQ(capture.text(), std::string("??? Error using ==> ") + GATEWAY_SOURCE +
                                "\b\b\b\nError writing FIS.\n\n");
  EXPECT_EQ(writerCalls, 1);
  EXPECT_EQ(plhs[0], nullptr);
}

}  // namespace
