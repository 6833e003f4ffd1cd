// Arrays from command-line text, and arrays shown as text, for mexload.
#ifndef TSK_MEXLOAD_ARRAYS_H
#define TSK_MEXLOAD_ARRAYS_H

#include <string>

#include "mex.h"

namespace mexload {

// Builds the argument that TEXT stands for:
//   [ROW; ROW...]  a real double matrix; elements of a row are separated by
//                  blanks or commas; NaN, Inf and -Inf are allowed; [] is 0-by-0
//   @FILE          the FIS structure that readfis makes of FILE
//   'STRING'       a character row vector holding STRING ('' is empty)
//   anything else  a character row vector holding TEXT
// Returns null and sets *error when TEXT is a malformed matrix or readfis
// failed (readfis has then printed its own report).
mxArray* make_argument(const std::string& text, std::string* error);

// One line per value, as NAME = VALUE, with structure fields as NAME.FIELD,
// elements of structure arrays as NAME(K) and cells as NAME{K} (K 1-based, in
// column order). Doubles are printed in the shortest form that reads back
// to the same value, so equal arrays give equal text on every platform.
std::string describe(const mxArray* array, const std::string& name);

}  // namespace mexload

#endif
