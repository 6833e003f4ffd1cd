// The function the host itself provides by name to mexCallMATLAB.
#ifndef TSK_HOST_BUILTINS_H
#define TSK_HOST_BUILTINS_H

#include "mex.h"

namespace mexhost {

// s = convertToStruct(object): a copy of what the object holds (see
// create_object); an error for any other argument, or an object holding nothing.
void convertToStruct(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace mexhost

#endif
