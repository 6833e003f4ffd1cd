// Numbers read from full and sparse arrays.
#include "mx_array.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// An index of the host's own type (signed in some hosts) as a size_t; false
// when it is negative.
template <typename Index>
bool as_size(Index value, size_t& out) {
  if constexpr (std::is_signed<Index>::value) {
    if (value < 0) return false;
  }
  out = static_cast<size_t>(value);
  return true;
}

bool is_numeric_class(const mxArray* array) { return mxIsNumeric(array) || mxIsLogical(array); }

// The column indices of a sparse array start at 0 and never go down nor
// beyond its room; within each column the rows rise and stay below the row
// count. Then every nonzero lies in the stored values.
bool consistent_sparse(const mxArray* array) {
  const mwIndex* rows = mxGetIr(array);
  const mwIndex* starts = mxGetJc(array);
  if (rows == nullptr || starts == nullptr || mxGetData(array) == nullptr) return false;
  size_t row_count = mxGetM(array);
  size_t columns = column_count(array);
  size_t room = mxGetNzmax(array);
  size_t start = 0;
  if (!as_size(starts[0], start) || start != 0) return false;
  for (size_t j = 0; j < columns; ++j) {
    size_t end = 0;
    if (!as_size(starts[j + 1], end) || end < start || end > room) return false;
    size_t previous = 0;
    for (size_t p = start; p < end; ++p) {
      size_t row = 0;
      if (!as_size(rows[p], row) || row >= row_count || (p > start && row <= previous))
        return false;
      previous = row;
    }
    start = end;
  }
  return true;
}

// Element k of a full array's storage, in its own class, as a double.
double stored_element(const mxArray* array, size_t k) {
  const void* data = mxGetData(array);
  switch (mxGetClassID(array)) {
    case mxDOUBLE_CLASS:
      return static_cast<const double*>(data)[k];
    case mxSINGLE_CLASS:
      return static_cast<const float*>(data)[k];
    case mxLOGICAL_CLASS:
      return static_cast<const mxLogical*>(data)[k] ? 1.0 : 0.0;
    case mxINT8_CLASS:
      return static_cast<const std::int8_t*>(data)[k];
    case mxUINT8_CLASS:
      return static_cast<const std::uint8_t*>(data)[k];
    case mxINT16_CLASS:
      return static_cast<const std::int16_t*>(data)[k];
    case mxUINT16_CLASS:
      return static_cast<const std::uint16_t*>(data)[k];
    case mxINT32_CLASS:
      return static_cast<const std::int32_t*>(data)[k];
    case mxUINT32_CLASS:
      return static_cast<const std::uint32_t*>(data)[k];
    case mxINT64_CLASS:
      return static_cast<double>(static_cast<const std::int64_t*>(data)[k]);
    case mxUINT64_CLASS:
      return static_cast<double>(static_cast<const std::uint64_t*>(data)[k]);
    default:
      return 0.0;
  }
}

// Element k of a consistent sparse array: a binary search for its row among
// the nonzeros of its column; 0 when it is not stored.
double sparse_element(const mxArray* array, size_t k) {
  size_t row_count = mxGetM(array);
  size_t column = k / row_count;
  size_t row = k % row_count;
  const mwIndex* rows = mxGetIr(array);
  const mwIndex* starts = mxGetJc(array);
  size_t low = static_cast<size_t>(starts[column]);
  size_t high = static_cast<size_t>(starts[column + 1]);
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    size_t at = static_cast<size_t>(rows[middle]);
    if (at == row) return stored_element(array, middle);
    if (at < row) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return 0.0;
}

}  // namespace

mxArray* field_of(const mxArray* structure, size_t index, const char* name) {
  if (structure == nullptr || !mxIsStruct(structure) || index >= mxGetNumberOfElements(structure))
    return nullptr;
  const int number = mxGetFieldNumber(structure, name);
  return number < 0 ? nullptr : mxGetFieldByNumber(structure, index, number);
}

bool array_text(const mxArray* value, std::string& text) {
  if (value == nullptr || !mxIsChar(value)) return false;
  std::vector<char> buffer(mxGetNumberOfElements(value) + 1);
  if (mxGetString(value, buffer.data(), buffer.size()) != 0) return false;
  text = buffer.data();
  return true;
}

std::string array_text(const mxArray* value) {
  std::string text;
  return array_text(value, text) ? text : std::string();
}

size_t column_count(const mxArray* array) {
  size_t rows = mxGetM(array);
  return rows == 0 ? 0 : mxGetNumberOfElements(array) / rows;
}

bool has_numeric_elements(const mxArray* array) {
  if (array == nullptr || !is_numeric_class(array)) return false;
  if (mxIsSparse(array)) return consistent_sparse(array);
  return mxIsEmpty(array) || mxGetData(array) != nullptr;
}

double numeric_element(const mxArray* array, size_t k) {
  return mxIsSparse(array) ? sparse_element(array, k) : stored_element(array, k);
}

bool read_reals(const mxArray* array, std::vector<double>& values) {
  values.clear();
  if (!has_numeric_elements(array) || mxIsComplex(array)) return false;
  size_t count = mxGetNumberOfElements(array);
  if (!mxIsSparse(array)) {
    values.resize(count);
    for (size_t k = 0; k < count; ++k) values[k] = stored_element(array, k);
    return true;
  }
  // Zeros first, then the nonzeros in their places: one pass over the columns.
  values.assign(count, 0.0);
  size_t row_count = mxGetM(array);
  const mwIndex* rows = mxGetIr(array);
  const mwIndex* starts = mxGetJc(array);
  for (size_t j = 0, columns = column_count(array); j < columns; ++j) {
    for (size_t p = static_cast<size_t>(starts[j]); p < static_cast<size_t>(starts[j + 1]); ++p) {
      values[j * row_count + static_cast<size_t>(rows[p])] = stored_element(array, p);
    }
  }
  return true;
}
