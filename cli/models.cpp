#include "cli/models.h"

#include <sys/stat.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "algorithms/txt_model.h"
#include "algorithms/utilities.h"
#include "algorithms/whole_file.h"
#include "cli/messages.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"
#include "matlab/fis_import.h"
#include "matlab/fis_names.h"
#include "mex_host.h"
#include "model/constants.h"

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

std::vector<std::string> names_of(const std::vector<NamedVariable>& variables) {
  std::vector<std::string> names;
  for (const NamedVariable& variable : variables) names.push_back(variable.name);
  return names;
}

}  // namespace

ModelNames model_names(const System& model, const FisNames& fis) {
  ModelNames names;
  names.inputs = labels(names_of(fis.inputs), static_cast<std::size_t>(model.inputs()), U_FISInput,
                        names.named);
  names.outputs = labels(names_of(fis.outputs), static_cast<std::size_t>(model.outputs()),
                         U_FISOutput, names.named);
  return names;
}

ModelNames default_names(const System& model) { return model_names(model, FisNames{}); }

std::vector<const Membership*> distinct_functions(System& model, int i) {
  std::vector<const Membership*> functions;
  for (int o = 0; o < model.outputs(); ++o)
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      const Membership* mf = rule ? rule->read_function(i) : nullptr;
      if (!mf || mf->type() < 0 || mf->type() >= MF_TYPE_COUNT) continue;
      bool known = false;
      for (const Membership* other : functions) {
        bool same = other->type() == mf->type();
        for (int k = 0; same && k < mf->n_param(); ++k) same = other->read(k) == mf->read(k);
        known = known || same;
      }
      if (!known) functions.push_back(mf);
    }
  return functions;
}

int check_model_file(const std::string& path) {
  if (format_of(path) == Format::None)
    return usage(path + ": a model file name ends in .fis or .txt");
  // Asked of the file system, not by opening: a FIFO gives its bytes to one open only.
  struct stat info;
  if (stat(path.c_str(), &info) == 0) return kDone;
  return fail(kModel, "cannot open the model " + path + ": " + std::strerror(errno));
}

int read_fis_structure(const std::string& path, MxArrayPtr& fis) {
  MxArrayPtr name(mxCreateString(path.c_str()));
  mxArray* argv[] = {name.get()};
  mxArray* result[] = {nullptr};
  mexSetTrapFlag(1);  // a failure inside readfis returns a status, not an error
  const int status = mexCallMATLAB(1, result, 1, argv, "readfis");
  fis.reset(result[0]);
  if (status != 0 || !fis) return fail(kModel, "cannot read the model " + path);
  return kDone;
}

bool import_fis(const std::string& path, MxArrayPtr& fis, std::string& refusal) {
  FisImport import = normalize_fis(fis);  // a refused structure stays in fis
  for (const std::string& line : import.warnings) warn(path + ": " + line);
  refusal = import.refusal;
  if (!import.fis) return false;
  fis = std::move(import.fis);
  return true;
}

namespace {

// Hands the pages of freed memory back to the system. Freed small blocks (a FIS
// structure's arrays, a model's rules) are kept for later small ones, but the
// next step's large buffers (a file's text) are mapped apart: without this
// the two would be counted together.
void release_free_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// A TXT model, read from the one stream opened here, with the reader's reason
// when it refuses the file.
int load_txt(const std::string& path, System& model) {
  UniqueFile file(std::fopen(path.c_str(), "rt"));
  if (!file) return fail(kModel, "cannot open the model " + path + ": " + std::strerror(errno));
  TxtRefusal why;
  if (read_txt_model(file.get(), model, &why)) return kDone;
  if (why.memory) return fail(kModel, "not enough memory to read the model " + path);
  const std::string where = why.line > 0 ? "line " + std::to_string(why.line) + ": " : "";
  return fail(kModel, "cannot read the model " + path + ": " + where + why.what);
}

// A FIS model, which readfis opens once, through the normalising import. The
// normalised structure is read twice: into the model and for its names.
int load_fis(const std::string& path, System& model, ModelNames* names) {
  struct Released {
    ~Released() { release_free_memory(); }
  } released;  // after fis, when the structure is gone
  MxArrayPtr fis;
  if (const int status = read_fis_structure(path, fis)) return status;
  std::string refusal;
  if (!import_fis(path, fis, refusal))
    return fail(kModel, "cannot read the model " + path + ": " + refusal);
  FisNames fis_names;
  if (!FIS2System(fis.get(), model) || (names && !read_fis_names(fis.get(), fis_names)))
    return fail(kModel, "cannot read the model " + path);
  if (names) *names = model_names(model, fis_names);
  return kDone;
}

}  // namespace

int load_model(const std::string& path, System& model, ModelNames* names) {
  if (const int status = check_model_file(path)) return status;
  // Read without readModel, whose names have at most 255 characters.
  try {
    if (format_of(path) == Format::Fis) return load_fis(path, model, names);
    const int status = load_txt(path, model);
    if (status == kDone && names) *names = default_names(model);
    return status;
  } catch (const std::bad_alloc&) {
    return fail(kModel, "not enough memory to read the model " + path);
  }
}

int write_fis(mxArray* fis, const std::string& path) {
  MxArrayPtr name(mxCreateString(path.c_str()));
  mxArray* args[] = {fis, name.get()};
  if (mexCallMATLAB(0, nullptr, 2, args, "writefis") != 0)
    return fail(kDataFile, "cannot write " + path);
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
    errno = 0;
    if (System2TXT(model, path.c_str())) {
      const std::string digits = txt_precision_warning(model, path);
      if (!digits.empty()) warn(digits);
      return kDone;
    }
    const int error = errno;
    if (!model.test()) return fail(kModel, "the model is incomplete; nothing written to " + path);
    return fail(kDataFile, "cannot write " + path + ": " + std::strerror(error));
  }
  MxArrayPtr fis = create_fis_structure();
  // The text is made of the structure.
  const bool made = move_system_to_fis(model, fis.get(), release_free_memory);
  release_free_memory();
  if (!made) return fail(kModel, "cannot make a FIS structure of the model");
  return write_fis(fis.get(), path);
}

}  // namespace cli
