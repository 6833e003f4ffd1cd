// Helpers of the readfis and writefis tests: calling them as a MEX function
// would, temporary files, and a deep comparison of arrays.
#ifndef TSK_TESTS_MATLAB_FIS_FILE_HELPERS_H
#define TSK_TESTS_MATLAB_FIS_FILE_HELPERS_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../temp_path.h"
#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

// The slash is added here, so name is given relative to TSK_TEST_DATA and without a leading slash.
inline std::string data_file(const std::string& name) {
  return std::string(TSK_TEST_DATA) + "/" + name;
}

// The result member owns the array a call returned; it stays null for write_fis, which asks for no
// output.
struct Called {
  int status;
  std::string printed;
  MxArrayPtr result;
};

inline Called read_fis(const std::string& path) {
  MxArrayPtr name(mxCreateString(path.c_str()));
  mxArray* prhs[] = {name.get()};
  mxArray* plhs[1];
  // Built before the call and read while it still exists, so that what the call prints ends up in
  // printed.
  mexhost::Capture capture;
  const int status = mexCallMATLAB(1, plhs, 1, prhs, "readfis");
  return {status, capture.text(), MxArrayPtr(plhs[0])};
}

inline Called write_fis(const mxArray* fis, const std::string& path) {
  MxArrayPtr name(mxCreateString(path.c_str()));
  // The argument list takes non-const pointers, hence the cast. The structure stays the caller's;
  // only the name string is freed here.
  mxArray* prhs[] = {const_cast<mxArray*>(fis), name.get()};
  mexhost::Capture capture;
  const int status = mexCallMATLAB(0, nullptr, 2, prhs, "writefis");
  return {status, capture.text(), nullptr};
}

// A path in the temporary folder, unique to the running test.
inline std::string temp_path(const std::string& name) { return test_temp_path("tsk_host_", name); }

inline std::string read_bytes(const std::string& path) {
  // Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an
  // empty string, just as an empty file does; file_exists tells the two apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline bool file_exists(const std::string& path) { return std::ifstream(path).good(); }

// A temporary file holding the given bytes, removed with the object.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& bytes) : path_(temp_path(name)) {
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before a test opens it.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  // A copy would remove the same path a second time, possibly while the other object still needs
  // it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Same class, dimensions, bytes, field names and (recursively) contents. On a
// difference, where names the first one found.
inline bool same_array(const mxArray* a, const mxArray* b, std::string* where,
                       const std::string& path = "fis") {
  // Records the place and returns false, so a caller can report and leave in one statement. When
  // the arrays are equal, where is left untouched.
  auto differ = [&](const std::string& what) {
    *where = path + ": " + what;
    return false;
  };
  // Struct fields and cells that were never set come back as null; two nulls are equal, one alone
  // is a difference.
  if (!a || !b) return a == b ? true : differ("one of them is empty");
  if (mxGetClassID(a) != mxGetClassID(b)) return differ("class");
  const mwSize nd = mxGetNumberOfDimensions(a);
  if (nd != mxGetNumberOfDimensions(b)) return differ("dimensions");
  for (mwSize d = 0; d < nd; ++d)
    if (mxGetDimensions(a)[d] != mxGetDimensions(b)[d]) return differ("dimensions");
  if (mxIsComplex(a) != mxIsComplex(b)) return differ("complexity");
  const mwSize n = mxGetNumberOfElements(a);
  if (mxIsStruct(a)) {
    const int nf = mxGetNumberOfFields(a);
    if (nf != mxGetNumberOfFields(b)) return differ("field count");
    for (int f = 0; f < nf; ++f)
      if (std::strcmp(mxGetFieldNameByNumber(a, f), mxGetFieldNameByNumber(b, f)) != 0)
        return differ("field names");
    // The path grows with 1-based indices as MATLAB writes them, for example
    // fis(1).rule(2).weight.
    for (mwIndex i = 0; i < n; ++i)
      for (int f = 0; f < nf; ++f)
        if (!same_array(mxGetFieldByNumber(a, i, f), mxGetFieldByNumber(b, i, f), where,
                        path + "(" + std::to_string(i + 1) + ")." + mxGetFieldNameByNumber(a, f)))
          return false;
    return true;
  }
  if (mxIsCell(a)) {
    for (mwIndex i = 0; i < n; ++i)
      if (!same_array(mxGetCell(a, i), mxGetCell(b, i), where,
                      path + "{" + std::to_string(i + 1) + "}"))
        return false;
    return true;
  }
  const size_t bytes = mxIsChar(a) ? n : mxIsLogical(a) ? n * sizeof(mxLogical) : n * 8;
  if (mxIsDouble(a) || mxIsChar(a) || mxIsLogical(a)) {
    // The comparison is bitwise: NaNs with the same bits are equal, while 0 and -0 differ. Empty
    // arrays skip it, since their data pointer may be null.
    if (bytes > 0 && std::memcmp(mxGetData(a), mxGetData(b), bytes) != 0) return differ("values");
    if (mxIsComplex(a) && n > 0 && std::memcmp(mxGetPi(a), mxGetPi(b), n * 8) != 0)
      return differ("imaginary values");
    return true;
  }
  // Other classes count as different even when their contents match, so a test cannot pass on data
  // that was not compared.
  return differ("class not compared");
}

// gtest assertion form: EXPECT_TRUE(same_array(a, b)).
inline testing::AssertionResult same_array(const mxArray* a, const mxArray* b) {
  std::string where;
  if (same_array(a, b, &where)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "arrays differ at " << where;
}

// The text of a char array ("" for anything else).
inline std::string text_of(const mxArray* a) {
  if (!mxIsChar(a)) return "";
  // One character more than the text, for the terminator mxGetString writes; pop_back drops it
  // again.
  std::string buffer(mxGetNumberOfElements(a) + 1, '\0');
  mxGetString(a, &buffer[0], buffer.size());
  buffer.pop_back();
  return buffer;
}

// The elements of a double array as a vector.
inline std::vector<double> values_of(const mxArray* a) {
  const double* pr = mxGetPr(a);
  return pr ? std::vector<double>(pr, pr + mxGetNumberOfElements(a)) : std::vector<double>();
}

#endif
