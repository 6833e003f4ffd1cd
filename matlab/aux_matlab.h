// Bridge between FIS structures and models, and the choice of model source.
#ifndef TSK_MATLAB_AUX_MATLAB_H
#define TSK_MATLAB_AUX_MATLAB_H

#include "mex.h"

#include "../model/system.h"

// 1 when model now holds the model of the FIS structure; 0, with reports
// printed and model unchanged, otherwise.
int FIS2System(const mxArray* fis, System& model);
// Fills the ten-field 1-by-1 structure fis; 0 on failure.
int System2FIS(System& model, mxArray* fis);
// Reads a FIS structure, a FIS file name or a TXT model file name.
int readModel(const mxArray* source, System& model);

#endif
