// tskfuzzy::Error, an exception with a kind and a message: how the library's
// functions in namespace tskfuzzy report a failure.
#ifndef TSK_ALGORITHMS_ERROR_H
#define TSK_ALGORITHMS_ERROR_H

#include <stdexcept>
#include <string>

namespace tskfuzzy {

enum class ErrorKind {
  Usage,        // an argument out of its domain: an index, a size, an option
  File,         // a file that cannot be opened, read or written (see error_number)
  Model,        // a file or structure that holds no model the library can take
  Unsupported,  // a construct the library or the format cannot represent
  Selection,    // a rule selection refused by subsystem's checks
  Evaluation,   // a model that cannot be evaluated (layout, empty slots)
  Data,         // data for fitting or simulation that cannot be used
  Version,      // serialised bytes of another version of the library
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message, int error_number = 0)
      : std::runtime_error(message), kind_(kind), error_number_(error_number) {}
  ErrorKind kind() const noexcept { return kind_; }
  // The errno of a File error, 0 when there is none.
  int error_number() const noexcept { return error_number_; }

 private:
  ErrorKind kind_;
  int error_number_;
};

}  // namespace tskfuzzy

#endif
