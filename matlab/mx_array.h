// Arrays as the system holds them: an owning pointer for the arrays it makes
// or receives from mexCallMATLAB.
#ifndef TSK_MATLAB_MX_ARRAY_H
#define TSK_MATLAB_MX_ARRAY_H

#include <memory>

#include "mex.h"

struct MxArrayDeleter {
  void operator()(mxArray* array) const { mxDestroyArray(array); }
};

// An array owned until it is released (into a structure or a result slot) or
// destroyed with everything stored in it.
using MxArrayPtr = std::unique_ptr<mxArray, MxArrayDeleter>;

#endif
