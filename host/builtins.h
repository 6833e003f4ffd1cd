// The functions the host provides by name to mexCallMATLAB, and the field
// names of the FIS structure they read and write.
#ifndef TSK_HOST_BUILTINS_H
#define TSK_HOST_BUILTINS_H

#include "mex.h"

namespace mexhost {

// fis = readfis(filename): reads a FIS file into a FIS structure.
void readfis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// writefis(fis, filename): writes a FIS structure as a FIS file.
void writefis(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

inline const char* const kFisFields[] = {"name",         "type",      "andMethod", "orMethod",
                                         "defuzzMethod", "impMethod", "aggMethod", "input",
                                         "output",       "rule"};
inline const char* const kVariableFields[] = {"name", "range", "mf"};
inline const char* const kMfFields[] = {"name", "type", "params"};
inline const char* const kRuleFields[] = {"antecedent", "consequent", "weight", "connection"};

}  // namespace mexhost

#endif
