// Where the FIS bridge's reports go: printed with mexPrintf, as the declared
// functions print them, or, while a ReportCapture is open on the calling
// thread, into its text, for callers that report failures their own way
// (the core API) in any host.
#ifndef TSK_MATLAB_REPORTS_H
#define TSK_MATLAB_REPORTS_H

#include <string>

// As mexPrintf.
void print_report(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Captures open on one thread nest: text goes to the innermost.
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;
  // What was printed so far, without line ends and blanks at either end.
  std::string text() const;
  // What was printed so far, byte for byte.
  const std::string& printed() const { return text_; }

 private:
  friend void print_report(const char* format, ...);
  void append(const char* text);
  std::string text_;
  ReportCapture* outer_;
};

#endif
