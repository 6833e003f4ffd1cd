// tskread, tskwrite and tsklist: model files into FIS structures and back,
// and the rule listing as text.
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "algorithms/utilities.h"
#include "api/model.h"
#include "matlab/fis_fields.h"
#include "matlab/fis_files.h"
#include "model/constants.h"
#include "tsk_support.h"

namespace tskmex {

namespace {

using tskfuzzy::ModelFormat;

// A model file's name, by the library's one extension rule.
Failure file_argument(const mxArray* a, std::string& name, ModelFormat& format) {
  // name is filled by text_of even though the caller may only need the format, since the extension
  // is judged on it.
  if (!text_of(a, name) || name.empty())
    return failure(kArguments, "FILE must be a file name, one row of text without NUL");
  format = tskfuzzy::model_format(name);
  if (format == ModelFormat::None)
    return failure(kArguments, "FILE must end in .fis, .txt, .fll or .fcl, not '%s'", name.c_str());
  return success();
}

// The toolkit's layout of a FIS structure, for a model read from a TXT file:
// the fields of fis (in the ten-field layout), version 1 and aggMethod sum.
Array toolkit_layout(const mxArray* fis) {
  // Builds a second structure instead of changing fis. Each field is a copy, because fis still
  // owns its own values and frees them when its holder goes.
  Array out = create_struct_array(1, 1, kToolkitFisFields);
  for (const char* field : kToolkitFisFields) {
    mxArray* value;
    if (std::string(field) == "version")
      value = mxCreateDoubleScalar(1.0);
    else if (std::string(field) == "aggMethod")
      value = mxCreateString("sum");
    else
      value = mxDuplicateArray(mxGetField(fis, 0, field));
    // mxSetField stores the pointer itself, so value belongs to out from here and must not be
    // freed separately.
    mxSetField(out.get(), 0, field, value);
  }
  return out;
}

void set_string(mxArray* structure, const char* field, const char* text) {
  // mxSetField does not free the value it replaces. The old one is fetched first and destroyed
  // only after the new one is in place; otherwise it would be lost without being freed.
  mxArray* old = mxGetField(structure, 0, field);
  mxSetField(structure, 0, field, mxCreateString(text));
  mxDestroyArray(old);
}

Failure read_model_file(const std::string& name, tskfuzzy::Model& model) {
  try {
    model = tskfuzzy::Model::read(name);
  } catch (const tskfuzzy::Error& error) {
    // Trouble with the file itself and trouble with the model in it get different identifiers, so
    // that a caller can tell them apart.
    return failure(error.kind() == tskfuzzy::ErrorKind::File ? kFile : kModel, "%s", error.what());
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory to read '%s'", name.c_str());
  }
  return success();
}

// Names from a cell array of one text per variable, or false.
bool names_argument(const mxArray* a, int count, std::vector<std::string>& names) {
  if (a == nullptr || !mxIsCell(a) || mxGetNumberOfElements(a) != static_cast<size_t>(count))
    return false;
  // Sized before the loop so that text_of can write each name in place. After a false return,
  // names may be partly filled and is not to be used.
  names.assign(count, std::string());
  for (int k = 0; k < count; ++k)
    if (!text_of(mxGetCell(a, k), names[k]) || names[k].empty()) return false;
  return true;
}

}  // namespace

Failure tskread(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) return failure(kArguments, "expects FILE");
  if (nlhs > 1) return failure(kArguments, "gives one result");
  std::string name;
  ModelFormat format = ModelFormat::None;
  Failure f = file_argument(prhs[0], name, format);
  if (f.failed) return f;
  // A FIS file goes straight to a structure without passing through tskfuzzy::Model. The other
  // formats are read as a model first and then laid out with the toolkit's fields.
  if (format == ModelFormat::Fis) {
    // The file's own structure, as the toolkit's readfis gives it.
    std::string error;
    // The raw pointer from the reader is owned by fis at once; null means failure, with the reason
    // in error.
    Array fis(fisfile::read_fis_file(name, fisfile::FisLayout::Toolkit, &error));
    if (fis == nullptr) return failure(kFile, "%s", error.c_str());
    plhs[0] = fis.release();
    return success();
  }
  tskfuzzy::Model model;
  if ((f = read_model_file(name, model)).failed) return f;
  Array fis;
  if ((f = model_structure(model, fis)).failed) return f;
  // toolkit_layout copies what it needs, so the first structure can be freed when fis goes out of
  // scope.
  plhs[0] = toolkit_layout(fis.get()).release();
  return success();
}

// The model is taken by value because the next step replaces it; a caller that still needs its own
// passes a copy, and tskwrite moves its model in.
Failure fis_file_structure(tskfuzzy::Model model, Array& fis) {
  try {
    model = tskfuzzy::untested_as_constant(model);
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for the FIS structure");
  }
  const Failure f = model_structure(model, fis);
  if (f.failed) return f;
  // The library's outputs are weighted averages: the toolkit's sum.
  set_string(fis.get(), "aggMethod", "sum");
  return f;
}

Failure tskwrite(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) return failure(kArguments, "expects MODEL and FILE");
  if (nlhs > 0) return failure(kArguments, "gives no result");
  std::string name;
  ModelFormat format = ModelFormat::None;
  Failure f = file_argument(prhs[1], name, format);
  if (f.failed) return f;
  tskfuzzy::Model model;
  if ((f = model_argument(prhs[0], model)).failed) return f;
  if (format != ModelFormat::Fis) {
    // The warning is worked out before the write but raised only after it succeeds, so a failed
    // write reports its error alone.
    const std::string lost = tskfuzzy::write_warning(model, name);
    try {
      model.write(name);
    } catch (const tskfuzzy::Error& error) {
      return failure(error.kind() == tskfuzzy::ErrorKind::File ? kFile : kModel, "%s",
                     error.what());
    } catch (const std::bad_alloc&) {
      return failure(kModel, "not enough memory to write '%s'", name.c_str());
    }
    if (!lost.empty()) warn_at_end(lost);
    return success();
  }
  Array fis;
  // model has been moved from after this call and must not be used again below.
  if ((f = fis_file_structure(std::move(model), fis)).failed) return f;
  std::string error;
  if (!fisfile::write_fis_file(fis.get(), name, &error)) return failure(kFile, "%s", error.c_str());
  return success();
}

Failure tsklist(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Three arguments are refused because the two lists of names come as a pair.
  if (nrhs != 1 && nrhs != 2 && nrhs != 4)
    return failure(kArguments, "expects MODEL, perhaps PRECISION, and perhaps INPUTS and OUTPUTS");
  if (nlhs > 1) return failure(kArguments, "gives one result");
  tskfuzzy::Model model;
  Failure f = model_argument(prhs[0], model);
  if (f.failed) return f;
  int precision = 0;  // each number in its shortest exact form
  // An empty PRECISION keeps the default of 0, which lets a caller give names without choosing a
  // precision.
  if (nrhs >= 2 && !mxIsEmpty(prhs[1])) {
    int digits = 0;
    // index_argument takes 1 to 17 and gives the value counted from 0, so 1 is added back: a
    // PRECISION of 6 arrives as 5 and becomes 6.
    if ((f = index_argument({prhs[1], "PRECISION", "the significant digits"}, 17, digits)).failed)
      return f;
    precision = digits + 1;
  }
  std::string text;
  if (nrhs == 4) {
    // The caller's names, as given.
    std::vector<std::string> labels[2];
    const int counts[2] = {model.inputs(), model.outputs()};
    const char* which[2] = {"INPUTS", "OUTPUTS"};
    for (int k = 0; k < 2; ++k)
      if (!names_argument(prhs[2 + k], counts[k], labels[k]))
        return failure(kArguments, "%s must be a cell array of %d names, none of them empty",
                       which[k], counts[k]);
    // The pointers borrow the characters held in labels, so labels must stay alive and unchanged
    // until list_system_text has returned.
    std::vector<const char*> pointers[2];
    for (int k = 0; k < 2; ++k)
      for (const std::string& label : labels[k]) pointers[k].push_back(label.c_str());
    // A side without variables has no pointers, and null is passed for it instead of the data of
    // an empty vector.
    if (!list_system_text(text, model.system(), pointers[0].empty() ? nullptr : pointers[0].data(),
                          pointers[1].empty() ? nullptr : pointers[1].data(), precision))
      return failure(kModel, "the model's rules cannot be listed");
  } else {
    try {
      text = model.listing(precision);
    } catch (const tskfuzzy::Error&) {
      return failure(kModel, "the model's rules cannot be listed");
    }
  }
  Array s(mxCreateString(text.c_str()));
  plhs[0] = s.release();
  return success();
}

}  // namespace tskmex
