// The FIS bridge's reports, printed or captured.
#include "reports.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "mex.h"

namespace {

// Initial-exec on ELF systems: a MEX file may import nothing of the dynamic
// loader, which the general model of thread-local storage calls into; this
// one pointer fits in the room the loader keeps for libraries opened later.
#if defined(__ELF__)
#define TSK_TLS_MODEL __attribute__((tls_model("initial-exec")))
#else
#define TSK_TLS_MODEL
#endif

thread_local ReportCapture* innermost TSK_TLS_MODEL = nullptr;

}  // namespace

void print_report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  if (innermost)
    innermost->append(text.data());
  else
    mexPrintf("%s", text.data());
}

ReportCapture::ReportCapture() : outer_(innermost) { innermost = this; }

ReportCapture::~ReportCapture() { innermost = outer_; }

void ReportCapture::append(const char* text) { text_ += text; }

std::string ReportCapture::text() const {
  const std::size_t first = text_.find_first_not_of("\n ");
  if (first == std::string::npos) return {};
  return text_.substr(first, text_.find_last_not_of("\n ") - first + 1);
}
