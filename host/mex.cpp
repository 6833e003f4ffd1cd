// mex* operations of the substitute host: printing, ending a call, calling
// functions by name, and the call boundary that runs a mexFunction.
#include "mex.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "builtins.h"
#include "mex_host.h"

namespace {

// Thrown by mexErrMsgTxt and fail(); caught only by the call boundary. Not a
// std::exception, so no handler for those can swallow it.
struct CallEnded {
  std::string identifier;
  std::string message;
  bool quiet;  // the ended function printed its own report
};

// Zero means no call boundary is on the stack to catch a CallEnded; end_call and call both test
// for that.
int call_depth = 0;                 // call boundaries currently running
mexhost::CallError latest_error;    // of the latest call ended by an error
std::vector<std::string> captures;  // open captures, innermost last

std::map<std::string, mexhost::MexFunction>& registered() {
  // Built on first use, so a static initialiser in another source file can register a function
  // before this file's own globals are set up.
  static std::map<std::string, mexhost::MexFunction> functions;
  return functions;
}

// The built-in functions: the host's own, and those the code above it adds.
std::map<std::string, mexhost::MexFunction>& builtins() {
  static std::map<std::string, mexhost::MexFunction> functions = {
      {"convertToStruct", mexhost::convertToStruct}};
  return functions;
}

// Registered functions shadow built-ins of the same name; erasing the registration uncovers the
// built-in again.
mexhost::MexFunction find_function(const char* name) {
  const auto found = registered().find(name);
  if (found != registered().end()) return found->second;
  const auto builtin = builtins().find(name);
  return builtin != builtins().end() ? builtin->second : nullptr;
}

std::string vformat(const char* format, va_list args) {
  char small[512];
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for a
  // second pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return {};
  // The terminating NUL needs a byte too: 511 characters fit in small, while 512 take the second
  // pass with a 513-byte string, then trimmed to 512.
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(&text[0], text.size(), format, args);
  text.resize(length);
  return text;
}

// Text goes to the innermost capture alone; outer captures do not see it.
void emit(const std::string& text) {
  if (!captures.empty()) {
    captures.back() += text;
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

[[noreturn]] void end_call(const char* identifier, const char* message, bool quiet) {
  if (call_depth == 0) {
    std::fprintf(stderr, "Error outside a MEX call: %s\n", message);
    std::fflush(stderr);
    std::abort();
  }
  // CallEnded holds its own copies of both strings, so the caller's local buffers may vanish
  // during unwinding.
  throw CallEnded{identifier, message, quiet};
}

void destroy_slots(mxArray* plhs[], int slots) {
  for (int i = 0; i < slots; ++i) {
    mxDestroyArray(plhs[i]);
    plhs[i] = nullptr;
  }
}

// Being a destructor, the decrement also runs when fn throws, and before the handler in call
// starts.
struct DepthGuard {
  DepthGuard() { ++call_depth; }
  ~DepthGuard() { --call_depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

int mexPrintf(const char* format, ...) {
  if (!format) return 0;
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  emit(text);
  return static_cast<int>(text.size());
}

void mexErrMsgTxt(const char* message) { end_call("", message ? message : "", false); }

void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...) {
  std::string message;
  if (format) {
    va_list args;
    va_start(args, format);
    message = vformat(format, args);
    va_end(args);
  }
  end_call(identifier ? identifier : "", message.c_str(), false);
}

void mexSetTrapFlag(int) {}

void mexWarnMsgIdAndTxt(const char*, const char* format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  emit("Warning: " + text + "\n");
}

int mexCallMATLAB(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  if (nlhs < 0 || nrhs < 0 || (nlhs > 0 && !plhs) || (nrhs > 0 && !prhs)) return 1;
  // Cleared first so that every later return of 1 leaves the caller with null outputs.
  for (int i = 0; i < nlhs; ++i) plhs[i] = nullptr;
  const mexhost::MexFunction fn = name ? find_function(name) : nullptr;
  if (!fn) {
    mexPrintf("Undefined function '%s'.\n", name ? name : "");
    return 1;
  }
  // One slot even for nlhs 0, because a function may still assign plhs[0]; that result is
  // destroyed below.
  std::vector<mxArray*> results(nlhs > 0 ? nlhs : 1, nullptr);
  std::vector<const mxArray*> args(prhs, prhs + nrhs);
  if (mexhost::call(fn, nlhs, results.data(), nrhs, args.data(), name) != 0) return 1;
  // All requested outputs or none: with nlhs 2 and only the first assigned, the loop stops at i =
  // 1, frees the first and leaves plhs null.
  for (int i = 0; i < nlhs; ++i) {
    if (!results[i]) {
      destroy_slots(results.data(), static_cast<int>(results.size()));
      mexPrintf("Error using %s\nOne or more output arguments not assigned during call to '%s'.\n",
                name, name);
      return 1;
    }
  }
  if (nlhs == 0) mxDestroyArray(results[0]);
  for (int i = 0; i < nlhs; ++i) plhs[i] = results[i];
  return 0;
}

namespace mexhost {

// Captures nest, and a call ended by an error does not close them, so each one needs its
// end_capture even after a failure.
void begin_capture() { captures.emplace_back(); }

std::string end_capture() {
  if (captures.empty()) return {};
  std::string text = std::move(captures.back());
  captures.pop_back();
  return text;
}

// Returns 0, or 1 after destroying whatever outputs fn had assigned. A non-null plhs needs room
// for one pointer even when nlhs is 0, and the caller owns what is left there; with a null plhs
// that result lands in ans and is destroyed.
int call(MexFunction fn, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[],
         const char* name) {
  if (!name) name = "mexFunction";
  if (!fn || nlhs < 0 || nrhs < 0 || (nlhs > 0 && !plhs) || (nrhs > 0 && !prhs)) {
    mexPrintf("Error using %s\nInvalid call.\n", name);
    return 1;
  }
  mxArray* ans = nullptr;
  if (!plhs) plhs = &ans;
  const int slots = nlhs > 0 ? nlhs : 1;
  for (int i = 0; i < slots; ++i) plhs[i] = nullptr;

  std::string report;
  // Only an outermost call resets this, so an error from a nested call can still be read after the
  // outer one returns.
  if (call_depth == 0) latest_error = CallError{};
  try {
    DepthGuard depth;
    fn(nlhs, plhs, nrhs, prhs);
    mxDestroyArray(ans);
    return 0;
  } catch (const CallEnded& ended) {
    // A quiet end prints nothing and leaves latest_error as it was.
    if (ended.quiet) {
      destroy_slots(plhs, slots);
      return 1;
    }
    report = ended.message;
    latest_error = CallError{ended.identifier, ended.message};
  } catch (const std::bad_alloc&) {
    report = "Out of memory.";
  } catch (const std::exception& e) {
    report = e.what();
  } catch (...) {
    report = "Unexpected unknown exception from MEX file.";
  }
  destroy_slots(plhs, slots);
  mexPrintf("Error using %s\n%s\n", name, report.c_str());
  return 1;
}

// Inside a call the quiet flag drops this message; it is printed only when no call is running.
void fail() { end_call("", "a host function failed", true); }

// Refers to the live record, which the next outermost call resets; copy it to keep it.
const CallError& last_error() { return latest_error; }

void register_function(const std::string& name, MexFunction fn) {
  if (fn)
    registered()[name] = fn;
  else
    registered().erase(name);
}

void add_builtin(const std::string& name, MexFunction fn) { builtins()[name] = fn; }

}  // namespace mexhost
