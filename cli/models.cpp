#include "cli/models.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "mex_host.h"

namespace cli {

int load_model(const std::string& path, System& model) {
  if (format_of(path) == Format::None)
    return usage(path + ": a model file name ends in .fis or .txt");
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    return fail(kModel, "cannot open the model " + path + ": " + std::strerror(errno));
  }
  mexhost::Array name(mxCreateString(path.c_str()));
  if (!readModel(name.get(), model)) return fail(kModel, "cannot read the model " + path);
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
  const char* names[] = {"name",      "type",      "andMethod", "orMethod", "defuzzMethod",
                         "impMethod", "aggMethod", "input",     "output",   "rule"};
  const mwSize dims[] = {1, 1};
  mexhost::Array fis(mxCreateStructArray(2, dims, 10, names));
  if (!System2FIS(model, fis.get()))
    return fail(kModel, "cannot make a FIS structure of the model");
  return write_fis(fis.get(), path, path);
}

}  // namespace cli
