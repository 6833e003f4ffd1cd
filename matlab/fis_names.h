// The names and ranges of a FIS structure: what a model read from it keeps
// of them for showing (the readers keep only the ranges).
#ifndef TSK_MATLAB_FIS_NAMES_H
#define TSK_MATLAB_FIS_NAMES_H

#include <string>
#include <vector>

#include "../model/constants.h"
#include "mex.h"

struct NamedVariable {
  std::string name;  // "" when the structure gives none as text
  double min = kDefaultRangeMin;
  double max = kDefaultRangeMax;
};

struct FisNames {
  std::string name;  // of the system; "" when the structure gives none as text
  std::vector<NamedVariable> inputs;
  std::vector<NamedVariable> outputs;
};

// Reads the system's name and each input's and output's name and range from
// a FIS structure, without judging the rest of it. A name that is missing or
// not text reads as ""; a range is its first two elements, as the FIS reader
// takes them, or -100 to 100 when it is missing or holds fewer than two real
// doubles. Returns 0, with names cleared, when fis is not a 1-by-1
// structure whose input and output fields are structure arrays (or empty).
int read_fis_names(const mxArray* fis, FisNames& names);

// Each variable's name, or, where it is "", prefix followed by its number
// from 1: with U_FISInput or U_FISOutput the labels of the rule listing and
// the FIS writer (Input1, Input2, ..., Output1, ...).
std::vector<std::string> variable_labels(const std::vector<NamedVariable>& variables,
                                         const char* prefix);

#endif
