/*
 * Turns a FIS file into a listing that can be shown even when the library will not take the model.
 * The file is read into one structure; the import is tried on it, and an Error from the import
 * switches to reading names, ranges and function types from that same structure. A file that does
 * not read at all raises instead, so a returned listing holds either a model or a refusal with
 * variables.
 */
#include "api/fis_listing.h"

#include <cstddef>
#include <utility>

#include "api/fis_structure.h"
#include "matlab/fis_files.h"
#include "matlab/fis_names.h"
#include "matlab/mx_array.h"
#include "model/constants.h"

namespace tskfuzzy {

namespace {

// The variables of one side ("input" or "output") of a FIS structure, as far
// as the structure gives them.
std::vector<ListedVariable> listed_variables(const mxArray* fis, const char* side,
                                             const std::vector<NamedVariable>& named,
                                             const char* stem) {
  std::vector<Variable> labels;
  for (const NamedVariable& v : named) labels.push_back({v.name, {v.min, v.max}});
  label_variables(labels, stem);
  const mxArray* array = mxGetField(fis, 0, side);
  std::vector<ListedVariable> listed;
  for (std::size_t k = 0; k < labels.size(); ++k) {
    ListedVariable variable{std::move(labels[k]), {}};
    // A side that is missing leaves array null, and its variables then keep empty function lists.
    const mxArray* mfs = array ? mxGetField(array, k, "mf") : nullptr;
    if (mfs && mxIsStruct(mfs))
      for (std::size_t j = 0; j < mxGetNumberOfElements(mfs); ++j)
        variable.function_types.push_back(array_text(mxGetField(mfs, j, "type")));
    listed.push_back(std::move(variable));
  }
  return listed;
}

}  // namespace

FisListing list_fis_file(const std::string& path) {
  std::string error;
  MxArrayPtr fis(fisfile::read_fis_file(path, fisfile::FisLayout::Host, &error));
  if (!fis) throw Error(ErrorKind::Model, "cannot read the model " + error);
  FisListing listing;
  listing.type = array_text(mxGetField(fis.get(), 0, "type"));
  try {
    // Warnings go straight into the listing, so those appended before a refusal survive the catch.
    listing.model = model_of_fis(fis.get(), &listing.warnings);
  } catch (const Error& refusal) {
    listing.refused = true;
    listing.refusal = refusal.what();
    FisNames names;
    read_fis_names(fis.get(), names);
    listing.inputs = listed_variables(fis.get(), "input", names.inputs, U_FISInput);
    listing.outputs = listed_variables(fis.get(), "output", names.outputs, U_FISOutput);
  }
  return listing;
}

}  // namespace tskfuzzy
