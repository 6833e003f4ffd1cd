// Bridge between FIS structures and models, and the choice of model source.
#ifndef TSK_MATLAB_AUX_MATLAB_H
#define TSK_MATLAB_AUX_MATLAB_H

#include "../model/system.h"
#include "mex.h"
#include "mx_array.h"

// 1 when model now holds the model of the FIS structure; 0, with reports
// printed and model unchanged, otherwise.
int FIS2System(const mxArray* fis, System& model);
// Fills the fields kFisFields (fis_fields.h) of the 1-by-1 structure fis,
// each found by its name; 0 on failure, or when fis lacks one of them.
int System2FIS(System& model, mxArray* fis);
// As System2FIS, for a model that is not needed after: each rule is emptied
// once its parts are in fis, so that the two are never held whole at once,
// and model is left empty (as made by System()) whatever the result. freed,
// when given, is called after each few thousand rules emptied: a program may
// hand the freed memory back to the system there.
int move_system_to_fis(System& model, mxArray* fis, void (*freed)() = nullptr);
// Reads a FIS structure, a FIS object (sugfis, mamfis and their type-2
// classes, through their convertToStruct), a FIS file name (through readfis,
// which may give either) or a TXT model file name.
int readModel(const mxArray* source, System& model);

// True when source is a file name that readModel hands to readfis.
bool names_fis_file(const mxArray* source);
// The structure readfis makes of the FIS file source names, the caller's to
// destroy; null when source names no FIS file, names a device (readfis
// would read /dev/zero without end) or readfis fails.
mxArray* read_fis_file(const mxArray* source);
// The FIS structure value holds: value itself when it is no FIS object, or
// the structure that the object's convertToStruct makes, held in converted;
// null when that conversion fails.
const mxArray* as_fis_structure(const mxArray* value, MxArrayPtr& converted);
// True when source is a structure that readModel hands to FIS2System.
bool is_fis_structure(const mxArray* source);

#endif
