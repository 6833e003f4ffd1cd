// FIS files read into and written from FIS structures. Beside the host's
// readfis and writefis, which call these, a MEX file may compile them in:
// they use only the mx and mex operations of "mex.h" and raise nothing.
#ifndef TSK_HOST_FIS_FILES_H
#define TSK_HOST_FIS_FILES_H

#include <memory>
#include <string>

#include "mex.h"

namespace mexhost {

// The top-level fields of the structure read.
enum class FisLayout {
  // FIS_FIELDS (matlab/fis_fields.h): the host's readfis.
  kHost,
  // TOOLKIT_FIS_FIELDS: what the fuzzy-logic-toolkit's readfis returns
  // (version is the file's Version, 1 when the file has none).
  kToolkit,
};

// The FIS structure of the file, the caller's to destroy; null when the file
// cannot be read or does not fit the format, with *error set to
// "FILE:LINE: WHAT" (or "FILE: WHAT" for the file as a whole).
mxArray* read_fis_file(const std::string& name, FisLayout layout, std::string* error);

// Writes the FIS structure as a FIS file; false, with *error set to what is
// wrong (and the file left as it was), when the structure lacks what the file
// needs or the file cannot be written.
bool write_fis_file(const mxArray* fis, const std::string& name, std::string* error);

}  // namespace mexhost

#endif
