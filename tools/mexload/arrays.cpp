// Arrays from command-line text, and arrays shown as text, for mexload.
#include "arrays.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../algorithms/ascii.h"
#include "../../matlab/mx_array.h"
#include "mex_host.h"

namespace mexload {
namespace {

// Accepts a token only if all of it is a number. The spelled-out values are compared first and set
// directly, so strtod sees just the remaining tokens.
bool parse_number(const std::string& token, double* value) {
  if (same_ascii_text(token, "nan")) {
    *value = std::nan("");
    return true;
  }
  if (same_ascii_text(token, "inf") || same_ascii_text(token, "+inf")) {
    *value = HUGE_VAL;
    return true;
  }
  if (same_ascii_text(token, "-inf")) {
    *value = -HUGE_VAL;
    return true;
  }
  char* end = nullptr;
  *value = std::strtod(token.c_str(), &end);
  // Both tests are needed: end stays at the start when nothing could be converted, as for "abc",
  // and stops early on trailing text, as at the x of "1.5x".
  return end != token.c_str() && *end == '\0';
}

// The elements of one row: tokens separated by blanks or commas.
bool parse_row(const std::string& text, std::vector<double>* row, std::string* error) {
  // Separators are skipped one at a time, so runs of them collapse: "1,,2" and "1 2" both give two
  // elements. Blank text leaves the row empty and still succeeds.
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == ',' || text[i] == '\t') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != ',' && text[end] != '\t') ++end;
    const std::string token = text.substr(i, end - i);
    double value = 0;
    if (!parse_number(token, &value)) {
      *error = "not a number: " + token;
      return false;
    }
    row->push_back(value);
    i = end;
  }
  return true;
}

// Collects and checks all rows before creating the matrix, so the error returns have no array to
// free. The caller owns the result.
mxArray* make_matrix(const std::string& inner, std::string* error) {
  std::vector<std::vector<double>> rows;
  size_t start = 0;
  // With <= the piece after the last semicolon is read too, and empty text gets one pass. For "1
  // 2;3" start goes 0, 4, 6, and 6 is past the size of 5, which ends the loop.
  while (start <= inner.size()) {
    size_t end = inner.find(';', start);
    if (end == std::string::npos) end = inner.size();
    std::vector<double> row;
    if (!parse_row(inner.substr(start, end - start), &row, error)) return nullptr;
    // Pieces without elements are dropped, so a trailing semicolon adds no row, and "[]" ends with
    // no rows and becomes 0-by-0.
    if (!row.empty()) {
      if (!rows.empty() && row.size() != rows[0].size()) {
        *error = "rows of different lengths";
        return nullptr;
      }
      rows.push_back(std::move(row));
    }
    start = end + 1;
  }
  const size_t m = rows.size(), n = rows.empty() ? 0 : rows[0].size();
  mxArray* matrix = mxCreateDoubleMatrix(m, n, mxREAL);
  double* data = mxGetPr(matrix);
  // mxArray data lies column by column while the text was read row by row: [1 2; 3 4] is stored as
  // 1, 3, 2, 4.
  for (size_t i = 0; i < m; ++i)
    for (size_t j = 0; j < n; ++j) data[i + j * m] = rows[i][j];
  return matrix;
}

// The file name's array is released by its MxArrayPtr on either return; the structure is handed to
// the caller as a raw pointer to own.
mxArray* read_fis(const std::string& file, std::string* error) {
  MxArrayPtr name(mxCreateString(file.c_str()));
  mxArray* args[1] = {name.get()};
  mxArray* result[1] = {nullptr};
  if (mexCallMATLAB(1, result, 1, args, "readfis") != 0) {
    *error = "readfis failed on " + file;
    return nullptr;
  }
  return result[0];
}

std::string number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char text[64];
  // Without a format or precision, to_chars writes the shortest digits that read back to the same
  // double, such as 0.1. It adds no terminating null, so the string is built from the end pointer.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string size_text(const mxArray* array) {
  return std::to_string(mxGetM(array)) + "x" + std::to_string(mxGetN(array));
}

// Element i of a numeric or logical array's data.
std::string element(const void* data, mxClassID id, size_t i) {
  switch (id) {
    case mxDOUBLE_CLASS:
      return number(static_cast<const double*>(data)[i]);
    case mxSINGLE_CLASS:
      // The float is widened to double before printing, so a single 0.1 shows as
      // 0.10000000149011612.
      return number(static_cast<const float*>(data)[i]);
    case mxLOGICAL_CLASS:
      return static_cast<const mxLogical*>(data)[i] ? "1" : "0";
    case mxINT8_CLASS:
      return std::to_string(static_cast<const int8_t*>(data)[i]);
    case mxUINT8_CLASS:
      return std::to_string(static_cast<const uint8_t*>(data)[i]);
    case mxINT16_CLASS:
      return std::to_string(static_cast<const int16_t*>(data)[i]);
    case mxUINT16_CLASS:
      return std::to_string(static_cast<const uint16_t*>(data)[i]);
    case mxINT32_CLASS:
      return std::to_string(static_cast<const int32_t*>(data)[i]);
    case mxUINT32_CLASS:
      return std::to_string(static_cast<const uint32_t*>(data)[i]);
    case mxINT64_CLASS:
      return std::to_string(static_cast<const int64_t*>(data)[i]);
    case mxUINT64_CLASS:
      return std::to_string(static_cast<const uint64_t*>(data)[i]);
    default:
      return "?";
  }
}

// [a b; c d], a lone element bare, an empty matrix as [] or zeros(M,N).
std::string elements(const mxArray* array, const void* data) {
  // Shape and class come from the array but values come from data, which lets numeric use this for
  // the real and the imaginary part alike.
  const size_t m = mxGetM(array), n = mxGetN(array);
  if (m == 0 && n == 0) return "[]";
  // Keeps the dimensions visible, so a 0-by-3 array is told apart from a 3-by-0 one.
  if (m == 0 || n == 0) return "zeros(" + std::to_string(m) + "," + std::to_string(n) + ")";
  const mxClassID id = mxGetClassID(array);
  if (m == 1 && n == 1) return element(data, id, 0);
  std::string text = "[";
  for (size_t i = 0; i < m; ++i) {
    if (i > 0) text += "; ";
    for (size_t j = 0; j < n; ++j) {
      if (j > 0) text += " ";
      text += element(data, id, i + j * m);
    }
  }
  return text + "]";
}

// The class name wraps the finished text, complex part included: a single 1+2i becomes
// single(complex(1, 2)).
std::string numeric(const mxArray* array) {
  std::string text = elements(array, mxGetData(array));
  if (mxIsComplex(array) && mxGetPi(array))
    text = "complex(" + text + ", " + elements(array, mxGetPi(array)) + ")";
  // Doubles bare; every other class under the host's name for it.
  return mxIsDouble(array) ? text : std::string(mxGetClassName(array)) + "(" + text + ")";
}

// Doubles each quote inside the text, as MATLAB literals need: it's becomes 'it''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += c;
  }
  return out + "'";
}

// One row gives a bare quoted string; several give a bracketed list such as ['ab'; 'cd'], each row
// gathered across the column-ordered data.
std::string characters(const mxArray* array) {
  const size_t m = mxGetM(array), n = mxGetN(array);
  if (m == 0 && n == 0) return "''";
  if (m == 0 || n == 0) return "char(zeros(" + std::to_string(m) + "," + std::to_string(n) + "))";
  const mxChar* data = static_cast<const mxChar*>(mxGetData(array));
  std::string text = m > 1 ? "[" : "";
  for (size_t i = 0; i < m; ++i) {
    std::string row;
    for (size_t j = 0; j < n; ++j) row += static_cast<char>(data[i + j * m]);
    if (i > 0) text += "; ";
    text += quoted(row);
  }
  return m > 1 ? text + "]" : text;
}

// Recurses through structures and cells, appending to one shared string. The name grows on the way
// down, so a nested value is printed under its full path, such as s.a{2}.
void describe_into(const mxArray* array, const std::string& name, std::string* out) {
  // Null is expected here: main starts its result slots as null, and a slot the call left unfilled
  // arrives that way.
  if (!array) {
    *out += name + " = (unset)\n";
    return;
  }
  const size_t count = mxGetNumberOfElements(array);
  if (mxIsStruct(array)) {
    const int nfields = mxGetNumberOfFields(array);
    *out += name + " = struct " + size_text(array);
    for (int f = 0; f < nfields; ++f)
      *out += (f == 0 ? " with fields " : ", ") + std::string(mxGetFieldNameByNumber(array, f));
    *out += "\n";
    for (size_t k = 0; k < count; ++k) {
      // The index appears only when there isn't exactly one element: s.a for a single structure,
      // s(1).a and s(2).a for two. An empty structure array prints just its header line.
      const std::string element = count == 1 ? name : name + "(" + std::to_string(k + 1) + ")";
      for (int f = 0; f < nfields; ++f)
        describe_into(mxGetFieldByNumber(array, k, f),
                      element + "." + mxGetFieldNameByNumber(array, f), out);
    }
  } else if (mxIsCell(array)) {
    *out += name + " = cell " + size_text(array) + "\n";
    for (size_t k = 0; k < count; ++k)
      describe_into(mxGetCell(array, k), name + "{" + std::to_string(k + 1) + "}", out);
  } else if (mxIsChar(array)) {
    *out += name + " = " + characters(array) + "\n";
  } else if (mxIsNumeric(array) || mxIsLogical(array)) {
    *out += name + " = " + numeric(array) + "\n";
  } else {
    *out += name + " = (array of class " + std::to_string(mxGetClassID(array)) + ")\n";
  }
}

}  // namespace

mxArray* make_argument(const std::string& text, std::string* error) {
  // The first character decides: text opening with [ is a matrix or an error and never falls back
  // to a string.
  if (!text.empty() && text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') {
      *error = "matrix without its closing ]: " + text;
      return nullptr;
    }
    return make_matrix(text.substr(1, text.size() - 2), error);
  }
  // A lone @ names no file, so it falls through and becomes ordinary text.
  if (text.size() >= 2 && text.front() == '@') return read_fis(text.substr(1), error);
  // The length test keeps a single quote character from counting as both the opening and the
  // closing one, which would make size() - 2 wrap around.
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return mxCreateString(text.substr(1, text.size() - 2).c_str());
  return mxCreateString(text.c_str());
}

std::string describe(const mxArray* array, const std::string& name) {
  std::string out;
  describe_into(array, name, &out);
  return out;
}

}  // namespace mexload
