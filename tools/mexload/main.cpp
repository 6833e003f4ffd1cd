// mexload: loads a MEX file as MATLAB does, as a shared library opened at run
// time whose mexFunction is found by name, calls it with arguments built from
// the command line, and prints what it returned.
//
//   mexload MEXFILE [-n NLHS] [ARG...] [--- [-n NLHS] [ARG...]]...
//
// Each group of words separated by --- is one call, made in turn on the same
// loaded file. NLHS is the number of results asked for (default 1). Each ARG
// is built as make_argument describes: [1 2; 3 4] a double matrix, @FILE the
// structure readfis makes of FILE, 'TEXT' or any other text a string. For
// each call mexload prints a line ">> NAME(ARG, ...), nlhs N", then what the
// MEX function prints, then every result slot (plhs[0], ...) as describe
// shows it. Exit status: 0 when every call returned, 1 when a call was ended
// by an error, 2 when the MEX file or an argument could not be had (no later
// call is made).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../matlab/mx_array.h"
#include "arrays.h"
#include "mex.h"
#include "mex_host.h"
#include "tsk_version.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// An opened MEX file.
class Module {
 public:
  explicit Module(const std::string& path) {
#ifdef _WIN32
    std::string windows_path = path;
    for (char& c : windows_path)
      if (c == '/') c = '\\';
    handle_ = LoadLibraryA(windows_path.c_str());
    if (!handle_) {
      error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
      return;
    }
    const FARPROC entry = GetProcAddress(handle_, "mexFunction");
    function_ = reinterpret_cast<mexhost::MexFunction>(reinterpret_cast<void (*)()>(entry));
#else
    // dlopen looks a name without a slash up in the library path, not here.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      error_ = std::string("cannot load ") + path + ": " + dlerror();
      return;
    }
    function_ = reinterpret_cast<mexhost::MexFunction>(dlsym(handle_, "mexFunction"));
#endif
    if (!function_) error_ = path + " does not export mexFunction";
  }
  ~Module() {
    if (!handle_) return;
#ifdef _WIN32
    FreeLibrary(handle_);
#else
    dlclose(handle_);
#endif
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  mexhost::MexFunction function() const { return function_; }
  const std::string& error() const { return error_; }

 private:
#ifdef _WIN32
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
  mexhost::MexFunction function_ = nullptr;
  std::string error_;
};

// The MEX function's name as MATLAB knows it: the file name without folder and extension.
std::string function_name(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

constexpr char kUsage[] = "usage: mexload MEXFILE [-n NLHS] [ARG...] [--- [-n NLHS] [ARG...]]...\n";

constexpr char kHelp[] =
    "Loads a MEX file as MATLAB does, calls its mexFunction with arguments built\n"
    "from the command line, and prints what it returned.\n"
    "\n"
    "Each group of words separated by --- is one call, made in turn on the same\n"
    "loaded file.\n"
    "  -n NLHS      the number of results asked for (default 1)\n"
    "  [1 2; 3 4]   a double matrix ([] is empty; NaN, Inf and -Inf are read)\n"
    "  @FILE        the structure readfis makes of FILE\n"
    "  'TEXT'       a string; so is any other word\n"
    "\n"
    "For each call it prints \">> NAME(ARG, ...), nlhs N\", then what the MEX\n"
    "function prints, then each result slot, one line per value.\n"
    "\n"
    "Exit status: 0 when every call returned, 1 when a call was ended by an\n"
    "error, 2 when the MEX file or an argument could not be had.\n"
    "\n"
    "mexload --help shows this text, mexload --version the version.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// One call: its words are [-n NLHS] ARG... Returns 0 when the function
// returned, 1 when the call was ended, 2 for a malformed call.
int run_call(mexhost::MexFunction function, const std::string& name,
             const std::vector<std::string>& words) {
  size_t first = 0;
  int nlhs = 1;
  if (!words.empty() && words[0] == "-n") {
    if (words.size() < 2) return usage();  // -n needs its number
    char* end = nullptr;
    const long n = std::strtol(words[1].c_str(), &end, 10);
    if (words[1].empty() || *end != '\0' || n < 0 || n > 64) return usage();
    nlhs = static_cast<int>(n);
    first = 2;
  }
  std::string shown = ">> " + name + "(";
  for (size_t i = first; i < words.size(); ++i) shown += (i > first ? ", " : "") + words[i];
  print(shown + "), nlhs " + std::to_string(nlhs) + "\n");

  std::vector<MxArrayPtr> owned;
  std::vector<const mxArray*> prhs;
  for (size_t i = first; i < words.size(); ++i) {
    std::string error;
    owned.emplace_back(mexload::make_argument(words[i], &error));
    if (!owned.back()) {
      std::fprintf(stderr, "mexload: argument %zu: %s\n", i - first + 1, error.c_str());
      return 2;
    }
    prhs.push_back(owned.back().get());
  }

  std::vector<mxArray*> plhs(nlhs > 0 ? nlhs : 1, nullptr);
  const int status = mexhost::call(function, nlhs, plhs.data(), static_cast<int>(prhs.size()),
                                   prhs.data(), name.c_str());
  for (size_t i = 0; i < plhs.size(); ++i) {
    print(mexload::describe(plhs[i], "plhs[" + std::to_string(i) + "]"));
    mxDestroyArray(plhs[i]);
  }
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Print line ends as the MEX function wrote them, as on every other platform.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc < 2) return usage();
  const std::string path = argv[1];
  if (argc == 2 && (path == "--help" || path == "-h")) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && path == "--version") {
    std::printf("mexload %s\n", TSK_VERSION);
    return 0;
  }
  Module module(path);
  if (!module.function()) {
    std::fprintf(stderr, "mexload: %s\n", module.error().c_str());
    return 2;
  }

  int result = 0;
  std::vector<std::string> words;
  for (int i = 2; i <= argc; ++i) {
    if (i < argc && std::string(argv[i]) != "---") {
      words.push_back(argv[i]);
      continue;
    }
    const int status = run_call(module.function(), function_name(path), words);
    if (status == 2) return 2;
    if (status != 0) result = 1;
    words.clear();
  }
  return result;
}
