// Helpers shared by the fuzz targets: checks that stop the run, temporary
// files, exact descriptions and comparisons of models and arrays, the round
// trips through the writers, and a byte-driven builder of mx arrays.
#ifndef TSK_TESTS_FUZZ_FUZZ_SUPPORT_H
#define TSK_TESTS_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"
#include "model/system.h"

namespace fuzz {

// Stops the run (libFuzzer reports it as a crash) when a property fails.
[[noreturn]] void fail(const char* what, const std::string& detail = std::string());
#define FUZZ_CHECK(condition, detail) \
  ((condition) ? (void)0 : ::fuzz::fail("check failed: " #condition, (detail)))

// A file in a folder of its own under TMPDIR (or /tmp), removed with the object.
class TempFile {
 public:
  explicit TempFile(const char* name);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* path() const { return path_.c_str(); }
  void write(const void* data, size_t size) const;
  std::string read() const;  // "" when there is no file

 private:
  std::string folder_;
  std::string path_;
};

// Everything a model holds, every real written exactly (hexadecimal).
std::string describe(System& model);

// Equality of two models. Reals must be equal bit for bit (NaNs of any bits
// count as equal) except the widths of Gaussians when gaussian_widths_close:
// those go through a division and a multiplication by sqrt(2) on the way
// through a FIS structure and may differ in the last bits.
bool same_model(System& a, System& b, bool gaussian_widths_close, std::string* why);

// System2TXT into file; the text written, and whether it was written.
bool txt_of(System& model, const TempFile& file, std::string* text);

// A fixed model of 2 inputs and 2 outputs that any reader's target starts from.
System start_model();

// An exact description of an mx array: class, sizes, data, fields, cells.
// With any_nan, every NaN of a double array is described alike (a NaN's sign
// and payload do not survive a trip through a text file).
std::string describe(const mxArray* array, bool any_nan = false);

// A deep copy of the array in which every sparse array is replaced by the
// full array of the same class and elements, and a sparse array whose
// indices describe no array by a cell holding nothing (no number, yet not
// empty).
MxArrayPtr full_copy(const mxArray* array);

// A FIS structure filled by System2FIS (null when it refused).
MxArrayPtr fis_of(System& model);

// The host's readfis(path): 0 with the structure, or non-zero and no result;
// what it printed goes to printed.
int call_readfis(const char* path, MxArrayPtr* fis, std::string* printed);
// The host's writefis(fis, path): 0 when written.
int call_writefis(const mxArray* fis, const char* path, std::string* printed);

// FIS2System(fis) into a model that starts as start_model(); quiet.
int read_fis(const mxArray* fis, System& model);

// The property of a structure handed to FIS2System: the structure is not
// changed; a refusal prints a report and leaves the target as it was; a
// success gives a model that System2FIS writes and FIS2System reads back to
// the same model (when every output has a rule, as the writer requires).
// Returns 1 when FIS2System read the structure.
int check_fis_reader(const mxArray* fis);

// Reads the fuzz bytes as a stream of choices; once they run out every
// choice is 0, which builders use for the ordinary, well-formed case.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A number from 0 to n-1 (n >= 1).
  unsigned below(unsigned n) { return byte() % n; }
  // True for about one byte value in rarity (a mutation), false when exhausted.
  bool rare(unsigned rarity) { return at_ < size_ && byte() % rarity == rarity - 1; }
  // A real: small whole numbers mostly, special values and raw bits now and then.
  double real();
  // An index as a FIS structure or the gateway takes it: 1..limit mostly, then
  // 0, negatives, fractions, NaN, infinities and values beyond int.
  double index(unsigned limit);
  // Up to max characters taken from the bytes (NUL bytes become 'x').
  std::string text(size_t max);
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A FIS structure built from the bytes: by default well formed, with
// mutations (wrong classes, missing or extra fields, empty arrays, wrong
// sizes, NaN and huge indices) chosen by the bytes.
MxArrayPtr build_fis(Bytes& in);

// A value of a class or shape other than expected (chosen by the bytes): of
// other classes, sparse, objects. When it holds numbers, numbers (if given)
// receives their values as doubles, column by column, worked out from the
// bytes rather than read back from the array; otherwise it is emptied.
MxArrayPtr build_odd_value(Bytes& in, std::vector<double>* numbers = nullptr);

// A double (or other numeric class or logical, now and then, and full or
// sparse) array of indices; numbers, if given, receives the values of its
// elements as build_odd_value gives them.
MxArrayPtr build_index_array(Bytes& in, unsigned rows, unsigned columns, unsigned limit,
                             std::vector<double>* numbers = nullptr);

}  // namespace fuzz

#endif
