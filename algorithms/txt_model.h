// The TXT model reader on an open file, with the reason of a refusal, for
// callers that report it (TXT2System, in utilities.h, reads by path and
// reports nothing).
#ifndef TSK_ALGORITHMS_TXT_MODEL_H
#define TSK_ALGORITHMS_TXT_MODEL_H

#include <cstdio>
#include <string>

#include "../model/system.h"

// Why a TXT model file was refused: the item and its line (0: the file as a
// whole), or that memory ran out.
struct TxtRefusal {
  long line = 0;
  std::string what;
  bool memory = false;
};

// The text of model as System2TXT writes it; 0, with text unchanged, when
// System2TXT would refuse the model.
int txt_model_text(const System& model, std::string& text);

// Reads a TXT model file from file, as TXT2System does: 1 with model replaced,
// or 0 with model untouched and, when why is given, the reason in *why.
int read_txt_model(std::FILE* file, System& model, TxtRefusal* why);

// The TXT format keeps 10 significant digits of each number. How many of the
// model's numbers (ranges, parameters, coefficients) a TXT file of it would
// not give back exactly; and the warning the front ends print before such a
// write to path ("" when there are none).
long long txt_inexact_numbers(const System& model);
std::string txt_precision_warning(const System& model, const std::string& path);

#endif
