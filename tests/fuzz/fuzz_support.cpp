// The checking side of the fuzz support: failures, temporary files, exact
// descriptions and comparisons of models and arrays, and the round trips
// through the readers and writers.
#include "fuzz_support.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "algorithms/ascii.h"
#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_fields.h"
#include "model/constants.h"

namespace fuzz {

// Reports a broken property and ends the process, which is how a fuzzer learns of a failure. It
// never returns, and callers such as TempFile::write rely on that by going on without a check. The
// flush comes first because abort need not write out buffered text.
void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz property failed: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

// --- Temporary files ---

TempFile::TempFile(const char* name) {
  namespace fs = std::filesystem;
  // The counter keeps the folders of one process apart, and the random number those of processes
  // that run at the same time.
  static unsigned serial = 0;
  std::random_device random;
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  // Without a usable temporary folder the current one serves as the base.
  if (error) base = ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder =
        base / ("tsk-fuzz-" + std::to_string(random()) + "-" + std::to_string(++serial));
    // create_directory gives false both for a folder that already exists and for an error, so a
    // name in use is never shared, and each new attempt gets a new name.
    if (fs::create_directory(folder, error)) {
      // The generic form uses forward slashes on every platform, which fits the slash added before
      // the name.
      folder_ = folder.generic_string();
      path_ = folder_ + "/" + name;
      return;
    }
  }
  fail("cannot make a temporary folder", base.string());
}

// Removes the folder with everything in it. The overload with an error code is used because an
// exception leaving a destructor would end the program; a folder that cannot be removed is left
// behind silently.
TempFile::~TempFile() {
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

// Replaces the whole file, in binary mode so that line ends and arbitrary bytes arrive unchanged.
// With size 0 data is not touched and may be null, and the result is an empty file.
void TempFile::write(const void* data, size_t size) const {
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (!file) fail("cannot write a temporary file", path_);
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("short write", path_);
  std::fclose(file);
}

// A file that cannot be opened reads as empty text, so the caller cannot tell it from an empty
// file.
std::string TempFile::read() const {
  std::string text;
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (!file) return text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return text;
}

// --- Models ---

namespace {

// For short pieces only: the buffer takes 127 characters and the rest is cut off. Names and other
// text of open length are appended to the string directly.
void appendf(std::string& s, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length it wanted, not the length it wrote, so a result of 200 must be
  // cut to 127. A negative result means an error and adds nothing.
  if (n > 0) s.append(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// A real written exactly: its bits in hexadecimal.
void append_hex(std::string& s, const unsigned char* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  for (size_t k = 0; k < size; ++k) {
    s += digits[data[k] >> 4];
    s += digits[data[k] & 15];
  }
}

// The bytes appear in memory order, so 1.0 reads 000000000000f03f on a little-endian machine. Two
// reals give the same text only if all their bits agree, which tells 0.0 from -0.0 and one NaN
// from another.
void append_real(std::string& s, double value) {
  s += ' ';
  append_hex(s, reinterpret_cast<const unsigned char*>(&value), sizeof value);
}

bool same_real(double a, double b, bool close) {
  // Any two NaNs count as equal whatever their bits, which is looser than comparing the texts of
  // describe.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Comparing bits and not values makes 0.0 and -0.0 differ in the exact form; the close form
  // below lets them agree.
  if (!close) return std::memcmp(&a, &b, sizeof a) == 0;
  if (a == b) return true;
  // Near the largest double the last-bit error may round to infinity.
  if (std::fabs(a) > DBL_MAX / 2 && std::fabs(b) > DBL_MAX / 2 && (a > 0) == (b > 0)) return true;
  double scale = std::fmax(std::fabs(a), std::fabs(b));
  // A few units in the last place; values near the subnormal range lose more.
  return std::fabs(a - b) <= 8 * DBL_EPSILON * scale || std::fabs(a - b) <= 1e-300;
}

// Names the parameters that same_model may compare loosely: number 1 of a GAUSSMF, and numbers 1
// and 3 of a GAUSS2MF. The centres and the parameters of every other type must survive bit for
// bit.
bool is_gaussian_width(int type, int k) {
  return (type == GAUSSMF && k == 1) || (type == GAUSS2MF && (k == 1 || k == 3));
}

}  // namespace

// Writes the sizes, ranges, rules, functions and consequents of a model with every real in
// hexadecimal, so equal texts mean equal bits. check_fis_reader uses it as a snapshot to see
// whether a refused read left a trace. Missing rules and empty function slots get marks of their
// own.
std::string describe(System& model) {
  std::string s;
  int n_in = model.inputs(), n_out = model.outputs();
  appendf(s, "inputs %d outputs %d\n", n_in, n_out);
  for (int i = 0; i < n_in; ++i) {
    appendf(s, "in %d", i);
    append_real(s, model.in_min(i));
    append_real(s, model.in_max(i));
    s += '\n';
  }
  for (int o = 0; o < n_out; ++o) {
    appendf(s, "out %d", o);
    append_real(s, model.out_min(o));
    append_real(s, model.out_max(o));
    appendf(s, " rules %d\n", model.rules(o));
    for (int r = 0; r < model.rules(o); ++r) {
      Rule* rule = model.read_Rule(r, o);
      if (!rule) {
        s += " no rule\n";
        continue;
      }
      appendf(s, " rule %d inputs %d:", r, rule->n_inputs());
      for (int i = 0; i < rule->n_inputs(); ++i) {
        Membership* mf = rule->read_function(i);
        if (!mf) {
          s += " empty";
          continue;
        }
        appendf(s, " %d(", static_cast<int>(mf->type()));
        for (int k = 0; k < mf->n_param(); ++k) append_real(s, mf->read(k));
        s += " )";
      }
      s += " tsk";
      // There is one consequent coefficient more than the rule has inputs, hence the <= in the
      // loop.
      for (int j = 0; j <= rule->n_inputs(); ++j) append_real(s, rule->read_TSK(j));
      s += '\n';
    }
  }
  return s;
}

// Compares two models step by step and stops at the first difference, which goes to why, if given,
// with both models written out. Unlike a comparison of describe texts, it takes any NaN for any
// other and can allow small errors in the Gaussian widths.
bool same_model(System& a, System& b, bool gaussian_widths_close, std::string* why) {
  auto differ = [&](const std::string& what) {
    if (why) *why = what + "\nfirst:\n" + describe(a) + "second:\n" + describe(b);
    return false;
  };
  // The sizes must agree before anything else is read, since the loops run over the counts of a
  // and use the same indices on b. The rule counts and rule inputs are checked ahead of their
  // loops for the same reason.
  if (a.inputs() != b.inputs() || a.outputs() != b.outputs()) return differ("sizes");
  for (int i = 0; i < a.inputs(); ++i)
    if (!same_real(a.in_min(i), b.in_min(i), false) || !same_real(a.in_max(i), b.in_max(i), false))
      return differ("input range");
  for (int o = 0; o < a.outputs(); ++o) {
    if (!same_real(a.out_min(o), b.out_min(o), false) ||
        !same_real(a.out_max(o), b.out_max(o), false))
      return differ("output range");
    if (a.rules(o) != b.rules(o)) return differ("rule count");
    for (int r = 0; r < a.rules(o); ++r) {
      Rule* ra = a.read_Rule(r, o);
      Rule* rb = b.read_Rule(r, o);
      // A missing rule is a difference even if both models lack it, whereas a function slot that
      // is empty in both is accepted further down.
      if (!ra || !rb) return differ("missing rule");
      if (ra->n_inputs() != rb->n_inputs()) return differ("rule inputs");
      for (int i = 0; i < ra->n_inputs(); ++i) {
        Membership* fa = ra->read_function(i);
        Membership* fb = rb->read_function(i);
        if (!fa || !fb) {
          if (fa != fb) return differ("function slot");
          continue;
        }
        // The parameter counts must match before the loop, which reads both functions at the same
        // k.
        if (fa->type() != fb->type() || fa->n_param() != fb->n_param())
          return differ("function type");
        for (int k = 0; k < fa->n_param(); ++k)
          if (!same_real(fa->read(k), fb->read(k),
                         gaussian_widths_close && is_gaussian_width(fa->type(), k)))
            return differ("function parameter");
      }
      for (int j = 0; j <= ra->n_inputs(); ++j)
        if (!same_real(ra->read_TSK(j), rb->read_TSK(j), false)) return differ("consequent");
    }
  }
  return true;
}

bool txt_of(System& model, const TempFile& file, std::string* text) {
  // An old file is removed first, so the text read afterwards can only come from this call. When
  // System2TXT refuses, text keeps its former value.
  std::remove(file.path());
  if (!System2TXT(model, file.path())) return false;
  *text = file.read();
  return true;
}

// Gives the same small model each time, with no empty part, for the readers to fill. Because it
// already has contents, a reader that changes it before refusing, or that leaves old parts behind,
// shows up in a comparison.
System start_model() {
  int counts[] = {2, 1};
  System model(2, 2, counts);
  struct Slot {
    int r, o, i;
    TYPE_MF type;
    double params[4];
  };
  // Output 0 has two rules and output 1 has one, and each rule has two inputs, so six slots fill
  // every function of the model. Parameters not listed are zero.
  const Slot slots[] = {
      {0, 0, 0, TRIMF, {0, 0.25, 0.5}},  {0, 0, 1, NOMF, {}},
      {1, 0, 0, GAUSSMF, {0.5, 0.3}},    {1, 0, 1, TRAPMF, {-1, -0.5, 0.5, 1}},
      {0, 1, 0, GAUSS2MF, {0, 1, 2, 3}}, {0, 1, 1, SIGMF, {2, -1}},
  };
  for (const Slot& s : slots) {
    Rule* rule = model.read_Rule(s.r, s.o);
    rule->change_function(s.type, s.i);
    // The function is fetched after change_function, so that n_param is the count of the new type
    // and not of the one before.
    Membership* mf = rule->read_function(s.i);
    for (int k = 0; k < mf->n_param(); ++k) mf->edit(k, s.params[k]);
    // Each rule comes up once for each input and gets the same coefficients both times: 0.5, 1,
    // 1.5 for output 0 and 1.5, 2, 2.5 for output 1.
    for (int j = 0; j <= 2; ++j) rule->write_TSK(0.5 * (j + 1) + s.o, j);
  }
  double in_lo[] = {0, -1}, in_hi[] = {1, 1}, out_lo[] = {-100, -5}, out_hi[] = {100, 5};
  model.in_min(in_lo);
  model.in_max(in_hi);
  model.out_min(out_lo);
  model.out_max(out_hi);
  return model;
}

// --- Arrays ---

namespace {

// Appends an exact text of an array and all it contains, calling itself for fields, cells and
// object contents. A null is written as such, so an empty field differs from an empty matrix.
// Class and dimensions come first, so arrays with the same bytes but another type or shape differ
// too.
void describe_into(std::string& s, const mxArray* a, int depth, bool any_nan) {
  if (!a) {
    s += "null";
    return;
  }
  // Stops at a fixed depth, so differences nested deeper than 20 levels are not seen.
  if (depth > 20) {
    s += "...";
    return;
  }
  appendf(s, "<%d", static_cast<int>(mxGetClassID(a)));
  const mwSize* dims = mxGetDimensions(a);
  for (mwSize d = 0; d < mxGetNumberOfDimensions(a); ++d)
    appendf(s, " %llu", static_cast<unsigned long long>(dims[d]));
  s += '>';
  mwSize n = mxGetNumberOfElements(a);
  // Objects are handled first, through the host's own access to their contents, before the tests
  // for ordinary kinds.
  if (mxGetClassID(a) == mxOBJECT_CLASS) {
    s += mxGetClassName(a);
    s += '[';
    describe_into(s, mexhost::object_contents(a), depth + 1, any_nan);
    s += ']';
  } else if (mxIsSparse(a)) {
    // Its column starts, and the row and value of each nonzero stored.
    size_t columns = mxGetM(a) == 0 ? 0 : n / mxGetM(a);
    const mwIndex* jc = mxGetJc(a);
    const mwIndex* ir = mxGetIr(a);
    // The column starts may be wrong on purpose, so the count is held to the room the array really
    // has and the loops stay inside it.
    size_t stored = std::min<size_t>(jc[columns], mxGetNzmax(a));
    s += "sparse jc";
    for (size_t j = 0; j <= columns; ++j)
      appendf(s, " %llu", static_cast<unsigned long long>(jc[j]));
    s += " ir";
    for (size_t p = 0; p < stored; ++p) appendf(s, " %llu", static_cast<unsigned long long>(ir[p]));
    s += " values ";
    append_hex(s, static_cast<const unsigned char*>(mxGetData(a)), stored * mxGetElementSize(a));
  } else if (mxIsStruct(a)) {
    // The names are written in field order ahead of the values, so a renamed or moved field
    // changes the text even if all values are empty.
    int fields = mxGetNumberOfFields(a);
    s += '{';
    for (int f = 0; f < fields; ++f) {
      const char* name = mxGetFieldNameByNumber(a, f);
      s += name ? name : "?";
      s += ';';
    }
    for (mwSize e = 0; e < n; ++e)
      for (int f = 0; f < fields; ++f) {
        describe_into(s, mxGetFieldByNumber(a, e, f), depth + 1, any_nan);
        s += ',';
      }
    s += '}';
  } else if (mxIsCell(a)) {
    s += '(';
    for (mwSize e = 0; e < n; ++e) {
      describe_into(s, mxGetCell(a, e), depth + 1, any_nan);
      s += ',';
    }
    s += ')';
  } else {
    size_t bytes = n * mxGetElementSize(a);
    const unsigned char* data = static_cast<const unsigned char*>(mxGetData(a));
    // With any_nan each NaN is written with the same bits, so texts can be compared where only the
    // kind of NaN may differ. This covers the real part of full double arrays; other classes,
    // sparse values and imaginary parts are still written bit for bit.
    if (any_nan && mxIsDouble(a) && data) {
      const double* pr = mxGetPr(a);
      for (mwSize k = 0; k < n; ++k) append_real(s, std::isnan(pr[k]) ? NAN : pr[k]);
    } else if (data) {
      append_hex(s, data, bytes);
    }
    if (mxIsComplex(a)) {
      s += 'i';
      const unsigned char* im = reinterpret_cast<const unsigned char*>(mxGetPi(a));
      if (im) append_hex(s, im, bytes);
    }
  }
}

}  // namespace

std::string describe(const mxArray* array, bool any_nan) {
  std::string s;
  describe_into(s, array, 0, any_nan);
  return s;
}

namespace {

// The full equal of a sparse array, its nonzeros placed column by column;
// null when its indices leave the array or its room.
MxArrayPtr full_of_sparse(const mxArray* a) {
  // With no rows the number of columns cannot be had by division and is taken as 0.
  const size_t m = mxGetM(a), n = m == 0 ? 0 : mxGetNumberOfElements(a) / m;
  const mwIndex* jc = mxGetJc(a);
  const mwIndex* ir = mxGetIr(a);
  // The column starts must begin at 0 and may not claim more nonzeros than there is room for.
  if (jc[0] != 0 || jc[n] > mxGetNzmax(a)) return nullptr;
  const bool logical = mxIsLogical(a);
  MxArrayPtr full(logical ? mxCreateLogicalMatrix(m, n) : mxCreateDoubleMatrix(m, n, mxREAL));
  std::vector<bool> seen(m * n, false);
  for (size_t j = 0; j < n; ++j) {
    if (jc[j + 1] < jc[j]) return nullptr;
    for (size_t p = jc[j]; p < jc[j + 1]; ++p) {
      // Rows must rise within a column: a row at or below the one before is no array.
      if (ir[p] >= m || (p > jc[j] && ir[p] <= ir[p - 1])) return nullptr;
      // Column by column position: in a 2-row array, row 1 of column 1 goes to 1 * 2 + 1 = 3.
      // Elements without a stored value keep the zero they were created with.
      const size_t k = j * m + ir[p];
      if (logical)
        static_cast<mxLogical*>(mxGetData(full.get()))[k] =
            static_cast<const mxLogical*>(mxGetData(a))[p];
      else
        mxGetPr(full.get())[k] = mxGetPr(a)[p];
    }
  }
  return full;
}

}  // namespace

// Copies an array with the sparse numbers in it made full, going down through struct fields. Cells
// and objects are duplicated as they are, so anything sparse inside them stays sparse.
MxArrayPtr full_copy(const mxArray* array) {
  if (!array) return nullptr;
  if (mxIsSparse(array)) {
    MxArrayPtr full = full_of_sparse(array);
    // Indices that describe no array have no full equal; an empty 1-by-1 cell takes the place,
    // which holds no numbers either.
    return full ? std::move(full) : MxArrayPtr(mxCreateCellMatrix(1, 1));
  }
  MxArrayPtr copy(mxDuplicateArray(array));
  if (mxIsStruct(array)) {
    for (size_t e = 0; e < mxGetNumberOfElements(array); ++e)
      for (int f = 0; f < mxGetNumberOfFields(array); ++f) {
        const mxArray* value = mxGetFieldByNumber(array, e, f);
        if (!value) continue;
        // The duplicate already owns a copy of this value, and setting a field does not free the
        // old one, so it is destroyed first to avoid a leak. Null fields are skipped and stay
        // null.
        mxDestroyArray(mxGetFieldByNumber(copy.get(), e, f));
        mxSetFieldByNumber(copy.get(), e, f, full_copy(value).release());
      }
  }
  return copy;
}

// Gives the model as a new FIS structure, or null if System2FIS refuses it. What it prints on the
// way is captured and dropped.
MxArrayPtr fis_of(System& model) {
  MxArrayPtr fis = create_fis_structure();
  mexhost::Capture quiet;
  if (!System2FIS(model, fis.get())) return nullptr;
  return fis;
}

// Runs readfis by way of mexCallMATLAB and returns its status. The caller gets the result in fis,
// which frees what it held before and is null if the call produced nothing, and everything printed
// during the call in printed.
int call_readfis(const char* path, MxArrayPtr* fis, std::string* printed) {
  MxArrayPtr name(mxCreateString(path));
  mxArray* args[] = {name.get()};
  mxArray* result = nullptr;
  mexhost::Capture capture;
  int status = mexCallMATLAB(1, &result, 1, args, "readfis");
  *printed = capture.text();
  fis->reset(result);
  return status;
}

int call_writefis(const mxArray* fis, const char* path, std::string* printed) {
  MxArrayPtr name(mxCreateString(path));
  // The argument list takes pointers to non-const arrays, hence the cast; the structure still
  // belongs to the caller.
  mxArray* args[] = {const_cast<mxArray*>(fis), name.get()};
  mexhost::Capture capture;
  int status = mexCallMATLAB(0, nullptr, 2, args, "writefis");
  *printed = capture.text();
  return status;
}

// Gives the result of FIS2System unchanged, for callers that do not need its report.
int read_fis(const mxArray* fis, System& model) {
  mexhost::Capture quiet;
  return FIS2System(fis, model);
}

// Checks everything promised of FIS2System on one structure, valid or not: sparse and full numbers
// read alike, the structure is not altered, a refusal leaves the model alone and says why, and an
// accepted model survives System2FIS and a second read. Returns 0 for a refused structure and 1
// for one that was read; a broken promise ends the process.
int check_fis_reader(const mxArray* fis) {
  const std::string structure = describe(fis);
  // Sparse numbers read as the full ones: the same report, or the same model.
  MxArrayPtr full = full_copy(fis);
  // The texts differ only if full_copy had something sparse to replace, so structures without
  // sparse numbers skip the double read.
  if (describe(full.get()) != structure) {
    // Both reads start from the same contents, so a difference afterwards can only come from the
    // reading.
    System from_sparse = start_model(), from_full = start_model();
    std::string sparse_printed, full_printed;
    int sparse_read, full_read;
    {
      // Each read has a capture in a scope of its own, which keeps the two reports apart.
      mexhost::Capture capture;
      sparse_read = FIS2System(fis, from_sparse);
      sparse_printed = capture.text();
    }
    {
      mexhost::Capture capture;
      full_read = FIS2System(full.get(), from_full);
      full_printed = capture.text();
    }
    FUZZ_CHECK(
        sparse_read == full_read && sparse_printed == full_printed,
        "sparse and full numbers read differently:\n" + sparse_printed + "---\n" + full_printed);
    std::string why;
    FUZZ_CHECK(same_model(from_sparse, from_full, false, &why),
               "sparse and full models differ: " + why);
  }
  System model = start_model();
  // The snapshot is taken before the read, as the model is compared with it if the structure is
  // refused.
  const std::string start = describe(model);
  int read;
  std::string printed;
  {
    mexhost::Capture capture;
    read = FIS2System(fis, model);
    printed = capture.text();
  }
  // Checked for both outcomes, and against the text taken at the very start, so the earlier sparse
  // comparison is covered as well.
  FUZZ_CHECK(describe(fis) == structure, "FIS2System changed the structure");
  if (!read) {
    FUZZ_CHECK(describe(model) == start, "a refused structure changed the model\n" + printed);
    FUZZ_CHECK(!printed.empty(), "a structure was refused without a report");
    return 0;
  }
  FUZZ_CHECK(model.inputs() >= 1 && model.outputs() >= 1, describe(model));
  // FIS2System may accept a structure in which no rule names some output, but System2FIS must
  // refuse such a model. The round trip is therefore required only if each output has at least one
  // rule.
  bool every_output_has_rules = true;
  for (int o = 0; o < model.outputs(); ++o)
    if (model.rules(o) < 1) every_output_has_rules = false;
  MxArrayPtr written = fis_of(model);
  if (!every_output_has_rules) {
    FUZZ_CHECK(!written, "System2FIS wrote a model with an output without rules");
    return 1;
  }
  FUZZ_CHECK(written != nullptr, "System2FIS refused a model FIS2System read\n" + describe(model));
  // Starting from a filled model and not an empty one shows whether the second read replaces all
  // that was there.
  System again = start_model();
  {
    mexhost::Capture capture;
    int back = FIS2System(written.get(), again);
    printed = capture.text();
    FUZZ_CHECK(back == 1, "FIS2System refused what System2FIS wrote\n" + printed);
  }
  std::string why;
  // The trip through the structure may change the Gaussian widths in their last bits, so these are
  // compared loosely and all else exactly.
  FUZZ_CHECK(same_model(model, again, true, &why), "FIS round trip changed the model: " + why);
  return 1;
}

}  // namespace fuzz
