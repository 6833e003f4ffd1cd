// mx* operations of the substitute host: the arrays a MEX function creates,
// reads and hands back. Nothing here depends on the mex* operations.
//
// Answers for arguments the API leaves undefined: a null array, an index or
// field out of range, or a wrong class never crash; they give the neutral
// answer (null, 0, false, -1) and store nothing. A size whose byte count
// cannot be represented gives a null array; a failed allocation throws
// std::bad_alloc, which the call boundary reports as "Out of memory.".
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "mex.h"
#include "mex_host.h"

namespace {

// Zeroed storage for the elements of a numeric, logical or char array.
class Data {
 public:
  Data() = default;
  explicit Data(size_t bytes) : size_(bytes) {
    if (bytes > 0) {
      ptr_ = std::calloc(bytes, 1);
      if (!ptr_) throw std::bad_alloc();
    }
  }
  Data(const Data& other) : Data(other.size_) {
    if (size_ > 0) std::memcpy(ptr_, other.ptr_, size_);
  }
  Data& operator=(Data&& other) noexcept {
    std::swap(ptr_, other.ptr_);
    std::swap(size_, other.size_);
    return *this;
  }
  ~Data() { std::free(ptr_); }
  void* get() const { return ptr_; }

 private:
  void* ptr_ = nullptr;
  size_t size_ = 0;
};

// Bytes per element; 0 for classes whose elements are arrays (struct, cell)
// or that have no elements at all.
size_t element_size(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
      return 8;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
      return 4;
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
      return 2;
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
      return 1;
    case mxLOGICAL_CLASS:
      return sizeof(mxLogical);
    case mxCHAR_CLASS:
      return sizeof(mxChar);
    default:
      return 0;
  }
}

bool is_numeric(mxClassID id) {
  return id == mxDOUBLE_CLASS || id == mxSINGLE_CLASS ||
         (id >= mxINT8_CLASS && id <= mxUINT64_CLASS);
}

// a * b, or false when it does not fit in size_t.
bool multiply(size_t a, size_t b, size_t* product) {
  if (a != 0 && b > std::numeric_limits<size_t>::max() / a) return false;
  *product = a * b;
  return true;
}

}  // namespace

struct mxArray_tag {
  mxClassID id = mxDOUBLE_CLASS;
  std::vector<mwSize> dims;  // at least two
  size_t count = 0;          // number of elements: the product of dims
  bool complex = false;
  bool sparse = false;
  Data real;                        // numeric, logical and char elements; sparse: nzmax nonzeros
  Data imag;                        // complex numeric arrays only
  std::vector<mwIndex> rows;        // sparse: the row of each nonzero (nzmax of them)
  std::vector<mwIndex> starts;      // sparse: where each column's nonzeros start, and the end
  std::vector<std::string> fields;  // struct arrays: field names in order
  std::vector<mxArray_tag*> items;  // struct: count * fields (element-major); cell: count;
                                    // object: its contents
  std::string class_name;           // objects only

  mxArray_tag() = default;
  mxArray_tag(const mxArray_tag& other)
      : id(other.id),
        dims(other.dims),
        count(other.count),
        complex(other.complex),
        sparse(other.sparse),
        real(other.real),
        imag(other.imag),
        rows(other.rows),
        starts(other.starts),
        fields(other.fields),
        items(other.items.size(), nullptr),
        class_name(other.class_name) {
    for (size_t i = 0; i < items.size(); ++i)
      if (other.items[i]) items[i] = new mxArray_tag(*other.items[i]);
  }
  mxArray_tag& operator=(const mxArray_tag&) = delete;
  ~mxArray_tag() {
    for (mxArray_tag* item : items) delete item;
  }
};

namespace {

// Normalised dimensions (at least two; trailing singletons beyond the second
// dropped) and their element count; false when the count does not fit.
bool shape(mwSize ndim, const mwSize* dims, std::vector<mwSize>* out, size_t* count) {
  out->assign(dims, dims + ndim);
  while (out->size() < 2) out->push_back(out->empty() ? 0 : 1);
  while (out->size() > 2 && out->back() == 1) out->pop_back();
  size_t n = 1;
  for (mwSize d : *out)
    if (!multiply(n, d, &n)) return false;
  *count = n;
  return true;
}

mxArray* make_elements(mwSize m, mwSize n, mxClassID id, bool complex) {
  const mwSize dims[2] = {m, n};
  std::vector<mwSize> shaped;
  size_t count = 0, bytes = 0;
  if (!shape(2, dims, &shaped, &count) || !multiply(count, element_size(id), &bytes))
    return nullptr;
  auto* array = new mxArray_tag;
  array->id = id;
  array->dims = std::move(shaped);
  array->count = count;
  array->complex = complex;
  try {
    array->real = Data(bytes);
    if (complex) array->imag = Data(bytes);
  } catch (...) {
    delete array;
    throw;
  }
  return array;
}

mxArray* make_sparse(mwSize m, mwSize n, mwSize nzmax, mxClassID id, bool complex) {
  const mwSize dims[2] = {m, n};
  std::vector<mwSize> shaped;
  size_t count = 0, bytes = 0;
  if (!shape(2, dims, &shaped, &count) || n == std::numeric_limits<mwSize>::max()) return nullptr;
  if (count > 0 && nzmax > count) nzmax = count;
  if (nzmax == 0) nzmax = 1;
  if (!multiply(nzmax, element_size(id), &bytes)) return nullptr;
  auto* array = new mxArray_tag;
  array->id = id;
  array->dims = std::move(shaped);
  array->count = count;
  array->complex = complex;
  array->sparse = true;
  try {
    array->real = Data(bytes);
    if (complex) array->imag = Data(bytes);
    array->rows.assign(nzmax, 0);
    array->starts.assign(n + 1, 0);
  } catch (...) {
    delete array;
    throw;
  }
  return array;
}

// Elements whose storage may be read as the element class of the array.
bool has_elements(const mxArray* a) { return a && element_size(a->id) > 0; }

template <typename T>
double first_as_double(const void* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return static_cast<double>(value);
}

mxArray** field_slot(const mxArray* a, mwIndex index, int field) {
  if (!a || a->id != mxSTRUCT_CLASS || index >= a->count || field < 0 ||
      static_cast<size_t>(field) >= a->fields.size())
    return nullptr;
  return const_cast<mxArray**>(&a->items[index * a->fields.size() + field]);
}

mxArray** cell_slot(const mxArray* a, mwIndex index) {
  if (!a || a->id != mxCELL_CLASS || index >= a->count) return nullptr;
  return const_cast<mxArray**>(&a->items[index]);
}

}  // namespace

// --- Creation and destruction ---

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  return make_elements(m, n, mxDOUBLE_CLASS, complexity == mxCOMPLEX);
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = make_elements(1, 1, mxDOUBLE_CLASS, false);
  *static_cast<double*>(a->real.get()) = value;
  return a;
}

mxArray* mxCreateString(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  mxArray* a = make_elements(1, length, mxCHAR_CLASS, false);
  if (a && length > 0) std::memcpy(a->real.get(), text, length);
  return a;
}

mxArray* mxCreateStructArray(mwSize ndim, const mwSize* dims, int nfields,
                             const char** fieldnames) {
  if ((ndim > 0 && !dims) || nfields < 0 || (nfields > 0 && !fieldnames)) return nullptr;
  std::vector<std::string> names;
  for (int f = 0; f < nfields; ++f) {
    if (!fieldnames[f] || !*fieldnames[f]) return nullptr;
    for (const std::string& name : names)
      if (name == fieldnames[f]) return nullptr;
    names.emplace_back(fieldnames[f]);
  }
  std::vector<mwSize> shaped;
  size_t count = 0, slots = 0;
  if (!shape(ndim, dims, &shaped, &count) || !multiply(count, names.size(), &slots)) return nullptr;
  auto* a = new mxArray_tag;
  a->id = mxSTRUCT_CLASS;
  a->dims = std::move(shaped);
  a->count = count;
  a->fields = std::move(names);
  try {
    a->items.assign(slots, nullptr);
  } catch (...) {
    delete a;
    throw;
  }
  return a;
}

mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames) {
  const mwSize dims[2] = {m, n};
  return mxCreateStructArray(2, dims, nfields, fieldnames);
}

mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
  const mwSize dims[2] = {m, n};
  std::vector<mwSize> shaped;
  size_t count = 0;
  if (!shape(2, dims, &shaped, &count)) return nullptr;
  auto* a = new mxArray_tag;
  a->id = mxCELL_CLASS;
  a->dims = std::move(shaped);
  a->count = count;
  try {
    a->items.assign(count, nullptr);
  } catch (...) {
    delete a;
    throw;
  }
  return a;
}

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity complexity) {
  if (!is_numeric(classid)) return nullptr;
  return make_elements(m, n, classid, complexity == mxCOMPLEX);
}

mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) {
  return make_elements(m, n, mxLOGICAL_CLASS, false);
}

mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity) {
  return make_sparse(m, n, nzmax, mxDOUBLE_CLASS, complexity == mxCOMPLEX);
}

mxArray* mxCreateSparseLogicalMatrix(mwSize m, mwSize n, mwSize nzmax) {
  return make_sparse(m, n, nzmax, mxLOGICAL_CLASS, false);
}

mxArray* mxDuplicateArray(const mxArray* array) {
  return array ? new mxArray_tag(*array) : nullptr;
}

void mxDestroyArray(mxArray* array) { delete array; }

// --- Structures and cells ---

int mxGetNumberOfFields(const mxArray* array) {
  return array && array->id == mxSTRUCT_CLASS ? static_cast<int>(array->fields.size()) : 0;
}

int mxGetFieldNumber(const mxArray* array, const char* name) {
  if (!array || array->id != mxSTRUCT_CLASS || !name) return -1;
  for (size_t f = 0; f < array->fields.size(); ++f)
    if (array->fields[f] == name) return static_cast<int>(f);
  return -1;
}

const char* mxGetFieldNameByNumber(const mxArray* array, int field) {
  if (!array || array->id != mxSTRUCT_CLASS || field < 0 ||
      static_cast<size_t>(field) >= array->fields.size())
    return nullptr;
  return array->fields[field].c_str();
}

mxArray* mxGetFieldByNumber(const mxArray* array, mwIndex index, int field) {
  mxArray** slot = field_slot(array, index, field);
  return slot ? *slot : nullptr;
}

// Like MATLAB, a value already in the slot is not destroyed: that is the
// caller's business. Out of range, nothing is stored and value stays the caller's.
void mxSetFieldByNumber(mxArray* array, mwIndex index, int field, mxArray* value) {
  if (mxArray** slot = field_slot(array, index, field)) *slot = value;
}

mxArray* mxGetField(const mxArray* array, mwIndex index, const char* name) {
  return mxGetFieldByNumber(array, index, mxGetFieldNumber(array, name));
}

void mxSetField(mxArray* array, mwIndex index, const char* name, mxArray* value) {
  mxSetFieldByNumber(array, index, mxGetFieldNumber(array, name), value);
}

mxArray* mxGetCell(const mxArray* array, mwIndex index) {
  mxArray** slot = cell_slot(array, index);
  return slot ? *slot : nullptr;
}

void mxSetCell(mxArray* array, mwIndex index, mxArray* value) {
  if (mxArray** slot = cell_slot(array, index)) *slot = value;
}

// --- Sizes, classes and data ---

mwSize mxGetM(const mxArray* array) { return array ? array->dims[0] : 0; }

mwSize mxGetN(const mxArray* array) {
  if (!array) return 0;
  mwSize n = 1;
  for (size_t d = 1; d < array->dims.size(); ++d) n *= array->dims[d];
  return n;
}

mwSize mxGetNumberOfElements(const mxArray* array) { return array ? array->count : 0; }

size_t mxGetElementSize(const mxArray* array) { return array ? element_size(array->id) : 0; }

mwSize mxGetNumberOfDimensions(const mxArray* array) { return array ? array->dims.size() : 0; }

const mwSize* mxGetDimensions(const mxArray* array) { return array ? array->dims.data() : nullptr; }

mxClassID mxGetClassID(const mxArray* array) { return array ? array->id : mxUNKNOWN_CLASS; }

double* mxGetPr(const mxArray* array) {
  return array && array->id == mxDOUBLE_CLASS ? static_cast<double*>(array->real.get()) : nullptr;
}

double* mxGetPi(const mxArray* array) {
  return array && array->id == mxDOUBLE_CLASS && array->complex
             ? static_cast<double*>(array->imag.get())
             : nullptr;
}

void* mxGetData(const mxArray* array) { return has_elements(array) ? array->real.get() : nullptr; }

double mxGetScalar(const mxArray* array) {
  if (!has_elements(array) || array->count == 0) return 0.0;
  if (array->sparse && array->starts.back() == 0) return 0.0;
  const void* p = array->real.get();
  switch (array->id) {
    case mxDOUBLE_CLASS:
      return first_as_double<double>(p);
    case mxSINGLE_CLASS:
      return first_as_double<float>(p);
    case mxINT8_CLASS:
      return first_as_double<std::int8_t>(p);
    case mxUINT8_CLASS:
      return first_as_double<std::uint8_t>(p);
    case mxINT16_CLASS:
      return first_as_double<std::int16_t>(p);
    case mxUINT16_CLASS:
      return first_as_double<std::uint16_t>(p);
    case mxINT32_CLASS:
      return first_as_double<std::int32_t>(p);
    case mxUINT32_CLASS:
      return first_as_double<std::uint32_t>(p);
    case mxINT64_CLASS:
      return first_as_double<std::int64_t>(p);
    case mxUINT64_CLASS:
      return first_as_double<std::uint64_t>(p);
    case mxLOGICAL_CLASS:
      return first_as_double<mxLogical>(p);
    case mxCHAR_CLASS:
      return first_as_double<unsigned char>(p);
    default:
      return 0.0;
  }
}

// Copies the characters in column order. When they do not fit (the length
// counts the terminating NUL) the text is cut to fit and 1 is returned.
int mxGetString(const mxArray* array, char* buffer, mwSize length) {
  if (!array || array->id != mxCHAR_CLASS || !buffer || length == 0) return 1;
  const size_t copied = array->count < length ? array->count : length - 1;
  if (copied > 0) std::memcpy(buffer, array->real.get(), copied);
  buffer[copied] = '\0';
  return copied == array->count ? 0 : 1;
}

bool mxIsChar(const mxArray* array) { return array && array->id == mxCHAR_CLASS; }
bool mxIsStruct(const mxArray* array) { return array && array->id == mxSTRUCT_CLASS; }
bool mxIsCell(const mxArray* array) { return array && array->id == mxCELL_CLASS; }
bool mxIsDouble(const mxArray* array) { return array && array->id == mxDOUBLE_CLASS; }
bool mxIsNumeric(const mxArray* array) { return array && is_numeric(array->id); }
bool mxIsLogical(const mxArray* array) { return array && array->id == mxLOGICAL_CLASS; }
bool mxIsComplex(const mxArray* array) { return array && array->complex; }
bool mxIsEmpty(const mxArray* array) { return !array || array->count == 0; }
bool mxIsSparse(const mxArray* array) { return array && array->sparse; }

mwIndex* mxGetIr(const mxArray* array) {
  return array && array->sparse ? const_cast<mwIndex*>(array->rows.data()) : nullptr;
}

mwIndex* mxGetJc(const mxArray* array) {
  return array && array->sparse ? const_cast<mwIndex*>(array->starts.data()) : nullptr;
}

mwSize mxGetNzmax(const mxArray* array) {
  if (!array || !has_elements(array)) return 0;
  return array->sparse ? array->rows.size() : array->count;
}

const char* mxGetClassName(const mxArray* array) {
  if (!array) return "unknown";
  switch (array->id) {
    case mxCELL_CLASS:
      return "cell";
    case mxSTRUCT_CLASS:
      return "struct";
    case mxLOGICAL_CLASS:
      return "logical";
    case mxCHAR_CLASS:
      return "char";
    case mxDOUBLE_CLASS:
      return "double";
    case mxSINGLE_CLASS:
      return "single";
    case mxINT8_CLASS:
      return "int8";
    case mxUINT8_CLASS:
      return "uint8";
    case mxINT16_CLASS:
      return "int16";
    case mxUINT16_CLASS:
      return "uint16";
    case mxINT32_CLASS:
      return "int32";
    case mxUINT32_CLASS:
      return "uint32";
    case mxINT64_CLASS:
      return "int64";
    case mxUINT64_CLASS:
      return "uint64";
    case mxFUNCTION_CLASS:
      return "function_handle";
    case mxOBJECT_CLASS:
      return array->class_name.c_str();
    default:
      return "unknown";
  }
}

bool mxIsClass(const mxArray* array, const char* name) {
  return array && name && std::strcmp(mxGetClassName(array), name) == 0;
}

// --- Objects, which only the host makes ---

namespace mexhost {

mxArray* create_object(const char* class_name, mxArray* contents) {
  if (!class_name || !*class_name) return nullptr;
  auto* object = new mxArray_tag;
  object->id = mxOBJECT_CLASS;
  object->dims = {1, 1};
  object->count = 1;
  object->class_name = class_name;
  try {
    object->items.assign(1, contents);
  } catch (...) {
    delete object;
    delete contents;
    throw;
  }
  return object;
}

const mxArray* object_contents(const mxArray* object) {
  return object && object->id == mxOBJECT_CLASS ? object->items[0] : nullptr;
}

}  // namespace mexhost

bool mxIsNaN(double value) { return std::isnan(value); }
bool mxIsInf(double value) { return std::isinf(value); }
