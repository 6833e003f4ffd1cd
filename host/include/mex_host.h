// Helpers of the substitute host for tests and tools that run MEX functions
// outside MATLAB. They are not part of the MEX API: code built as a MEX
// function includes only "mex.h". Like MATLAB, the host runs MEX functions on
// one thread: none of this is meant to be called from several threads at once.
#ifndef TSK_HOST_MEX_HOST_H
#define TSK_HOST_MEX_HOST_H

#include <memory>
#include <string>

#include "mex.h"

namespace mexhost {

// The signature of a mexFunction, and of every function mexCallMATLAB can call.
using MexFunction = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// --- Capturing what mexPrintf prints ---
// While a capture is open, mexPrintf appends to it instead of printing to
// standard output. Captures nest: text goes to the innermost open one only.
void begin_capture();
// Closes the innermost capture and returns its text ("" when none is open).
std::string end_capture();

// A capture open for the lifetime of the object (closed at the latest by the destructor).
class Capture {
 public:
  Capture() { begin_capture(); }
  ~Capture() {
    if (open_) end_capture();
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  // Closes the capture and returns what was printed into it.
  std::string text() {
    if (!open_) return {};
    open_ = false;
    return end_capture();
  }

 private:
  bool open_ = true;
};

// --- The call boundary ---
// Runs fn the way MATLAB runs a MEX function. plhs must have room for
// max(nlhs, 1) slots (MATLAB always passes one, for ans); they are set to null
// before the call. plhs may be null when nlhs is 0: a result is then destroyed.
// The arguments stay the caller's.
//
// Returns 0 when fn returned; results it left in the slots are the caller's
// (a slot fn did not fill stays null: checking that is the caller's business).
// Returns 1 when the call was ended: by mexErrMsgTxt, which prints
// "Error using NAME\nMESSAGE\n" through mexPrintf; by fail(), which prints
// nothing; or by an exception leaving fn ("Out of memory." for std::bad_alloc,
// what() for other standard exceptions). The slots are then destroyed and null.
int call(MexFunction fn, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
         const char* name = "mexFunction");

// The identifier and message of the error that ended the latest call ended by
// mexErrMsgIdAndTxt or mexErrMsgTxt (whose identifier is ""), at any depth
// of calls; both are cleared when an outermost call boundary starts a call.
struct CallError {
  std::string identifier;
  std::string message;
};
const CallError& last_error();

// Ends the current call with a failure status and no report of the host's own:
// for a function that has already printed its report. Outside any call
// boundary, as for mexErrMsgTxt, the message goes to standard error and the
// process aborts.
[[noreturn]] void fail();

// --- Objects ---
// MATLAB hands MEX functions objects of classes written in its own language
// (a FIS of the Fuzzy Logic Toolbox is one since R2018b); no mx operation makes
// one. Here an object is a 1-by-1 array of class mxOBJECT_CLASS whose
// mxGetClassName is class_name, holding contents, which it takes over (null
// allowed) and which the built-in convertToStruct hands back as a copy. Null
// for an empty class name (contents then stay the caller's).
mxArray* create_object(const char* class_name, mxArray* contents);
// What an object holds, borrowed; null for any other array.
const mxArray* object_contents(const mxArray* object);

// How many class names mxGetClassName and mxIsClass have given so far. Octave
// keeps the text of every class name it is asked for, for good, so that a
// function called in a loop must not ask for that of an argument it can tell
// otherwise; tests count the calls.
unsigned long class_name_queries();

// Octave leaks memory on every question of the dimensions of an array held in
// a structure (mxGetNumberOfDimensions, mxGetDimensions, mxGetN), so that a
// function called in a loop must tell such an array's shape by mxGetM and
// mxGetNumberOfElements. Watching (on) forgets what was counted and counts,
// from then on, each such question about an array that mxGetFieldByNumber
// (or mxGetField) has handed out; off stops watching.
void watch_field_dimensions(bool on);
unsigned long field_dimension_queries();

// --- Functions mexCallMATLAB finds by name ---
// The built-in ones: convertToStruct, the host's own, and those the code
// above the host adds with add_builtin (readfis and writefis, which the FIS
// file codec adds when it is linked in). A function registered under a name
// is found before a built-in one of that name; a null fn removes the registration.
// mexCallMATLAB returns non-zero for an unknown name (printing
// "Undefined function 'NAME'.\n"), for a call that was ended, and for a call
// that returned without filling every requested result (printing
// "Error using NAME\nOne or more output arguments not assigned during call to 'NAME'.\n").
void register_function(const std::string& name, MexFunction fn);
// Adds (or replaces) a built-in function; for code that extends the host, once
// at start-up.
void add_builtin(const std::string& name, MexFunction fn);

}  // namespace mexhost

#endif
