// What tskcodegen, tskfit, tskgenfis, tsksim and tskequilibria share beside
// tsk_support.h: option names and values, and tables of samples.
#ifndef TSK_GATEWAY_TSK_OPTIONS_H
#define TSK_GATEWAY_TSK_OPTIONS_H

#include <cstddef>
#include <string>
#include <vector>

#include "tsk_support.h"

namespace tskmex {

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

}  // namespace tskmex

#endif
