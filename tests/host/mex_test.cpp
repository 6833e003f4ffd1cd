/*
 * Checks the MEX host that the tests run gateways in: printing and its capture, the boundary
 * around a call, and calls to functions by name. Small MEX functions that fill, fail or throw are
 * passed to mexhost::call or registered and reached through mexCallMATLAB; the tests then compare
 * the status, the printed text and the result slots. The frame_object_destroyed flag, the
 * registered names and the last error outlive a single call, so tests reset the flag before
 * relying on it and remove the names they register.
 */
#include "mex.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "matlab/mx_array.h"
#include "mex_host.h"

using mexhost::Capture;

namespace {

TEST(MexPrintf, CaptureHoldsExactlyWhatWasPrinted) {
  Capture capture;
  // The return value counts characters as printf does: 20 for the sentence and 2 for the newlines.
  EXPECT_EQ(mexPrintf("%s\n\n", "Error reading model."), 22);
  // Backspaces are captured as plain characters; they do not erase the end of the file name.
  mexPrintf("??? Error using ==> %s\b\b\b\n%s\n\n", "subsystem.cpp", "Error writing FIS.");
  mexPrintf("%s %d %s 1.\n\n", "The rule's weigh:", 3, "is different of");
  mexPrintf("%s", "");
  EXPECT_EQ(capture.text(),
            "Error reading model.\n\n"
            "??? Error using ==> subsystem.cpp\b\b\b\nError writing FIS.\n\n"
            "The rule's weigh: 3 is different of 1.\n\n");
}

// The expected text has 100008 characters, so formatting into a buffer of some modest fixed size
// would fail here.
TEST(MexPrintf, LongTextsAreNotCut) {
  const std::string line(100000, 'x');
  Capture capture;
  mexPrintf("<%s|%d>", line.c_str(), 12345);
  EXPECT_EQ(capture.text(), "<" + line + "|12345>");
}

TEST(MexPrintf, CapturesNestAndTextGoesToTheInnermostOnly) {
  Capture outer;
  mexPrintf("a");
  {
    Capture inner;
    mexPrintf("b");
    EXPECT_EQ(inner.text(), "b");
  }
  mexPrintf("c");
  EXPECT_EQ(outer.text(), "ac");
  // The variable outer is still in scope, so the empty string relies on its text having been taken
  // by the check above; otherwise "ac" would come back.
  EXPECT_EQ(mexhost::end_capture(), "");  // none open
}

TEST(MexPrintf, PrintsToStandardOutputWithoutACapture) {
  testing::internal::CaptureStdout();
  mexPrintf("%s=%d\n", "NumInputs", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "NumInputs=2\n");
}

// Functions run through the call boundary by the tests below.
bool frame_object_destroyed = false;
// Makes stack unwinding visible: the flag turns true only if ending a call runs the destructors of
// the function's locals. A test must set it to false first, since an earlier test may have left it
// true.
struct FrameObject {
  ~FrameObject() { frame_object_destroyed = true; }
};

// Doubles the first argument, or gives 0 when there is none, so prhs may be null if nrhs is 0.
// Slot 0 is checked and filled even for nlhs 0, because a MEX function may set its first result
// unasked.
void fills_and_returns(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // MATLAB hands over empty slots; a stale pointer would be a host fault.
  for (int i = 0; i < (nlhs > 0 ? nlhs : 1); ++i) ASSERT_EQ(plhs[i], nullptr);
  plhs[0] = mxCreateDoubleScalar(nrhs > 0 ? 2.0 * mxGetScalar(prhs[0]) : 0.0);
}

// Fills the slot before ending, so that the host has a half-made result to destroy. The "% w" in
// the message would be garbled if the text were ever used as a format string.
void fills_then_ends(int, mxArray* plhs[], int, const mxArray*[]) {
  FrameObject object;
  plhs[0] = mxCreateString("half done");
  mexErrMsgTxt("Invalid model: 100% wrong.");
}

// Ends through fail() after printing its own line; the host must add no report to it.
void fails_quietly(int, mxArray* plhs[], int, const mxArray*[]) {
  mexPrintf("quiet: my own report\n");
  plhs[0] = mxCreateDoubleScalar(1.0);
  mexhost::fail();
}

void runs_out_of_memory(int, mxArray*[], int, const mxArray*[]) { throw std::bad_alloc(); }

void throws_runtime_error(int, mxArray*[], int, const mxArray*[]) {
  throw std::runtime_error("bad thing");
}

// An int is not a std::exception, so only a catch-all handler at the boundary can stop it.
void throws_int(int, mxArray*[], int, const mxArray*[]) { throw 7; }

// The same empty slot is a success for mexhost::call but a failure for mexCallMATLAB when a result
// was requested.
void fills_nothing(int, mxArray*[], int, const mxArray*[]) {}

TEST(CallBoundary, AReturningCallHandsItsResultsToTheCaller) {
  MxArrayPtr arg(mxCreateDoubleScalar(21.0));
  const mxArray* prhs[] = {arg.get()};
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(&arg)};  // stale value, replaced by null
  Capture capture;
  EXPECT_EQ(mexhost::call(fills_and_returns, 1, plhs, 1, prhs), 0);
  EXPECT_EQ(capture.text(), "");
  // The caller owns a returned result and has to destroy it.
  MxArrayPtr result(plhs[0]);
  EXPECT_EQ(mxGetScalar(result.get()), 42.0);
  EXPECT_EQ(mxGetScalar(arg.get()), 21.0);
}

TEST(CallBoundary, NoRequestedResultStillGetsASlot) {
  mxArray* ans = nullptr;
  EXPECT_EQ(mexhost::call(fills_and_returns, 0, &ans, 0, nullptr), 0);
  MxArrayPtr result(ans);
  EXPECT_NE(result, nullptr);
  // With no slot array the result is destroyed (LeakSanitizer checks it).
  EXPECT_EQ(mexhost::call(fills_and_returns, 0, nullptr, 0, nullptr), 0);
}

TEST(CallBoundary, ErrorMessageEndsTheCallAndIsReported) {
  frame_object_destroyed = false;
  // Left uninitialized on purpose of the check below: the null found there must have been written
  // by the host.
  mxArray* plhs[1];
  Capture capture;
  EXPECT_EQ(mexhost::call(fills_then_ends, 1, plhs, 0, nullptr, "subsystem"), 1);
  EXPECT_EQ(capture.text(), "Error using subsystem\nInvalid model: 100% wrong.\n");
  EXPECT_EQ(plhs[0], nullptr);  // the half-made result was destroyed
  EXPECT_TRUE(frame_object_destroyed);
}

TEST(CallBoundary, FailuresAndTheirReports) {
  struct Case {
    mexhost::MexFunction fn;
    const char* printed;
  };
  const Case cases[] = {
      {fails_quietly, "quiet: my own report\n"},
      {runs_out_of_memory, "Error using f\nOut of memory.\n"},
      {throws_runtime_error, "Error using f\nbad thing\n"},
      {throws_int, "Error using f\nUnexpected unknown exception from MEX file.\n"},
  };
  // Two slots are requested though at most one gets filled, so both the destroyed result and the
  // untouched slot must end up null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    mxArray* plhs[2];
    Capture capture;
    EXPECT_EQ(mexhost::call(c.fn, 2, plhs, 0, nullptr, "f"), 1);
    EXPECT_EQ(capture.text(), c.printed);
    EXPECT_EQ(plhs[0], nullptr);
    EXPECT_EQ(plhs[1], nullptr);
  }
}

void ends_with_identifier(int, mxArray* plhs[], int, const mxArray*[]) {
  FrameObject object;
  plhs[0] = mxCreateString("half done");
  // The argument "100%" puts a percent sign into the finished message, which shows that the
  // message is not formatted a second time.
  mexErrMsgIdAndTxt("tsk:model", "%s has %d outputs, not %s", "plant.fis", 2, "100%");
}

TEST(CallBoundary, AnErrorWithAnIdentifierEndsTheCallAndKeepsBoth) {
  frame_object_destroyed = false;
  mxArray* plhs[1];
  Capture capture;
  EXPECT_EQ(mexhost::call(ends_with_identifier, 1, plhs, 0, nullptr, "tskeval"), 1);
  EXPECT_EQ(capture.text(), "Error using tskeval\nplant.fis has 2 outputs, not 100%\n");
  EXPECT_EQ(plhs[0], nullptr);
  EXPECT_TRUE(frame_object_destroyed);
  EXPECT_EQ(mexhost::last_error().identifier, "tsk:model");
  EXPECT_EQ(mexhost::last_error().message, "plant.fis has 2 outputs, not 100%");

  // mexErrMsgTxt has no identifier; a call that returns clears both.
  EXPECT_EQ(mexhost::call(fills_then_ends, 1, plhs, 0, nullptr), 1);
  EXPECT_EQ(mexhost::last_error().identifier, "");
  EXPECT_EQ(mexhost::last_error().message, "Invalid model: 100% wrong.");
  // A successful call also resets the last error, so it has to be read before the next call.
  EXPECT_EQ(mexhost::call(fills_and_returns, 1, plhs, 0, nullptr), 0);
  mxDestroyArray(plhs[0]);
  EXPECT_EQ(mexhost::last_error().message, "");
}

TEST(CallBoundary, AResultLeftUnfilledIsNullAndNoFailure) {
  mxArray* plhs[1];
  EXPECT_EQ(mexhost::call(fills_nothing, 1, plhs, 0, nullptr), 0);
  EXPECT_EQ(plhs[0], nullptr);
}

TEST(CallBoundary, ACallAfterAnEndedCallStartsAfresh) {
  mxArray* plhs[1];
  Capture capture;
  EXPECT_EQ(mexhost::call(fills_then_ends, 1, plhs, 0, nullptr), 1);
  EXPECT_EQ(mexhost::call(fills_and_returns, 1, plhs, 0, nullptr), 0);
  mxDestroyArray(plhs[0]);
}

// EXPECT_DEATH runs each statement in a child process and matches its error output, so the abort
// does not end the test program.
TEST(CallBoundaryDeathTest, ErrorMessageOutsideAnyCallAborts) {
  EXPECT_DEATH(mexErrMsgTxt("no call running"), "Error outside a MEX call: no call running");
  EXPECT_DEATH(mexhost::fail(), "Error outside a MEX call");
  EXPECT_DEATH(mexErrMsgIdAndTxt("tsk:file", "no %s", "call"), "Error outside a MEX call: no call");
}

TEST(MexCallMATLAB, UnknownNameFailsWithAReport) {
  // The slot starts with a non-null value, so the null checked below proves that a failed lookup
  // clears it.
  mxArray* plhs[1] = {reinterpret_cast<mxArray*>(&plhs)};
  MxArrayPtr arg(mxCreateString("model.fis"));
  mxArray* prhs[] = {arg.get()};
  Capture capture;
  EXPECT_NE(mexCallMATLAB(1, plhs, 1, prhs, "readfiz"), 0);
  EXPECT_EQ(capture.text(), "Undefined function 'readfiz'.\n");
  EXPECT_EQ(plhs[0], nullptr);
  EXPECT_NE(mexCallMATLAB(1, plhs, 1, prhs, nullptr), 0);
}

TEST(MexCallMATLAB, CallsARegisteredFunctionByName) {
  mexhost::register_function("twice", fills_and_returns);
  MxArrayPtr arg(mxCreateDoubleScalar(1.5));
  mxArray* prhs[] = {arg.get()};
  mxArray* plhs[1];
  EXPECT_EQ(mexCallMATLAB(1, plhs, 1, prhs, "twice"), 0);
  MxArrayPtr result(plhs[0]);
  EXPECT_EQ(mxGetScalar(result.get()), 3.0);
  // Without a requested result the function's ans is destroyed.
  EXPECT_EQ(mexCallMATLAB(0, nullptr, 1, prhs, "twice"), 0);

  // Registering null removes the name. The slot still holds the array owned by result, so the next
  // call may overwrite that pointer but must not destroy it.
  mexhost::register_function("twice", nullptr);
  Capture capture;
  EXPECT_NE(mexCallMATLAB(1, plhs, 1, prhs, "twice"), 0);
  EXPECT_EQ(capture.text(), "Undefined function 'twice'.\n");
}

TEST(MexCallMATLAB, FailedCallsGiveAStatusAndNoResults) {
  mexhost::register_function("ends", fills_then_ends);
  mexhost::register_function("quiet", fails_quietly);
  mexhost::register_function("nothing", fills_nothing);
  struct Case {
    const char* name;
    const char* printed;
  };
  const Case cases[] = {
      {"ends", "Error using ends\nInvalid model: 100% wrong.\n"},
      {"quiet", "quiet: my own report\n"},
      {"nothing",
       "Error using nothing\nOne or more output arguments not assigned during call to "
       "'nothing'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mxArray* plhs[1];
    Capture capture;
    EXPECT_NE(mexCallMATLAB(1, plhs, 0, nullptr, c.name), 0);
    EXPECT_EQ(capture.text(), c.printed);
    EXPECT_EQ(plhs[0], nullptr);
  }
  // Registrations last beyond the test, so the names are removed for those that follow.
  for (const char* name : {"ends", "quiet", "nothing"}) mexhost::register_function(name, nullptr);
}

// A MEX function that calls another one which fails: only the inner call ends.
void calls_a_failing_function(int, mxArray* plhs[], int, const mxArray*[]) {
  mxArray* inner[1];
  const int status = mexCallMATLAB(1, inner, 0, nullptr, "ends");
  // Reached only because the inner error stops at the inner call; its nonzero status becomes the
  // outer result.
  plhs[0] = mxCreateDoubleScalar(status);
}

TEST(MexCallMATLAB, AFailingInnerCallEndsOnlyItself) {
  mexhost::register_function("ends", fills_then_ends);
  mxArray* plhs[1];
  Capture capture;
  // The outer call succeeds, and the one report printed names "ends", not "outer".
  EXPECT_EQ(mexhost::call(calls_a_failing_function, 1, plhs, 0, nullptr, "outer"), 0);
  EXPECT_EQ(capture.text(), "Error using ends\nInvalid model: 100% wrong.\n");
  MxArrayPtr status(plhs[0]);
  EXPECT_NE(mxGetScalar(status.get()), 0.0);
  mexhost::register_function("ends", nullptr);
}

TEST(MexCallMATLAB, ConvertToStructGivesACopyOfWhatAnObjectHolds) {
  const char* fields[] = {"name"};
  mxArray* contents = mxCreateStructMatrix(1, 1, 1, fields);
  mxSetField(contents, 0, "name", mxCreateString("plant"));
  // The raw pointer contents is kept only to compare addresses below; the test does not destroy
  // it.
  MxArrayPtr object(mexhost::create_object("sugfis", contents));
  mxArray* prhs[] = {object.get()};
  mxArray* plhs[1];
  // An assertion that stops the test, since the lines below read the result.
  ASSERT_EQ(mexCallMATLAB(1, plhs, 1, prhs, "convertToStruct"), 0);
  MxArrayPtr result(plhs[0]);
  ASSERT_TRUE(mxIsStruct(result.get()));
  EXPECT_NE(result.get(), contents);
  char name[8];
  EXPECT_EQ(mxGetString(mxGetField(result.get(), 0, "name"), name, sizeof name), 0);
  EXPECT_STREQ(name, "plant");

  struct Case {
    const char* what;
    mxArray* argument;
    const char* printed;
  };
  MxArrayPtr number(mxCreateDoubleScalar(1));
  MxArrayPtr empty(mexhost::create_object("sugfis", nullptr));
  // The cases borrow their arrays from number and empty, which must outlive the loop. Each report
  // names the class of the argument, "double" or "sugfis".
  const Case cases[] = {
      {"not an object", number.get(),
       "Undefined function 'convertToStruct' for input arguments of type 'double'.\n"},
      {"an object holding nothing", empty.get(),
       "Undefined function 'convertToStruct' for input arguments of type 'sugfis'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mxArray* args[] = {c.argument};
    Capture capture;
    EXPECT_NE(mexCallMATLAB(1, plhs, 1, args, "convertToStruct"), 0);
    EXPECT_EQ(capture.text(), c.printed);
    EXPECT_EQ(plhs[0], nullptr);
  }
}

}  // namespace
