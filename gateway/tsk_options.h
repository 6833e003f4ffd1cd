// What tskfit, tskgenfis, tsksim and tskequilibria share beside
// tsk_support.h: option names and values, tables of samples, and the
// library's errors as failures.
#ifndef TSK_GATEWAY_TSK_OPTIONS_H
#define TSK_GATEWAY_TSK_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

#include "api/error.h"
#include "api/model.h"
#include "tsk_support.h"

namespace tskmex {

inline constexpr char kData[] = "tsk:data";

std::string lower(std::string text);

// A true or false option value: a logical or real numeric scalar.
bool switch_value(const mxArray* a, bool& value);
// A finite real number: a real numeric scalar.
bool real_value(const mxArray* a, double& value);
// A whole number from low to high: a real numeric scalar.
bool whole_value(const mxArray* a, double low, double high, long long& value);
// Whole numbers from low to high: a real numeric vector (or []).
bool whole_values(const mxArray* a, double low, double high, std::vector<long long>& values);

// A matrix of real doubles with at least one row, row after row (the host
// keeps its matrices column after column).
struct Table {
  std::vector<double> values;
  std::size_t rows = 0;
  std::size_t columns = 0;
};
Failure table_argument(const Argument& a, Table& table);

// The name/value pairs from prhs[first] on, their names in lower case:
// refuses an odd count or a name that is not text.
struct Option {
  std::string name;
  const mxArray* value;
};
Failure options_argument(int nrhs, const mxArray* prhs[], int first, const char* names,
                         std::vector<Option>& options);

// The library's error as the failure of a tsk function: Usage as
// tsk:arguments, Data as tsk:data, File as tsk:file, Model as tsk:model and
// the rest as tsk:evaluation.
Failure failure_of(const tskfuzzy::Error& error);

// The model argument as the core API's Model, read as model_argument reads
// it, with the names and ranges it gives.
Failure model_argument(const mxArray* a, tskfuzzy::Model& model);

// A warning to give once the call's work is done and its frame has gone: a
// warning may be turned into an error (warning('error', ...)), which must not
// leave a frame that holds objects. The first kMaxWarnings are kept.
inline constexpr int kMaxWarnings = 16;
void defer_warning(const char* identifier, const std::string& message);

// Gives the deferred warnings, then raises the failure, if any (see run).
void give_warnings_and_raise(const Failure& failure);

template <Work work>
void run_with_warnings(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  give_warnings_and_raise(work(nlhs, plhs, nrhs, prhs));
}

}  // namespace tskmex

#endif
