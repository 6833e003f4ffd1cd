// The functions the host provides by name to mexCallMATLAB.
#ifndef TSK_HOST_BUILTINS_H
#define TSK_HOST_BUILTINS_H

#include "fis_files.h"
#include "mex.h"

namespace mexhost {

// fis = readfis(filename): reads a FIS file into a FIS structure.
void readfis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// writefis(fis, filename): writes a FIS structure as a FIS file.
void writefis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// s = convertToStruct(object): a copy of what the object holds (see
// create_object); an error for any other argument, or an object holding nothing.
void convertToStruct(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace mexhost

#endif
