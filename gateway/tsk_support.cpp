// Failures, argument checks and the model argument of the tsk MEX functions.
#include "tsk_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <new>

#include "algorithms/ascii.h"
#include "api/fis_structure.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"

namespace tskmex {

Failure success() {
  Failure f;
  f.failed = false;
  f.identifier[0] = '\0';
  f.message[0] = '\0';
  return f;
}

Failure failure(const char* identifier, const char* format, ...) {
  Failure f;
  f.failed = true;
  std::snprintf(f.identifier, sizeof f.identifier, "%s", identifier);
  va_list args;
  va_start(args, format);
  std::vsnprintf(f.message, sizeof f.message, format, args);
  va_end(args);
  return f;
}

Array double_matrix(size_t rows, size_t columns) {
  return Array(mxCreateDoubleMatrix(rows, columns, mxREAL));
}

bool is_real_doubles(const mxArray* a) {
  return a != nullptr && mxIsDouble(a) && !mxIsComplex(a) && !mxIsSparse(a);
}

bool text_of(const mxArray* a, std::string& text) {
  if (a == nullptr || !mxIsChar(a) || mxGetNumberOfDimensions(a) != 2 || mxGetM(a) > 1)
    return false;
  std::string read;
  // A NUL inside would cut the text short: a file name would name another file.
  if (!array_text(a, read) || read.size() != mxGetNumberOfElements(a)) return false;
  text = read;
  return true;
}

Failure vector_argument(const Argument& a, size_t count, std::vector<double>& values) {
  const size_t n = a.array == nullptr ? 0 : mxGetNumberOfElements(a.array);
  const bool vector = a.array != nullptr && mxGetNumberOfDimensions(a.array) == 2 &&
                      (mxGetM(a.array) <= 1 || mxGetN(a.array) <= 1);
  if (!is_real_doubles(a.array) || !vector || n != count)
    return failure(kArguments, "%s must be a real double vector of %lu, one value per %s", a.name,
                   static_cast<unsigned long>(count), a.per);
  values.assign(mxGetPr(a.array), mxGetPr(a.array) + n);
  return success();
}

Failure index_argument(const Argument& a, int count, int& index) {
  const bool scalar = is_real_doubles(a.array) && mxGetNumberOfElements(a.array) == 1;
  const double value = scalar ? mxGetPr(a.array)[0] : 0.0;
  if (!scalar || !(value >= 1.0 && value <= count) || std::floor(value) != value)
    return failure(kArguments, "%s must be a whole number from 1 to %d, %s", a.name, count, a.per);
  index = static_cast<int>(value) - 1;
  return success();
}

namespace {

Failure field_count(const mxArray* fis) {
  const int fields = mxIsStruct(fis) ? mxGetNumberOfFields(fis) : 0;
  if (!has_fis_field_count(fis) || mxGetNumberOfElements(fis) != 1)
    return failure(kModel, "a FIS structure is 1-by-1 with %d to %d fields; this one has %d fields",
                   kMinFisFields, kMaxFisFields, fields);
  return success();
}

}  // namespace

Failure failure_of(const tskfuzzy::Error& error) {
  switch (error.kind()) {
    case tskfuzzy::ErrorKind::File:
      return failure(kFile, "%s", error.what());
    case tskfuzzy::ErrorKind::Usage:
      return failure(kArguments, "%s", error.what());
    case tskfuzzy::ErrorKind::Evaluation:
      return failure(kEvaluation, "%s", error.what());
    case tskfuzzy::ErrorKind::Data:
      return failure(kData, "%s", error.what());
    default:
      return failure(kModel, "%s", error.what());
  }
}

namespace {

struct PendingWarning {
  std::string identifier, text;
};

std::deque<PendingWarning>& pending_warnings() {
  static std::deque<PendingWarning> pending;
  return pending;
}

// --- The models of the last arguments ---
//
// A loop of calls on one model (tskeval(fis, x) point by point) reads the
// model and builds its evaluation plan once: the last two models (a model and
// its feeder) are kept with a key that tells exactly whether an argument is
// the one they were made of. A structure's key is its bytes (classes,
// dimensions, field names and data, read without converting anything), an
// argument that holds anything else (a sparse or complex array, an object) is
// not kept. A file's key is its name and what stat tells of it (device,
// inode, size, times); a file changed less than a second before it was read
// may change again within the file system clock's step unseen, and is read
// again until it is older.

struct Kept {
  std::string key;
  tskfuzzy::Model model;
  std::vector<std::string> warnings;
};

class KeptModels {
 public:
  bool find(const std::string& key, tskfuzzy::Model& model) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const Kept& kept : kept_)
      if (!kept.key.empty() && kept.key == key) {
        model = kept.model;
        for (const std::string& line : kept.warnings) warn_at_end(line);
        return true;
      }
    return false;
  }
  void keep(std::string key, const tskfuzzy::Model& model, std::vector<std::string> warnings) {
    std::lock_guard<std::mutex> hold(lock_);
    Kept& slot = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    slot.key = std::move(key);
    slot.model = model;
    slot.warnings = std::move(warnings);
  }

 private:
  std::mutex lock_;
  std::array<Kept, 2> kept_;
  size_t next_ = 0;
};

KeptModels& kept_models() {
  static KeptModels kept;
  return kept;
}

template <typename T>
void append_value(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes of a structure argument, or false when it holds what they cannot
// tell exactly.
bool append_bytes(const mxArray* a, std::string& key, int depth = 0) {
  if (a == nullptr || depth > 16 || mxIsSparse(a) || mxIsComplex(a)) return false;
  // The shape by its rows and element count, as the readers take it (see
  // is_one_row: Octave leaks on every question of dimensions of an array held
  // in a structure). An empty one of no rows is empty whatever its columns.
  const mxClassID id = mxGetClassID(a);
  const size_t count = mxGetNumberOfElements(a);
  // An element of a structure or a cell: marked as absent (an empty field,
  // no array at all) or present and followed by its own bytes.
  const auto append_element = [&key, depth](const mxArray* value) {
    if (value == nullptr) {
      key += '\0';
      return true;
    }
    key += '\1';
    return append_bytes(value, key, depth + 1);
  };
  append_value(key, id);
  append_value(key, static_cast<size_t>(mxGetM(a)));
  append_value(key, count);
  switch (id) {
    case mxSTRUCT_CLASS: {
      const int fields = mxGetNumberOfFields(a);
      append_value(key, fields);
      for (int f = 0; f < fields; ++f) {
        const char* name = mxGetFieldNameByNumber(a, f);
        if (name == nullptr) return false;
        key.append(name, std::strlen(name) + 1);
      }
      for (size_t k = 0; k < count; ++k)
        for (int f = 0; f < fields; ++f)
          if (!append_element(mxGetFieldByNumber(a, k, f))) return false;
      return true;
    }
    case mxCELL_CLASS:
      for (size_t k = 0; k < count; ++k)
        if (!append_element(mxGetCell(a, k))) return false;
      return true;
    default: {
      // Numbers, logicals and text; a function handle or an object is not told by its bytes.
      if (!mxIsNumeric(a) && !mxIsLogical(a) && !mxIsChar(a)) return false;
      const void* data = mxGetData(a);
      const size_t bytes = count * mxGetElementSize(a);
      if (bytes > 0 && data == nullptr) return false;
      if (bytes > 0) key.append(static_cast<const char*>(data), bytes);
      return true;
    }
  }
}

std::string structure_key(const mxArray* fis) {
  std::string key = "S";
  return append_bytes(fis, key) ? key : std::string();
}

// The key of a file, and whether it is old enough to be kept by it. Only
// where stat tells the time of the last change in nanoseconds, and that time
// is set by every write (Linux's ctime); elsewhere a file is read each time.
std::string file_key(const std::string& name, bool& settled) {
  settled = false;
#if defined(__linux__)
  struct stat info;
  if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  std::string key = "F" + name;
  key += '\0';
  append_value(key, info.st_dev);
  append_value(key, info.st_ino);
  append_value(key, info.st_size);
  append_value(key, info.st_mtim.tv_sec);
  append_value(key, info.st_mtim.tv_nsec);
  append_value(key, info.st_ctim.tv_sec);
  append_value(key, info.st_ctim.tv_nsec);
  const std::time_t changed = std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec);
  settled = changed + 1 < std::time(nullptr);
  return key;
#else
  (void)name;
  return "";
#endif
}

Failure model_of_file(const std::string& name, tskfuzzy::Model& model) {
  bool settled = false;
  std::string key = file_key(name, settled);
  if (!key.empty() && kept_models().find(key, model)) return success();
  std::vector<std::string> warnings;
  try {
    model = tskfuzzy::Model::read(name, &warnings);
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory to read '%s'", name.c_str());
  }
  for (const std::string& line : warnings) warn_at_end(line);
  if (!key.empty() && settled) kept_models().keep(std::move(key), model, std::move(warnings));
  return success();
}

Failure model_of_structure(const mxArray* fis, tskfuzzy::Model& model) {
  const Failure fields = field_count(fis);
  if (fields.failed) return fields;
  std::string key = structure_key(fis);
  if (!key.empty() && kept_models().find(key, model)) return success();
  std::vector<std::string> warnings;
  try {
    model = tskfuzzy::model_of_fis(fis, &warnings);
  } catch (const tskfuzzy::Error& error) {
    if (error.kind() == tskfuzzy::ErrorKind::Unsupported)
      return failure(kModel, "the FIS structure is not a model this library can use: %s",
                     error.what());
    // The reader's report, as subsystem prints it.
    mexPrintf("%s", error.what());
    return failure(kModel, "the FIS structure is not a model this library can use (see above)");
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for the model");
  }
  for (const std::string& line : warnings) warn_at_end(line);
  if (!key.empty()) kept_models().keep(std::move(key), model, std::move(warnings));
  return success();
}

}  // namespace

void warn_at_end(const std::string& text, const char* identifier) {
  pending_warnings().push_back({identifier, text});
}

bool next_warning(char (&identifier)[32], char (&text)[1024]) {
  std::deque<PendingWarning>& pending = pending_warnings();
  if (pending.empty()) return false;
  std::snprintf(identifier, sizeof identifier, "%s", pending.front().identifier.c_str());
  std::snprintf(text, sizeof text, "%s", pending.front().text.c_str());
  pending.pop_front();
  return true;
}

void drop_warnings() { pending_warnings().clear(); }

Failure model_argument(const mxArray* a, tskfuzzy::Model& model) {
  if (a != nullptr && mxIsChar(a)) {
    std::string name;
    if (!text_of(a, name))
      return failure(kArguments, "the model file name must be one row of text without NUL");
    if (tskfuzzy::model_format(name) == tskfuzzy::ModelFormat::None)
      return failure(kArguments,
                     "the model must be a FIS structure or the name of a .fis, .txt, .fll or "
                     ".fcl file, not '%s'",
                     name.c_str());
    return model_of_file(name, model);
  }
  if (a != nullptr && mxIsStruct(a)) return model_of_structure(a, model);
  // A FIS object (sugfis, ...) is read as the structure it converts to.
  Array converted;
  const mxArray* fis = a == nullptr ? nullptr : as_fis_structure(a, converted);
  if (fis == nullptr && a != nullptr)
    return failure(kModel,
                   "the FIS object cannot be converted to a FIS structure: its convertToStruct "
                   "(the fuzzy toolkit's) failed or is not on the path");
  if (fis == nullptr || !mxIsStruct(fis))
    return failure(kArguments,
                   "the model must be a FIS structure or the name of a .fis, .txt, .fll or .fcl "
                   "file");
  return model_of_structure(fis, model);
}

Failure model_structure(const tskfuzzy::Model& model, Array& fis) {
  try {
    fis = tskfuzzy::fis_structure(model);
  } catch (const tskfuzzy::Error& error) {
    return failure_of(error);
  } catch (const std::bad_alloc&) {
    return failure(kModel, "not enough memory for the FIS structure");
  }
  return success();
}

Failure evaluable(const tskfuzzy::Model& model, const char* which) {
  if (model.inputs() < model.outputs())
    return failure(kModel,
                   "%s has %d inputs and %d outputs: its first inputs must be one per output",
                   which, model.inputs(), model.outputs());
  return success();
}

}  // namespace tskmex
