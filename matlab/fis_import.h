// The normalising import of FIS structures: constructs that the fuzzy
// toolboxes write and the library holds in another form are rewritten into
// the form FIS2System reads; what the library cannot hold exactly is refused.
#ifndef TSK_MATLAB_FIS_IMPORT_H
#define TSK_MATLAB_FIS_IMPORT_H

#include <string>
#include <vector>

#include "../model/conjunction.h"
#include "mex.h"
#include "mx_array.h"

struct FisImport {
  MxArrayPtr fis;                     // the normalised copy; null when refused
  std::vector<std::string> warnings;  // one line for each change made
  std::string refusal;                // one line naming what cannot be held, when refused
  // The AND method: Minimum for andMethod 'min' (kept in the structure as
  // 'min', which FIS2System refuses: see fis_as_product).
  tskfuzzy::Conjunction conjunction = tskfuzzy::Conjunction::Product;
};

// Which AND methods the import takes: prod alone (as FIS2System does), or
// min too, for readers that carry the conjunction beside the System.
enum class AndMethods { Product, ProductOrMinimum };

// Normalises a copy of fis, which is only read. What it does not recognise
// (a missing field, a value of another class, an index naming no function)
// is copied as it is, for FIS2System to report.
FisImport normalize_fis(const mxArray* fis, AndMethods accepted = AndMethods::Product);

// Normalises fis itself, without copying it: what the import leaves as it is
// moves into the result, and fis is left null. When the import refuses it, fis
// keeps the structure, as it was.
FisImport normalize_fis(MxArrayPtr& fis, AndMethods accepted = AndMethods::Product);

// Sets the andMethod of a normalised structure to 'prod', so that
// FIS2System reads a min model's System; the caller carries the conjunction.
void fis_as_product(mxArray* fis);

#endif
