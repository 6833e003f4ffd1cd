// FLL (fuzzylite's language) and FCL (the Fuzzy Control Language of
// IEC 61131-7, with fuzzylite's terms) for Takagi-Sugeno models.
//
// The readers take what fuzzylite 6 writes for a Takagi-Sugeno engine:
// inputs with terms of the shapes the library has (Triangle, Trapezoid,
// Rectangle, Ramp, Bell, Gaussian, GaussianProduct, PiShape, SShape, ZShape,
// Sigmoid, SigmoidDifference where it stays at or above 0 over the input's
// range, SigmoidProduct, Constant), outputs of Constant and Linear terms under
// a weighted average, and rule blocks of AND rules under the product or the
// minimum. What the library cannot hold is refused with a line naming it, in
// the words of the normalising import of FIS structures; what the readers
// rewrite into the library's form (a rule of two outputs, a weight, a Ramp)
// is reported in warnings, each change exact for fuzzylite's evaluation.
//
// The writers give files fuzzylite reads back with the library's outputs:
// every number in its shortest exact form, a Gaussian's width as fuzzylite's
// standard deviation (width / sqrt(2)), an output's default 0 (the library's
// output where no rule fires), one output term per rule.
#ifndef TSK_ALGORITHMS_FLL_FCL_H
#define TSK_ALGORITHMS_FLL_FCL_H

#include <string>
#include <vector>

#include "model.h"

namespace tskfuzzy {

// Reads the text of an FLL or FCL file; path names it in messages. Raises
// Error of kind Model for text that is not the format (with its line),
// Unsupported for what the library cannot hold. Warnings, when given, get
// one line for each change made.
Model read_fll(const std::string& text, const std::string& path,
               std::vector<std::string>* warnings = nullptr);
Model read_fcl(const std::string& text, const std::string& path,
               std::vector<std::string>* warnings = nullptr);

// The text of the model as FLL or FCL; raises Unsupported for a function the
// format has no term for (trap2mf, a sig2mf that falls below 0 over its
// input's range) and Evaluation for a rule with an empty slot.
std::string fll_text(const Model& model);
std::string fcl_text(const Model& model);

}  // namespace tskfuzzy

#endif
