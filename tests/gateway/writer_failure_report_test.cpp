// The writer-failure report, for a writer that fails. The readers never hand the writer a
// model it refuses, so this executable stands in for the FIS bridge: its
// readModel gives a complete model and its System2FIS fails after storing a
// field. The gateway and the rest of the library are the real ones. The
// stand-ins also run out of memory on demand: the gateway then says so and
// gives the report of the step, and the call returns as any failed call does.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "matlab/aux_matlab.h"
#include "mex_host.h"

namespace {

int writer_calls = 0;
bool reader_out_of_memory = false;
bool writer_out_of_memory = false;

}  // namespace

int readModel(const mxArray*, System& model) {
  if (reader_out_of_memory) throw std::bad_alloc();
  int rules[] = {1};
  System read(1, 1, rules);
  read.read_Rule(0, 0)->change_function(TRIMF, 0);
  model = read;
  return 1;
}

int System2FIS(System&, mxArray* fis) {
  ++writer_calls;
  if (writer_out_of_memory) throw std::bad_alloc();
  mxSetFieldByNumber(fis, 0, 0, mxCreateString("Unnamed"));  // destroyed with the structure
  return 0;
}

namespace {

// Calls the gateway as subsystem('any.txt', 1, 1) with one result slot; the
// call must return (not be ended by an error), print the lines before the
// report and the report, and fill no slot.
void expect_report(const char* report, const std::string& before = "") {
  MxArrayPtr model(mxCreateString("any.txt"));
  MxArrayPtr outputs(mxCreateDoubleScalar(1.0));
  MxArrayPtr rules(mxCreateDoubleScalar(1.0));
  const mxArray* prhs[] = {model.get(), outputs.get(), rules.get()};
  mxArray* plhs[1] = {nullptr};
  mexhost::Capture capture;
  EXPECT_EQ(mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem"), 0);
  EXPECT_EQ(capture.text(),
            before + "??? Error using ==> " + GATEWAY_SOURCE + "\b\b\b\n" + report + "\n\n");
  EXPECT_EQ(plhs[0], nullptr);
}

TEST(GATEWAY_SUITE, ReportsAFailedFillAndLeavesTheResultSlotEmpty) {
  expect_report("Error writing FIS.");
  EXPECT_EQ(writer_calls, 1);
}

TEST(GATEWAY_SUITE, MemoryThatRunsOutGivesTheReportOfTheStep) {
  struct Case {
    bool reader, writer;
    const char* report;
  } cases[] = {{true, false, "Error reading model."}, {false, true, "Error writing FIS."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    reader_out_of_memory = c.reader;
    writer_out_of_memory = c.writer;
    expect_report(c.report, "Not enough memory for this call.\n");
  }
  reader_out_of_memory = writer_out_of_memory = false;
}

}  // namespace
