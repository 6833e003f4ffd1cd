// tskread, tskwrite and tsklist: model files into FIS structures and back,
// and the rule listing as text.
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "matlab/fis_fields.h"
#include "matlab/fis_files.h"
#include "model/constants.h"
#include "tsk_support.h"

namespace tskmex {

namespace {

enum class FileKind { Fis, Txt, Other };

FileKind kind_of(const std::string& name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return FileKind::Other;
  std::string extension = name.substr(name.size() - 3);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "fis") return FileKind::Fis;
  if (extension == "txt") return FileKind::Txt;
  return FileKind::Other;
}

Failure file_argument(const mxArray* a, std::string& name, FileKind& kind) {
  if (!text_of(a, name) || name.empty())
    return failure(kArguments, "FILE must be a file name, one row of text without NUL");
  kind = kind_of(name);
  if (kind == FileKind::Other)
    return failure(kArguments, "FILE must end in .fis or .txt, not '%s'", name.c_str());
  return success();
}

// The toolkit's layout of a FIS structure, for a model read from a TXT file:
// the fields of fis (in the ten-field layout), version 1 and aggMethod sum.
Array toolkit_layout(const mxArray* fis) {
  Array out = create_struct_array(1, 1, kToolkitFisFields);
  for (const char* field : kToolkitFisFields) {
    mxArray* value;
    if (std::string(field) == "version")
      value = mxCreateDoubleScalar(1.0);
    else if (std::string(field) == "aggMethod")
      value = mxCreateString("sum");
    else
      value = mxDuplicateArray(mxGetField(fis, 0, field));
    mxSetField(out.get(), 0, field, value);
  }
  return out;
}

void set_string(mxArray* structure, const char* field, const char* text) {
  mxArray* old = mxGetField(structure, 0, field);
  mxSetField(structure, 0, field, mxCreateString(text));
  mxDestroyArray(old);
}

// An input that a rule does not test (NOMF) as a constant factor of exactly
// 1, which the toolkit's readfis can read: it cannot read a function without
// parameters.
void untested_as_constant(System& model) {
  std::unique_ptr<Membership> one(createMF(CONSTMF));
  one->edit(0, 1.0);
  for (int o = 0; o < model.outputs(); ++o) {
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      for (int i = 0; rule != nullptr && i < model.inputs(); ++i) {
        Membership* mf = rule->read_function(i);
        if (mf != nullptr && mf->type() == NOMF && rule->change_function(CONSTMF, i))
          rule->write_function(*one, i);
      }
    }
  }
}

// Names from a cell array of one text per variable, or false.
bool names_argument(const mxArray* a, int count, std::vector<std::string>& names) {
  if (a == nullptr || !mxIsCell(a) || mxGetNumberOfElements(a) != static_cast<size_t>(count))
    return false;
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
  FileKind kind = FileKind::Other;
  Failure f = file_argument(prhs[0], name, kind);
  if (f.failed) return f;
  if (kind == FileKind::Fis) {
    std::string error;
    Array fis(fisfile::read_fis_file(name, fisfile::FisLayout::Toolkit, &error));
    if (fis == nullptr) return failure(kFile, "%s", error.c_str());
    plhs[0] = fis.release();
    return success();
  }
  System model;
  if (!TXT2System(name.c_str(), model))
    return failure(kFile, "'%s' cannot be read as a TXT model", name.c_str());
  Array fis;
  if ((f = model_structure(model, FisNames{}, fis)).failed) return f;
  plhs[0] = toolkit_layout(fis.get()).release();
  return success();
}

Failure fis_file_structure(System& model, const FisNames& names, Array& fis) {
  untested_as_constant(model);
  const Failure f = model_structure(model, names, fis);
  // The library's outputs are weighted averages: the toolkit's sum.
  if (!f.failed) set_string(fis.get(), "aggMethod", "sum");
  return f;
}

Failure tskwrite(int nlhs, mxArray*[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 2) return failure(kArguments, "expects MODEL and FILE");
  if (nlhs > 0) return failure(kArguments, "gives no result");
  std::string name;
  FileKind kind = FileKind::Other;
  Failure f = file_argument(prhs[1], name, kind);
  if (f.failed) return f;
  System model;
  FisNames names;
  if ((f = model_argument(prhs[0], model, names)).failed) return f;
  if (kind == FileKind::Txt) {
    errno = 0;
    if (!System2TXT(model, name.c_str())) {
      // The writer leaves the cause of a failed write in errno.
      const int cause = errno;
      return cause != 0
                 ? failure(kFile, "cannot write '%s': %s", name.c_str(), std::strerror(cause))
                 : failure(kFile, "cannot write '%s'", name.c_str());
    }
    return success();
  }
  Array fis;
  if ((f = fis_file_structure(model, names, fis)).failed) return f;
  std::string error;
  if (!fisfile::write_fis_file(fis.get(), name, &error)) return failure(kFile, "%s", error.c_str());
  return success();
}

Failure tsklist(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1 && nrhs != 2 && nrhs != 4)
    return failure(kArguments, "expects MODEL, perhaps PRECISION, and perhaps INPUTS and OUTPUTS");
  if (nlhs > 1) return failure(kArguments, "gives one result");
  System model;
  FisNames names;
  Failure f = model_argument(prhs[0], model, names);
  if (f.failed) return f;
  int precision = 0;  // each number in its shortest exact form
  if (nrhs >= 2 && !mxIsEmpty(prhs[1])) {
    int digits = 0;
    if ((f = index_argument({prhs[1], "PRECISION", "the significant digits"}, 17, digits)).failed)
      return f;
    precision = digits + 1;
  }
  std::vector<std::string> labels[2] = {variable_labels(names.inputs, U_FISInput),
                                        variable_labels(names.outputs, U_FISOutput)};
  const int counts[2] = {model.inputs(), model.outputs()};
  const char* which[2] = {"INPUTS", "OUTPUTS"};
  for (int k = 0; k < 2; ++k) {
    if (nrhs == 4) {
      if (!names_argument(prhs[2 + k], counts[k], labels[k]))
        return failure(kArguments, "%s must be a cell array of %d names, none of them empty",
                       which[k], counts[k]);
    } else if (static_cast<int>(labels[k].size()) != counts[k]) {
      labels[k].clear();  // a TXT model: the listing's own labels
    }
  }
  std::vector<const char*> pointers[2];
  for (int k = 0; k < 2; ++k)
    for (const std::string& label : labels[k]) pointers[k].push_back(label.c_str());
  std::string text;
  if (!list_system_text(text, model, pointers[0].empty() ? nullptr : pointers[0].data(),
                        pointers[1].empty() ? nullptr : pointers[1].data(), precision))
    return failure(kModel, "the model's rules cannot be listed");
  Array s(mxCreateString(text.c_str()));
  plhs[0] = s.release();
  return success();
}

}  // namespace tskmex
