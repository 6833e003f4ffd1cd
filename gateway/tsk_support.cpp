// Failures, argument checks and the model argument of the tsk MEX functions.
#include "tsk_support.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "algorithms/ascii.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"

namespace tskmex {

namespace {

constexpr int kMinFields = 10;  // the field counts readModel takes
constexpr int kMaxFields = 13;
constexpr size_t kNameLength = 256;  // as readModel: at most 255 characters

void set_text(mxArray* structure, size_t index, const char* field, const std::string& text) {
  const int number = mxGetFieldNumber(structure, field);
  if (number < 0 || text.empty()) return;
  mxArray* old = mxGetFieldByNumber(structure, index, number);
  mxSetFieldByNumber(structure, index, number, mxCreateString(text.c_str()));
  mxDestroyArray(old);
}

void set_names(mxArray* variables, const std::vector<NamedVariable>& named) {
  if (variables == nullptr || mxGetNumberOfElements(variables) != named.size()) return;
  for (size_t v = 0; v < named.size(); ++v) set_text(variables, v, "name", named[v].name);
}

}  // namespace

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
  std::string buffer(mxGetNumberOfElements(a) + 1, '\0');
  if (mxGetString(a, &buffer[0], buffer.size()) != 0) return false;
  buffer.pop_back();
  // A NUL inside would cut the text short: a file name would name another file.
  if (buffer.find('\0') != std::string::npos) return false;
  text = buffer;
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
  if (fields < kMinFields || fields > kMaxFields || mxGetNumberOfElements(fis) != 1)
    return failure(kModel, "a FIS structure is 1-by-1 with %d to %d fields; this one has %d fields",
                   kMinFields, kMaxFields, fields);
  return success();
}

}  // namespace

Failure model_argument(const mxArray* a, System& model, FisNames& names) {
  names = FisNames{};
  std::string name;
  if (a != nullptr && mxIsChar(a)) {
    if (!text_of(a, name))
      return failure(kArguments, "the model file name must be one row of text without NUL");
    if (name.size() >= kNameLength)
      return failure(kArguments, "the model file name must be text of at most %d characters",
                     static_cast<int>(kNameLength) - 1);
    if (ends_with_ascii(name, "fis")) {
      // Read here rather than by readModel, so that the structure also gives
      // the names; readModel then reads it as it reads the structure readfis gives.
      // readfis gives a FIS object in MATLAB R2018b and later.
      Array read(read_fis_file(a)), converted;
      const mxArray* fis = read == nullptr ? nullptr : as_fis_structure(read.get(), converted);
      if (fis == nullptr) return failure(kFile, "readfis cannot read '%s'", name.c_str());
      const Failure fields = field_count(fis);
      if (fields.failed) return fields;
      if (!readModel(fis, model))
        return failure(kModel, "'%s' is not a model this library can use (see above)",
                       name.c_str());
      read_fis_names(fis, names);
      return success();
    }
    if (!ends_with_ascii(name, "txt"))
      return failure(kArguments,
                     "the model must be a FIS structure or the name of a .fis or .txt file, "
                     "not '%s'",
                     name.c_str());
    if (!readModel(a, model))
      return failure(kFile, "'%s' cannot be read as a TXT model", name.c_str());
    return success();
  }
  // A FIS object (sugfis, ...) is read as the structure it converts to.
  Array converted;
  const mxArray* fis = a == nullptr ? nullptr : as_fis_structure(a, converted);
  if (fis == nullptr || !mxIsStruct(fis))
    return failure(kArguments,
                   "the model must be a FIS structure or the name of a .fis or .txt file");
  const Failure fields = field_count(fis);
  if (fields.failed) return fields;
  if (!readModel(fis, model))
    return failure(kModel, "the FIS structure is not a model this library can use (see above)");
  read_fis_names(fis, names);
  return success();
}

Failure evaluable(const System& model, const char* which) {
  if (model.inputs() < model.outputs())
    return failure(kModel,
                   "%s has %d inputs and %d outputs: its first inputs must be one per output",
                   which, model.inputs(), model.outputs());
  return success();
}

Failure model_structure(System& model, const FisNames& names, Array& fis) {
  Array made = create_fis_structure();
  if (made == nullptr || !System2FIS(model, made.get()))
    return failure(kModel, "the model cannot be written as a FIS structure (see above)");
  set_text(made.get(), 0, "name", names.name);
  set_names(mxGetField(made.get(), 0, "input"), names.inputs);
  set_names(mxGetField(made.get(), 0, "output"), names.outputs);
  fis = std::move(made);
  return success();
}

}  // namespace tskmex
