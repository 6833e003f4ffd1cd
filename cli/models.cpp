#include "cli/models.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"
#include "mex_host.h"

namespace cli {

namespace {

std::vector<std::string> labels(const std::vector<std::string>& given, std::size_t count,
                                const char* stem, bool& named) {
  std::vector<std::string> result;
  for (std::size_t k = 0; k < count; ++k) {
    const std::string name = k < given.size() ? given[k] : std::string();
    const bool taken = std::find(result.begin(), result.end(), name) != result.end();
    if (name.empty() || taken) {
      result.push_back(stem + std::to_string(k + 1));
    } else {
      result.push_back(name);
      named = true;
    }
  }
  return result;
}

// The names of the variables of one side ("input" or "output") of a FIS structure.
std::vector<std::string> fis_names(const mxArray* fis, const char* side) {
  std::vector<std::string> names;
  const mxArray* variables = mxGetField(fis, 0, side);
  if (!variables || !mxIsStruct(variables)) return names;
  for (std::size_t k = 0; k < mxGetNumberOfElements(variables); ++k) {
    const mxArray* name = mxGetField(variables, k, "name");
    char text[256] = "";
    if (!name || !mxIsChar(name) || mxGetString(name, text, sizeof text) != 0) text[0] = '\0';
    names.push_back(text);
  }
  return names;
}

ModelNames model_names(const System& model, const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs) {
  ModelNames names;
  names.inputs = labels(inputs, static_cast<std::size_t>(model.inputs()), "Input", names.named);
  names.outputs = labels(outputs, static_cast<std::size_t>(model.outputs()), "Output", names.named);
  return names;
}

}  // namespace

ModelNames default_names(const System& model) { return model_names(model, {}, {}); }

int load_model(const std::string& path, System& model, ModelNames* names) {
  if (format_of(path) == Format::None)
    return usage(path + ": a model file name ends in .fis or .txt");
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return fail(kModel, "cannot open the model " + path + ": " + std::strerror(errno));
  }
  mexhost::Array name(mxCreateString(path.c_str()));
  if (format_of(path) == Format::Txt || !names) {
    if (!readModel(name.get(), model)) return fail(kModel, "cannot read the model " + path);
    if (names) *names = default_names(model);
    return kDone;
  }
  // The structure readfis makes is read twice: into the model and for its names.
  mxArray* argv[] = {name.get()};
  mxArray* result[] = {nullptr};
  mexSetTrapFlag(1);  // a failure inside readfis returns a status, not an error
  const int status = mexCallMATLAB(1, result, 1, argv, "readfis");
  mexhost::Array fis(result[0]);
  if (status != 0 || !fis || !FIS2System(fis.get(), model))
    return fail(kModel, "cannot read the model " + path);
  *names = model_names(model, fis_names(fis.get(), "input"), fis_names(fis.get(), "output"));
  return kDone;
}

int write_fis(mxArray* fis, const std::string& path, const std::string& shown) {
  mexhost::Array name(mxCreateString(path.c_str()));
  mxArray* args[] = {fis, name.get()};
  if (mexCallMATLAB(0, nullptr, 2, args, "writefis") != 0)
    return fail(kDataFile, "cannot write " + shown);
  return kDone;
}

int write_model(System& model, const std::string& path) {
  if (format_of(path) == Format::Txt) {
    // The TXT writer refuses an output without rules (no reader takes a count of 0); say why.
    for (int o = 0; o < model.outputs(); ++o)
      if (model.rules(o) < 1)
        return fail(kModel, "output " + std::to_string(o + 1) +
                                " of the model has no rules, which a TXT model file cannot hold; "
                                "nothing written to " +
                                path);
    if (System2TXT(model, path.c_str())) return kDone;
    if (!model.test()) return fail(kModel, "the model is incomplete; nothing written to " + path);
    return fail(kDataFile, "cannot write " + path);
  }
  MxArrayPtr fis = createFisStructure();
  if (!System2FIS(model, fis.get()))
    return fail(kModel, "cannot make a FIS structure of the model");
  return write_fis(fis.get(), path, path);
}

}  // namespace cli
