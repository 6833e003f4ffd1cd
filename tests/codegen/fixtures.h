// The models whose generated code the codegen tests compile and compare with
// the library: one of each membership-function type, models of several
// inputs and outputs, one whose rules often all have degree 0, one whose
// outputs overflow, and grids.
#ifndef TSK_TESTS_CODEGEN_FIXTURES_H
#define TSK_TESTS_CODEGEN_FIXTURES_H

#include <string>
#include <vector>

#include "api/model.h"
#include "model/system.h"

struct CodegenModel {
  std::string name;  // the generated code's prefix
  System system;
  tskfuzzy::Description description;
  tskfuzzy::Conjunction conjunction = tskfuzzy::Conjunction::Product;
  // Points at which to compare the linearization (its cross sums are
  // quadratic in the rules).
  int linearization_points = 400;
  // Whether its parameters are within a float's range.
  bool float_range = true;
};

std::vector<CodegenModel> codegen_models();

#endif
