// Arrays as the system holds and reads them: an owning pointer for the arrays
// it makes or receives from mexCallMATLAB, and the reading of numbers from
// full and sparse arrays.
#ifndef TSK_MATLAB_MX_ARRAY_H
#define TSK_MATLAB_MX_ARRAY_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "mex.h"

struct MxArrayDeleter {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};

// An array owned until it is released (into a structure or a result slot) or
// destroyed with everything stored in it.
using MxArrayPtr = std::unique_ptr<mxArray, MxArrayDeleter>;

// The value of field name in element index of a structure, borrowed; null
// when structure is none, or has no such element or field.
mxArray* field_of(const mxArray* structure, size_t index, const char* name);

// The text a character array holds (its elements in column order), up to
// its first NUL; false for any other array.
bool array_text(const mxArray* value, std::string& text);
// The same text, or "" for any other array.
std::string array_text(const mxArray* value);

// The number of columns: the product of every dimension after the first (0
// for an array without rows). It is worked out from the element count, since
// Octave's mxGetN leaks memory on every call for an array held in a structure.
size_t column_count(const mxArray* array);

// True for an array of one row. The shape is told by the row count alone,
// since Octave's mxGetNumberOfDimensions and mxGetDimensions leak memory on
// every call for an array held in a structure: an array of one row and more
// than two dimensions (1-by-2-by-2) counts as the row of its elements.
inline bool is_one_row(const mxArray* array) { return mxGetM(array) == 1; }

// True when numeric_element reads the array: a numeric or logical array, full,
// or sparse with row and column indices that describe its nonzeros (rows
// ascending within each column, all within the array).
bool has_numeric_elements(const mxArray* array);

// Element k of an array that has_numeric_elements accepts, counted from 0 in
// column order (k below the element count), as a double; the real part of a
// complex element. A sparse array's element is found among its nonzeros.
double numeric_element(const mxArray* array, size_t k);

// Every element of a real (not complex) numeric or logical array, full or
// sparse, as doubles in column order; false, with values empty, for any other
// array. A sparse array may hold far more elements than its memory suggests:
// bound the element count before reading it.
bool read_reals(const mxArray* array, std::vector<double>& values);

#endif
