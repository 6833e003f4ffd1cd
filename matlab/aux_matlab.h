// Bridge between FIS structures and models, and the choice of model source.
#ifndef TSK_MATLAB_AUX_MATLAB_H
#define TSK_MATLAB_AUX_MATLAB_H

#include "../model/system.h"
#include "mex.h"

// 1 when model now holds the model of the FIS structure; 0, with reports
// printed and model unchanged, otherwise.
int FIS2System(const mxArray* fis, System& model);
// Fills the fields kFisFields (fis_fields.h) of the 1-by-1 structure fis,
// each found by its name; 0 on failure, or when fis lacks one of them.
int System2FIS(System& model, mxArray* fis);
// Reads a FIS structure, a FIS object (sugfis, mamfis and their type-2
// classes, through their convertToStruct), a FIS file name (through readfis,
// which may give either) or a TXT model file name.
int readModel(const mxArray* source, System& model);

#endif
