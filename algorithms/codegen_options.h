// What the C code generator is asked for, and the code it gives.
#ifndef TSK_ALGORITHMS_CODEGEN_OPTIONS_H
#define TSK_ALGORITHMS_CODEGEN_OPTIONS_H

#include <string>

namespace tskfuzzy {

struct CodegenOptions {
  // The prefix of every generated name (NAME_evaluate, ...) and the stem of
  // the files: a C identifier. Empty: the stem of the source file's name.
  std::string name;
  // Also NAME_jacobian: A and B of the closed-form linearization, as the
  // declared linearization computes them, bit for bit.
  bool jacobian = false;
  // float instead of double throughout, for single-precision targets.
  bool single_precision = false;
};

struct GeneratedCode {
  std::string name;    // the prefix used
  std::string source;  // NAME.c, which includes "NAME.h"
  std::string header;  // NAME.h
};

}  // namespace tskfuzzy

#endif
