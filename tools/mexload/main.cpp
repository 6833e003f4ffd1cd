// mexload: loads a MEX file as MATLAB does, as a shared library opened at run
// time whose mexFunction is found by name, calls it with arguments built from
// the command line, and prints what it returned.
//
//   mexload [-n NLHS] MEXFILE [ARG...]
//
// NLHS is the number of results asked for (default 1). Each ARG is built as
// make_argument describes: [1 2; 3 4] a double matrix, @FILE the structure
// readfis makes of FILE, 'TEXT' or any other text a string. What the MEX function
// prints comes first, then every result slot (plhs[0], ...) as describe shows
// it. Exit status: 0 when the call returned, 1 when it was ended by an error,
// 2 when the MEX file or an argument could not be had.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrays.h"
#include "mex.h"
#include "mex_host.h"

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

int usage() {
  std::fprintf(stderr, "usage: mexload [-n NLHS] MEXFILE [ARG...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Print line ends as the MEX function wrote them, as on every other platform.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  int first = 1, nlhs = 1;
  if (argc > 2 && std::string(argv[1]) == "-n") {
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (*argv[2] == '\0' || *end != '\0' || n < 0 || n > 64) return usage();
    nlhs = static_cast<int>(n);
    first = 3;
  }
  if (first >= argc) return usage();
  const std::string path = argv[first];

  Module module(path);
  if (!module.function()) {
    std::fprintf(stderr, "mexload: %s\n", module.error().c_str());
    return 2;
  }

  std::vector<mexhost::Array> owned;
  std::vector<const mxArray*> prhs;
  for (int i = first + 1; i < argc; ++i) {
    std::string error;
    owned.emplace_back(mexload::make_argument(argv[i], &error));
    if (!owned.back()) {
      std::fprintf(stderr, "mexload: argument %d: %s\n", i - first, error.c_str());
      return 2;
    }
    prhs.push_back(owned.back().get());
  }

  std::vector<mxArray*> plhs(nlhs > 0 ? nlhs : 1, nullptr);
  const int status =
      mexhost::call(module.function(), nlhs, plhs.data(), static_cast<int>(prhs.size()),
                    prhs.data(), function_name(path).c_str());
  for (size_t i = 0; i < plhs.size(); ++i) {
    const std::string text = mexload::describe(plhs[i], "plhs[" + std::to_string(i) + "]");
    std::fwrite(text.data(), 1, text.size(), stdout);
    mxDestroyArray(plhs[i]);
  }
  std::fflush(stdout);
  return status == 0 ? 0 : 1;
}
