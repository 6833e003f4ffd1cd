#include "cli/messages.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// The declared model classes print their reports with mexPrintf itself, not
// through the library's per-thread ReportCapture (matlab/reports.h): the
// substitute host's capture is the one that holds both.
#include "mex_host.h"

namespace cli {

namespace {
const char* current_verb = nullptr;
}

void set_verb(const char* name) { current_verb = name; }

void begin_reports() { mexhost::begin_capture(); }

void end_reports() {
  const std::string text = mexhost::end_capture();
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void flush_reports() {
  const std::string text = mexhost::end_capture();
  std::fwrite(text.data(), 1, text.size(), stderr);
  mexhost::begin_capture();
}

int fail(int status, const std::string& message) {
  flush_reports();
  std::fprintf(stderr, "tsk: %s\n", message.c_str());
  return status;
}

bool stderr_is_terminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

void warn(const std::string& message) {
  flush_reports();
  std::fprintf(stderr, "tsk: warning: %s\n", message.c_str());
}

int usage(const std::string& message) {
  flush_reports();
  const std::string verb = current_verb ? std::string(" ") + current_verb : "";
  std::fprintf(stderr, "tsk%s: %s\nTry 'tsk%s --help'.\n", verb.c_str(), message.c_str(),
               verb.c_str());
  return kUsage;
}

std::string count_of(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace cli
