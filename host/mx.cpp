// mx* operations of the substitute host: the arrays a MEX function creates,
// reads and hands back. Nothing here depends on the mex* operations.
//
// Answers for arguments the API leaves undefined: a null array, an index or
// field out of range, or a wrong class never crash; they give the neutral
// answer (null, 0, false, -1) and store nothing. A size whose byte count
// cannot be represented gives a null array; a failed allocation throws
// std::bad_alloc, which the call boundary reports as "Out of memory.".
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#ifdef _WIN32
#include <malloc.h>
#endif
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "mex.h"
#include "mex_host.h"

namespace {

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

// a + b, or false when it does not fit in size_t.
bool add(size_t a, size_t b, size_t* sum) {
  if (b > std::numeric_limits<size_t>::max() - a) return false;
  *sum = a + b;
  return true;
}

// Every part of an array starts at a multiple of this: enough for any
// element, index or pointer.
constexpr size_t kAlign = 8;

bool round_up(size_t bytes, size_t* rounded) {
  if (!add(bytes, kAlign - 1, rounded)) return false;
  *rounded -= *rounded % kAlign;
  return true;
}

// --- Storage ---
// Most arrays of a FIS structure are small (a 1-by-1 double, a short name, a
// row of three): they come from slabs of blocks of one size, without the
// per-block overhead and rounding of the C allocator, which add half as much
// again to them. Larger arrays come from calloc, and so does every array in
// builds with AddressSanitizer, whose checks see each allocation on its own.

#if defined(__SANITIZE_ADDRESS__)
#define TSK_HOST_POOLED 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TSK_HOST_POOLED 0
#endif
#endif
#ifndef TSK_HOST_POOLED
#define TSK_HOST_POOLED 1
#endif

constexpr size_t kLargestPooled = 64;
constexpr size_t kClasses = kLargestPooled / kAlign;  // class c: blocks of (c + 1) * kAlign bytes
constexpr size_t kSlabBytes = size_t{1} << 16;        // also the alignment of a slab

// A slab: this header, then its blocks. Blocks are carved in order; a freed
// block goes on the slab's free list, linked through its first word.
struct Slab {
  Slab* prev;
  Slab* next;  // among the slabs of its class that have a block to give
  void* free_blocks;
  size_t in_use;  // blocks handed out
  size_t carved;  // bytes after the header handed out at least once
};

constexpr size_t kSlabHeader = (sizeof(Slab) + kAlign - 1) / kAlign * kAlign;

struct Pool {
  std::mutex lock;
  Slab* open[kClasses] = {};   // per class, the slabs with a block to give
  Slab* spare[kClasses] = {};  // per class, one empty slab kept for the next array
};

// Never destroyed: arrays may be destroyed by the destructors of other statics.
Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

Slab* new_slab() {
  void* memory = nullptr;
#ifdef _WIN32
  memory = _aligned_malloc(kSlabBytes, kSlabBytes);
#else
  if (posix_memalign(&memory, kSlabBytes, kSlabBytes) != 0) memory = nullptr;
#endif
  if (!memory) throw std::bad_alloc();
  Slab* slab = static_cast<Slab*>(memory);
  *slab = Slab{nullptr, nullptr, nullptr, 0, 0};
  return slab;
}

void delete_slab(Slab* slab) {
#ifdef _WIN32
  _aligned_free(slab);
#else
  std::free(slab);
#endif
}

void link(Slab*& head, Slab* slab) {
  slab->prev = nullptr;
  slab->next = head;
  if (head) head->prev = slab;
  head = slab;
}

void unlink(Slab*& head, Slab* slab) {
  if (slab->prev) slab->prev->next = slab->next;
  if (slab->next) slab->next->prev = slab->prev;
  if (head == slab) head = slab->next;
  slab->prev = slab->next = nullptr;
}

bool is_full(const Slab* slab, size_t block) {
  return !slab->free_blocks && slab->carved + block > kSlabBytes - kSlabHeader;
}

// Zeroed storage of bytes, which stay the same for its whole life: free_storage
// is given them again.
void* storage(size_t bytes) {
  if (!TSK_HOST_POOLED || bytes > kLargestPooled) {
    void* block = std::calloc(bytes, 1);
    if (!block) throw std::bad_alloc();
    return block;
  }
  const size_t c = (bytes - 1) / kAlign;
  const size_t size = (c + 1) * kAlign;
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  Slab* slab = p.open[c];
  if (!slab) {
    slab = p.spare[c] ? p.spare[c] : new_slab();
    p.spare[c] = nullptr;
    link(p.open[c], slab);
  }
  void* block = slab->free_blocks;
  if (block) {
    std::memcpy(&slab->free_blocks, block, sizeof(void*));
  } else {
    block = reinterpret_cast<char*>(slab) + kSlabHeader + slab->carved;
    slab->carved += size;
  }
  ++slab->in_use;
  if (is_full(slab, size)) unlink(p.open[c], slab);
  std::memset(block, 0, size);
  return block;
}

void free_storage(void* block, size_t bytes) {
  if (!TSK_HOST_POOLED || bytes > kLargestPooled) {
    std::free(block);
    return;
  }
  const size_t c = (bytes - 1) / kAlign;
  const size_t size = (c + 1) * kAlign;
  Pool& p = pool();
  std::lock_guard<std::mutex> hold(p.lock);
  Slab* slab = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
  const bool was_full = is_full(slab, size);
  std::memcpy(block, &slab->free_blocks, sizeof(void*));
  slab->free_blocks = block;
  --slab->in_use;
  if (was_full) link(p.open[c], slab);
  if (slab->in_use > 0) return;
  unlink(p.open[c], slab);
  if (p.spare[c]) {
    delete_slab(slab);
    return;
  }
  *slab = Slab{nullptr, nullptr, nullptr, 0, 0};
  p.spare[c] = slab;
}

// The field names of a struct array, or the class name of an object: shared by
// an array and its duplicates, since no operation changes them.
struct Names {
  std::atomic<size_t> users{1};
  std::vector<std::string> fields;
  std::string class_name;
};

void release(Names* names) {
  if (names && names->users.fetch_sub(1) == 1) delete names;
}

}  // namespace

// An array is one allocation: this header, then its dimensions (except for a
// row of at most kLongestSharedRow elements, whose dimensions come from a table
// shared by all), then what its class needs, each part aligned to kAlign:
//   numeric, logical, char:  the elements, then the imaginary parts (complex only)
//   sparse:                  nzmax (one word), the nonzeros (real, then
//                            imaginary), their rows, and the n+1 column starts
//   struct:                  its Names (a pointer), then count * fields pointers (element-major)
//   cell:                    count pointers
//   object:                  its Names, then one pointer, to its contents
// Sizes never change after creation, so nothing is reallocated. A 1-by-1
// double takes 16 bytes, a 1-by-3 one 32, a name of up to 8 characters 16.
struct mxArray_tag {
  std::uint8_t id;
  bool complex;
  bool sparse;
  std::uint8_t row;    // kStoredDims, or the length of a row whose dimensions are shared
  std::uint32_t ndim;  // at least two; trailing singletons beyond the second dropped
};

namespace {

constexpr std::uint8_t kLongestSharedRow = 64;
constexpr std::uint8_t kStoredDims = 255;

// The dimensions of the rows 1-by-0 to 1-by-kLongestSharedRow.
struct RowDims {
  mwSize dims[kLongestSharedRow + 1][2];
};

constexpr RowDims row_dims() {
  RowDims table{};
  for (std::uint8_t n = 0; n <= kLongestSharedRow; ++n) {
    table.dims[n][0] = 1;
    table.dims[n][1] = n;
  }
  return table;
}

constexpr RowDims kRowDims = row_dims();

mxClassID class_of(const mxArray* a) { return static_cast<mxClassID>(a->id); }

static_assert(sizeof(mxArray_tag) % alignof(mwSize) == 0, "the dimensions follow the header");

// The byte at offset in the array's allocation.
char* part(const mxArray* a, size_t offset) {
  return const_cast<char*>(reinterpret_cast<const char*>(a)) + offset;
}

const mwSize* dims_of(const mxArray* a) {
  if (a->row != kStoredDims) return kRowDims.dims[a->row];
  return reinterpret_cast<const mwSize*>(part(a, sizeof *a));
}

size_t count_of(const mxArray* a) {
  const mwSize* dims = dims_of(a);
  size_t n = 1;
  for (std::uint32_t d = 0; d < a->ndim; ++d) n *= dims[d];  // checked when made
  return n;
}

bool has_names(mxClassID id) { return id == mxSTRUCT_CLASS || id == mxOBJECT_CLASS; }

bool has_extra(mxClassID id, bool sparse) { return sparse || has_names(id); }

// Where the part after the dimensions starts (nzmax or Names when there is one).
size_t extra_offset(const mxArray* a) {
  size_t offset = sizeof(mxArray_tag) + (a->row == kStoredDims ? a->ndim * sizeof(mwSize) : 0);
  return offset + (kAlign - offset % kAlign) % kAlign;
}

size_t data_offset(const mxArray* a) {
  return extra_offset(a) + (has_extra(class_of(a), a->sparse) ? kAlign : 0);
}

mwSize nzmax_of(const mxArray* a) {
  mwSize nzmax;
  std::memcpy(&nzmax, part(a, extra_offset(a)), sizeof nzmax);
  return nzmax;
}

Names* names_of(const mxArray* a) {
  Names* names;
  std::memcpy(&names, part(a, extra_offset(a)), sizeof names);
  return names;
}

// Elements stored: nzmax of a sparse array, every element of a full one.
size_t stored_of(const mxArray* a) { return a->sparse ? nzmax_of(a) : count_of(a); }

// The elements (null when there are none, as for an empty array) and their imaginary parts.
void* real_of(const mxArray* a) { return stored_of(a) > 0 ? part(a, data_offset(a)) : nullptr; }

void* imag_of(const mxArray* a) {
  const size_t stored = stored_of(a);
  return stored > 0 ? part(a, data_offset(a) + stored * element_size(class_of(a))) : nullptr;
}

size_t rows_offset(const mxArray* a) {
  const size_t end =
      data_offset(a) + (a->complex ? 2 : 1) * stored_of(a) * element_size(class_of(a));
  return end + (kAlign - end % kAlign) % kAlign;
}

mwIndex* rows_of(const mxArray* a) { return reinterpret_cast<mwIndex*>(part(a, rows_offset(a))); }

mwIndex* starts_of(const mxArray* a) { return rows_of(a) + nzmax_of(a); }

size_t field_count(const mxArray* a) {
  return a->id == mxSTRUCT_CLASS ? names_of(a)->fields.size() : 0;
}

// The arrays a struct, cell or object holds, and how many slots there are.
mxArray** items_of(const mxArray* a) {
  return reinterpret_cast<mxArray**>(part(a, data_offset(a)));
}

size_t slot_count(const mxArray* a) {
  switch (class_of(a)) {
    case mxSTRUCT_CLASS:
      return count_of(a) * field_count(a);
    case mxCELL_CLASS:
      return count_of(a);
    case mxOBJECT_CLASS:
      return 1;
    default:
      return 0;
  }
}

// The bytes of the allocation (what was checked to fit when it was made).
size_t total_bytes(const mxArray* a) {
  if (a->sparse) return rows_offset(a) + (nzmax_of(a) + dims_of(a)[1] + 1) * sizeof(mwIndex);
  if (element_size(class_of(a)) > 0)
    return data_offset(a) + (a->complex ? 2 : 1) * count_of(a) * element_size(class_of(a));
  return data_offset(a) + slot_count(a) * sizeof(mxArray*);
}

// What an array of a class and shape needs, worked out before anything is
// allocated; false when a size does not fit in size_t.
struct Plan {
  mxClassID id = mxDOUBLE_CLASS;
  bool complex = false;
  bool sparse = false;
  std::uint32_t ndim = 2;
  bool shared_row = false;       // a row whose dimensions come from kRowDims
  mwSize dims[2] = {0, 0};       // the first two; further ones come from more
  const mwSize* more = nullptr;  // the caller's dimensions, when there are more than two
  size_t count = 0;
  size_t bytes = 0;
};

// Normalised dimensions (at least two; trailing singletons beyond the second
// dropped) and their element count.
bool shape(mwSize ndim, const mwSize* dims, Plan* plan) {
  while (ndim > 2 && dims[ndim - 1] == 1) --ndim;
  if (ndim > std::numeric_limits<std::uint32_t>::max()) return false;
  plan->ndim = ndim < 2 ? 2 : static_cast<std::uint32_t>(ndim);
  plan->dims[0] = ndim > 0 ? dims[0] : 0;
  plan->dims[1] = ndim > 1 ? dims[1] : 1;
  plan->more = ndim > 2 ? dims : nullptr;
  size_t n = 1;
  for (std::uint32_t d = 0; d < plan->ndim; ++d)
    if (!multiply(n, d < 2 ? plan->dims[d] : dims[d], &n)) return false;
  plan->count = n;
  plan->shared_row = plan->ndim == 2 && plan->dims[0] == 1 && plan->dims[1] <= kLongestSharedRow;
  return true;
}

// plan->bytes for payload bytes after the header, dimensions and extra word.
bool size_for(Plan* plan, size_t payload) {
  size_t offset = 0;
  if (!multiply(plan->shared_row ? 0 : plan->ndim, sizeof(mwSize), &offset) ||
      !add(offset, sizeof(mxArray_tag), &offset) || !round_up(offset, &offset))
    return false;
  if (has_extra(plan->id, plan->sparse)) offset += kAlign;
  return add(offset, payload, &plan->bytes);
}

// Zeroed storage for the array the plan describes, its header and dimensions
// set; null pointers in the slots of a struct, cell or object.
mxArray* allocate(const Plan& plan) {
  auto* a = static_cast<mxArray*>(storage(plan.bytes));
  a->id = static_cast<std::uint8_t>(plan.id);
  a->complex = plan.complex;
  a->sparse = plan.sparse;
  a->ndim = plan.ndim;
  if (plan.shared_row) {
    a->row = static_cast<std::uint8_t>(plan.dims[1]);
    return a;
  }
  a->row = kStoredDims;
  auto* dims = reinterpret_cast<mwSize*>(part(a, sizeof *a));
  for (std::uint32_t d = 0; d < plan.ndim; ++d) dims[d] = d < 2 ? plan.dims[d] : plan.more[d];
  return a;
}

void clear_slots(mxArray* a, size_t slots) {
  mxArray** items = items_of(a);
  for (size_t k = 0; k < slots; ++k) items[k] = nullptr;
}

void set_names(mxArray* a, Names* names) {
  std::memcpy(part(a, extra_offset(a)), &names, sizeof names);
}

void destroy(mxArray* a) {
  if (!a) return;
  const size_t bytes = total_bytes(a);
  mxArray** items = items_of(a);
  const size_t slots = slot_count(a);
  for (size_t k = 0; k < slots; ++k) destroy(items[k]);
  if (has_names(class_of(a))) release(names_of(a));
  free_storage(a, bytes);
}

mxArray* duplicate(const mxArray* a) {
  const size_t bytes = total_bytes(a);
  auto* copy = static_cast<mxArray*>(storage(bytes));
  std::memcpy(copy, a, bytes);
  if (has_names(class_of(a))) names_of(copy)->users.fetch_add(1);
  const size_t slots = slot_count(a);
  if (slots == 0) return copy;
  mxArray** from = items_of(a);
  mxArray** to = items_of(copy);
  clear_slots(copy, slots);
  try {
    for (size_t k = 0; k < slots; ++k)
      if (from[k]) to[k] = duplicate(from[k]);
  } catch (...) {
    destroy(copy);
    throw;
  }
  return copy;
}

mxArray* make_elements(mwSize m, mwSize n, mxClassID id, bool complex) {
  const mwSize dims[2] = {m, n};
  Plan plan;
  plan.id = id;
  plan.complex = complex;
  size_t bytes = 0;
  if (!shape(2, dims, &plan) || !multiply(plan.count, element_size(id), &bytes) ||
      !multiply(bytes, complex ? 2 : 1, &bytes) || !size_for(&plan, bytes))
    return nullptr;
  return allocate(plan);
}

mxArray* make_sparse(mwSize m, mwSize n, mwSize nzmax, mxClassID id, bool complex) {
  const mwSize dims[2] = {m, n};
  Plan plan;
  plan.id = id;
  plan.complex = complex;
  plan.sparse = true;
  if (!shape(2, dims, &plan) || n == std::numeric_limits<mwSize>::max()) return nullptr;
  if (plan.count > 0 && nzmax > plan.count) nzmax = plan.count;
  if (nzmax == 0) nzmax = 1;
  size_t values = 0, indices = 0, payload = 0;
  if (!multiply(nzmax, element_size(id), &values) || !multiply(values, complex ? 2 : 1, &values) ||
      !round_up(values, &values) || !add(nzmax, n + 1, &indices) ||
      !multiply(indices, sizeof(mwIndex), &indices) || !add(values, indices, &payload) ||
      !size_for(&plan, payload))
    return nullptr;
  mxArray* a = allocate(plan);
  std::memcpy(part(a, extra_offset(a)), &nzmax, sizeof nzmax);
  return a;
}

// Elements whose storage may be read as the element class of the array.
bool has_elements(const mxArray* a) { return a && element_size(class_of(a)) > 0; }

template <typename T>
double first_as_double(const void* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return static_cast<double>(value);
}

mxArray** field_slot(const mxArray* a, mwIndex index, int field) {
  if (!a || a->id != mxSTRUCT_CLASS || index >= count_of(a) || field < 0 ||
      static_cast<size_t>(field) >= field_count(a))
    return nullptr;
  return &items_of(a)[index * field_count(a) + field];
}

mxArray** cell_slot(const mxArray* a, mwIndex index) {
  if (!a || a->id != mxCELL_CLASS || index >= count_of(a)) return nullptr;
  return &items_of(a)[index];
}

}  // namespace

// --- Creation and destruction ---

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity) {
  return make_elements(m, n, mxDOUBLE_CLASS, complexity == mxCOMPLEX);
}

mxArray* mxCreateDoubleScalar(double value) {
  mxArray* a = make_elements(1, 1, mxDOUBLE_CLASS, false);
  std::memcpy(real_of(a), &value, sizeof value);
  return a;
}

mxArray* mxCreateString(const char* text) {
  const size_t length = text ? std::strlen(text) : 0;
  mxArray* a = make_elements(1, length, mxCHAR_CLASS, false);
  if (a && length > 0) std::memcpy(real_of(a), text, length);
  return a;
}

mxArray* mxCreateStructArray(mwSize ndim, const mwSize* dims, int nfields,
                             const char** fieldnames) {
  if ((ndim > 0 && !dims) || nfields < 0 || (nfields > 0 && !fieldnames)) return nullptr;
  for (int f = 0; f < nfields; ++f) {
    if (!fieldnames[f] || !*fieldnames[f]) return nullptr;
    for (int g = 0; g < f; ++g)
      if (std::strcmp(fieldnames[g], fieldnames[f]) == 0) return nullptr;
  }
  Plan plan;
  plan.id = mxSTRUCT_CLASS;
  size_t slots = 0, bytes = 0;
  if (!shape(ndim, dims, &plan) || !multiply(plan.count, static_cast<size_t>(nfields), &slots) ||
      !multiply(slots, sizeof(mxArray*), &bytes) || !size_for(&plan, bytes))
    return nullptr;
  std::unique_ptr<Names> names(new Names);
  names->fields.assign(fieldnames, fieldnames + nfields);
  mxArray* a = allocate(plan);
  set_names(a, names.release());
  clear_slots(a, slots);
  return a;
}

mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** fieldnames) {
  const mwSize dims[2] = {m, n};
  return mxCreateStructArray(2, dims, nfields, fieldnames);
}

mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
  const mwSize dims[2] = {m, n};
  Plan plan;
  plan.id = mxCELL_CLASS;
  size_t bytes = 0;
  if (!shape(2, dims, &plan) || !multiply(plan.count, sizeof(mxArray*), &bytes) ||
      !size_for(&plan, bytes))
    return nullptr;
  mxArray* a = allocate(plan);
  clear_slots(a, plan.count);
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

mxArray* mxDuplicateArray(const mxArray* array) { return array ? duplicate(array) : nullptr; }

void mxDestroyArray(mxArray* array) { destroy(array); }

// --- Structures and cells ---

int mxGetNumberOfFields(const mxArray* array) {
  return array && array->id == mxSTRUCT_CLASS ? static_cast<int>(field_count(array)) : 0;
}

int mxGetFieldNumber(const mxArray* array, const char* name) {
  if (!array || array->id != mxSTRUCT_CLASS || !name) return -1;
  const std::vector<std::string>& fields = names_of(array)->fields;
  for (size_t f = 0; f < fields.size(); ++f)
    if (fields[f] == name) return static_cast<int>(f);
  return -1;
}

const char* mxGetFieldNameByNumber(const mxArray* array, int field) {
  if (!array || array->id != mxSTRUCT_CLASS || field < 0 ||
      static_cast<size_t>(field) >= field_count(array))
    return nullptr;
  return names_of(array)->fields[field].c_str();
}

namespace {

// Octave leaks memory on every question of the dimensions of an array held
// in a structure (mxGetNumberOfDimensions, mxGetDimensions, mxGetN). While
// tests watch, the arrays that mxGetFieldByNumber hands out are kept here,
// and each such question about one of them is counted.
std::atomic<bool> watching_fields{false};
std::mutex watched_mutex;
std::unordered_set<const mxArray*> watched_fields;
unsigned long field_dimension_questions = 0;

void watch_field(const mxArray* value) {
  if (value && watching_fields.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(watched_mutex);
    watched_fields.insert(value);
  }
}

void note_dimension_question(const mxArray* array) {
  if (!array || !watching_fields.load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(watched_mutex);
  if (watched_fields.count(array)) ++field_dimension_questions;
}

}  // namespace

mxArray* mxGetFieldByNumber(const mxArray* array, mwIndex index, int field) {
  mxArray** slot = field_slot(array, index, field);
  if (slot) watch_field(*slot);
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

mwSize mxGetM(const mxArray* array) { return array ? dims_of(array)[0] : 0; }

mwSize mxGetN(const mxArray* array) {
  if (!array) return 0;
  note_dimension_question(array);
  mwSize n = 1;
  for (std::uint32_t d = 1; d < array->ndim; ++d) n *= dims_of(array)[d];
  return n;
}

mwSize mxGetNumberOfElements(const mxArray* array) { return array ? count_of(array) : 0; }

size_t mxGetElementSize(const mxArray* array) { return array ? element_size(class_of(array)) : 0; }

mwSize mxGetNumberOfDimensions(const mxArray* array) {
  note_dimension_question(array);
  return array ? array->ndim : 0;
}

const mwSize* mxGetDimensions(const mxArray* array) {
  note_dimension_question(array);
  return array ? dims_of(array) : nullptr;
}

mxClassID mxGetClassID(const mxArray* array) { return array ? class_of(array) : mxUNKNOWN_CLASS; }

double* mxGetPr(const mxArray* array) {
  return array && array->id == mxDOUBLE_CLASS ? static_cast<double*>(real_of(array)) : nullptr;
}

double* mxGetPi(const mxArray* array) {
  return array && array->id == mxDOUBLE_CLASS && array->complex
             ? static_cast<double*>(imag_of(array))
             : nullptr;
}

void* mxGetData(const mxArray* array) { return has_elements(array) ? real_of(array) : nullptr; }

double mxGetScalar(const mxArray* array) {
  if (!has_elements(array) || count_of(array) == 0) return 0.0;
  if (array->sparse && starts_of(array)[dims_of(array)[1]] == 0) return 0.0;
  const void* p = real_of(array);
  switch (class_of(array)) {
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
  const size_t count = count_of(array);
  const size_t copied = count < length ? count : length - 1;
  if (copied > 0) std::memcpy(buffer, real_of(array), copied);
  buffer[copied] = '\0';
  return copied == count ? 0 : 1;
}

bool mxIsChar(const mxArray* array) { return array && array->id == mxCHAR_CLASS; }
bool mxIsStruct(const mxArray* array) { return array && array->id == mxSTRUCT_CLASS; }
bool mxIsCell(const mxArray* array) { return array && array->id == mxCELL_CLASS; }
bool mxIsDouble(const mxArray* array) { return array && array->id == mxDOUBLE_CLASS; }
bool mxIsNumeric(const mxArray* array) { return array && is_numeric(class_of(array)); }
bool mxIsLogical(const mxArray* array) { return array && array->id == mxLOGICAL_CLASS; }
bool mxIsComplex(const mxArray* array) { return array && array->complex; }
bool mxIsEmpty(const mxArray* array) { return !array || count_of(array) == 0; }
bool mxIsSparse(const mxArray* array) { return array && array->sparse; }

mwIndex* mxGetIr(const mxArray* array) { return array && array->sparse ? rows_of(array) : nullptr; }

mwIndex* mxGetJc(const mxArray* array) {
  return array && array->sparse ? starts_of(array) : nullptr;
}

mwSize mxGetNzmax(const mxArray* array) {
  if (!array || !has_elements(array)) return 0;
  return stored_of(array);
}

namespace {
// Counted on every thread that asks; tests read it while others call.
std::atomic<unsigned long> class_names_asked{0};
}  // namespace

const char* mxGetClassName(const mxArray* array) {
  class_names_asked.fetch_add(1, std::memory_order_relaxed);
  if (!array) return "unknown";
  switch (class_of(array)) {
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
      return names_of(array)->class_name.c_str();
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
  mxArray* object = nullptr;
  try {
    const mwSize dims[2] = {1, 1};
    Plan plan;
    plan.id = mxOBJECT_CLASS;
    shape(2, dims, &plan);
    size_for(&plan, sizeof(mxArray*));
    std::unique_ptr<Names> names(new Names);
    names->class_name = class_name;
    object = allocate(plan);
    set_names(object, names.release());
  } catch (...) {
    destroy(contents);
    throw;
  }
  items_of(object)[0] = contents;
  return object;
}

const mxArray* object_contents(const mxArray* object) {
  return object && object->id == mxOBJECT_CLASS ? items_of(object)[0] : nullptr;
}

unsigned long class_name_queries() { return class_names_asked.load(std::memory_order_relaxed); }

void watch_field_dimensions(bool on) {
  std::lock_guard<std::mutex> lock(watched_mutex);
  watched_fields.clear();
  field_dimension_questions = 0;
  watching_fields.store(on, std::memory_order_relaxed);
}

unsigned long field_dimension_queries() {
  std::lock_guard<std::mutex> lock(watched_mutex);
  return field_dimension_questions;
}

}  // namespace mexhost

bool mxIsNaN(double value) { return std::isnan(value); }
bool mxIsInf(double value) { return std::isinf(value); }
