// The FIS file codec: FIS files read into and written from FIS structures,
// for the core API, the tsk functions, and the substitute host's readfis and
// writefis (registered with the host by fis_builtins.cpp). They use only the
// mx and mex operations of "mex.h", so that a MEX file may compile them in
// (with algorithms/whole_file.cpp, the writer of whole files), and raise
// nothing.
#ifndef TSK_MATLAB_FIS_FILES_H
#define TSK_MATLAB_FIS_FILES_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "mex.h"

namespace fisfile {

// The largest FIS file read: 256 MiB, which bounds what a read may need.
constexpr size_t kMaxFisFileBytes = size_t{256} << 20;

// The top-level fields of the structure read.
enum class FisLayout {
  // kFisFields (matlab/fis_fields.h): the host's readfis.
  Host,
  // kToolkitFisFields: what the fuzzy-logic-toolkit's readfis returns
  // (version is the file's Version, 1 when the file has none).
  Toolkit,
};

// The FIS structure of the file, the caller's to destroy; null when the file
// cannot be read or does not fit the format, with *error set to
// "FILE:LINE: WHAT" (or "FILE: WHAT" for the file as a whole).
mxArray* read_fis_file(const std::string& name, FisLayout layout, std::string* error);

// As read_fis_file, from the text of a file that the caller has read (name
// is only for the reports).
mxArray* read_fis_text(std::string_view text, const std::string& name, FisLayout layout,
                       std::string* error);

// Writes the FIS structure as a FIS file; false, with *error set to what is
// wrong (and the file left as it was), when the structure lacks what the file
// needs or the file cannot be written.
bool write_fis_file(const mxArray* fis, const std::string& name, std::string* error);

// The text write_fis_file writes, for writing it elsewhere than to a file of
// its own (standard output); false, with *error set, as write_fis_file.
bool fis_file_text(const mxArray* fis, std::string* text, std::string* error);

}  // namespace fisfile

#endif
