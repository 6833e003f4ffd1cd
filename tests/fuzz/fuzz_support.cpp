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

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz property failed: %s\n%s\n", what, detail.c_str());
  std::fflush(stderr);
  std::abort();
}

// --- Temporary files ---

TempFile::TempFile(const char* name) {
  namespace fs = std::filesystem;
  static unsigned serial = 0;
  std::random_device random;
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path folder =
        base / ("tsk-fuzz-" + std::to_string(random()) + "-" + std::to_string(++serial));
    if (fs::create_directory(folder, error)) {
      folder_ = folder.generic_string();
      path_ = folder_ + "/" + name;
      return;
    }
  }
  fail("cannot make a temporary folder", base.string());
}

TempFile::~TempFile() {
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
}

void TempFile::write(const void* data, size_t size) const {
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (!file) fail("cannot write a temporary file", path_);
  if (size > 0 && std::fwrite(data, 1, size, file) != size) fail("short write", path_);
  std::fclose(file);
}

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

void appendf(std::string& s, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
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

void append_real(std::string& s, double value) {
  s += ' ';
  append_hex(s, reinterpret_cast<const unsigned char*>(&value), sizeof value);
}

bool same_real(double a, double b, bool close) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (!close) return std::memcmp(&a, &b, sizeof a) == 0;
  if (a == b) return true;
  // Near the largest double the last-bit error may round to infinity.
  if (std::fabs(a) > DBL_MAX / 2 && std::fabs(b) > DBL_MAX / 2 && (a > 0) == (b > 0)) return true;
  double scale = std::fmax(std::fabs(a), std::fabs(b));
  // A few units in the last place; values near the subnormal range lose more.
  return std::fabs(a - b) <= 8 * DBL_EPSILON * scale || std::fabs(a - b) <= 1e-300;
}

bool is_gaussian_width(int type, int k) {
  return (type == GAUSSMF && k == 1) || (type == GAUSS2MF && (k == 1 || k == 3));
}

}  // namespace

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
      for (int j = 0; j <= rule->n_inputs(); ++j) append_real(s, rule->read_TSK(j));
      s += '\n';
    }
  }
  return s;
}

bool same_model(System& a, System& b, bool gaussian_widths_close, std::string* why) {
  auto differ = [&](const std::string& what) {
    if (why) *why = what + "\nfirst:\n" + describe(a) + "second:\n" + describe(b);
    return false;
  };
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
      if (!ra || !rb) return differ("missing rule");
      if (ra->n_inputs() != rb->n_inputs()) return differ("rule inputs");
      for (int i = 0; i < ra->n_inputs(); ++i) {
        Membership* fa = ra->read_function(i);
        Membership* fb = rb->read_function(i);
        if (!fa || !fb) {
          if (fa != fb) return differ("function slot");
          continue;
        }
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
  std::remove(file.path());
  if (!System2TXT(model, file.path())) return false;
  *text = file.read();
  return true;
}

System start_model() {
  int counts[] = {2, 1};
  System model(2, 2, counts);
  struct Slot {
    int r, o, i;
    TYPE_MF type;
    double params[4];
  };
  const Slot slots[] = {
      {0, 0, 0, TRIMF, {0, 0.25, 0.5}},  {0, 0, 1, NOMF, {}},
      {1, 0, 0, GAUSSMF, {0.5, 0.3}},    {1, 0, 1, TRAPMF, {-1, -0.5, 0.5, 1}},
      {0, 1, 0, GAUSS2MF, {0, 1, 2, 3}}, {0, 1, 1, SIGMF, {2, -1}},
  };
  for (const Slot& s : slots) {
    Rule* rule = model.read_Rule(s.r, s.o);
    rule->change_function(s.type, s.i);
    Membership* mf = rule->read_function(s.i);
    for (int k = 0; k < mf->n_param(); ++k) mf->edit(k, s.params[k]);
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

void describe_into(std::string& s, const mxArray* a, int depth, bool any_nan) {
  if (!a) {
    s += "null";
    return;
  }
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
    size_t stored = std::min<size_t>(jc[columns], mxGetNzmax(a));
    s += "sparse jc";
    for (size_t j = 0; j <= columns; ++j)
      appendf(s, " %llu", static_cast<unsigned long long>(jc[j]));
    s += " ir";
    for (size_t p = 0; p < stored; ++p) appendf(s, " %llu", static_cast<unsigned long long>(ir[p]));
    s += " values ";
    append_hex(s, static_cast<const unsigned char*>(mxGetData(a)), stored * mxGetElementSize(a));
  } else if (mxIsStruct(a)) {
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
  const size_t m = mxGetM(a), n = m == 0 ? 0 : mxGetNumberOfElements(a) / m;
  const mwIndex* jc = mxGetJc(a);
  const mwIndex* ir = mxGetIr(a);
  if (jc[0] != 0 || jc[n] > mxGetNzmax(a)) return nullptr;
  const bool logical = mxIsLogical(a);
  MxArrayPtr full(logical ? mxCreateLogicalMatrix(m, n) : mxCreateDoubleMatrix(m, n, mxREAL));
  std::vector<bool> seen(m * n, false);
  for (size_t j = 0; j < n; ++j) {
    if (jc[j + 1] < jc[j]) return nullptr;
    for (size_t p = jc[j]; p < jc[j + 1]; ++p) {
      // Rows must rise within a column: a row at or below the one before is no array.
      if (ir[p] >= m || (p > jc[j] && ir[p] <= ir[p - 1])) return nullptr;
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

MxArrayPtr full_copy(const mxArray* array) {
  if (!array) return nullptr;
  if (mxIsSparse(array)) {
    MxArrayPtr full = full_of_sparse(array);
    return full ? std::move(full) : MxArrayPtr(mxCreateCellMatrix(1, 1));
  }
  MxArrayPtr copy(mxDuplicateArray(array));
  if (mxIsStruct(array)) {
    for (size_t e = 0; e < mxGetNumberOfElements(array); ++e)
      for (int f = 0; f < mxGetNumberOfFields(array); ++f) {
        const mxArray* value = mxGetFieldByNumber(array, e, f);
        if (!value) continue;
        mxDestroyArray(mxGetFieldByNumber(copy.get(), e, f));
        mxSetFieldByNumber(copy.get(), e, f, full_copy(value).release());
      }
  }
  return copy;
}

MxArrayPtr fis_of(System& model) {
  MxArrayPtr fis = create_fis_structure();
  mexhost::Capture quiet;
  if (!System2FIS(model, fis.get())) return nullptr;
  return fis;
}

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
  mxArray* args[] = {const_cast<mxArray*>(fis), name.get()};
  mexhost::Capture capture;
  int status = mexCallMATLAB(0, nullptr, 2, args, "writefis");
  *printed = capture.text();
  return status;
}

int read_fis(const mxArray* fis, System& model) {
  mexhost::Capture quiet;
  return FIS2System(fis, model);
}

int check_fis_reader(const mxArray* fis) {
  const std::string structure = describe(fis);
  // Sparse numbers read as the full ones: the same report, or the same model.
  MxArrayPtr full = full_copy(fis);
  if (describe(full.get()) != structure) {
    System from_sparse = start_model(), from_full = start_model();
    std::string sparse_printed, full_printed;
    int sparse_read, full_read;
    {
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
  const std::string start = describe(model);
  int read;
  std::string printed;
  {
    mexhost::Capture capture;
    read = FIS2System(fis, model);
    printed = capture.text();
  }
  FUZZ_CHECK(describe(fis) == structure, "FIS2System changed the structure");
  if (!read) {
    FUZZ_CHECK(describe(model) == start, "a refused structure changed the model\n" + printed);
    FUZZ_CHECK(!printed.empty(), "a structure was refused without a report");
    return 0;
  }
  FUZZ_CHECK(model.inputs() >= 1 && model.outputs() >= 1, describe(model));
  bool every_output_has_rules = true;
  for (int o = 0; o < model.outputs(); ++o)
    if (model.rules(o) < 1) every_output_has_rules = false;
  MxArrayPtr written = fis_of(model);
  if (!every_output_has_rules) {
    FUZZ_CHECK(!written, "System2FIS wrote a model with an output without rules");
    return 1;
  }
  FUZZ_CHECK(written != nullptr, "System2FIS refused a model FIS2System read\n" + describe(model));
  System again = start_model();
  {
    mexhost::Capture capture;
    int back = FIS2System(written.get(), again);
    printed = capture.text();
    FUZZ_CHECK(back == 1, "FIS2System refused what System2FIS wrote\n" + printed);
  }
  std::string why;
  FUZZ_CHECK(same_model(model, again, true, &why), "FIS round trip changed the model: " + why);
  return 1;
}

// --- Bytes ---

double Bytes::real() {
  unsigned choice = byte();
  if (choice < 128) return static_cast<double>(choice % 32) / 4 - 2;
  if (choice < 192) return static_cast<double>(byte()) - 128;
  switch (choice % 16) {
    case 0:
      return NAN;
    case 1:
      return -NAN;
    case 2:
      return INFINITY;
    case 3:
      return -INFINITY;
    case 4:
      return 0.5;
    case 5:
      return 2.9;
    case 6:
      return 1e300;
    case 7:
      return -1e300;
    case 8:
      return 5e-324;
    case 9:
      return DBL_MAX;
    case 10:
      return 2147483648.0;
    case 11:
      return -2147483649.0;
    case 12:
      return 1e-5;
    case 13:
      return 0.1234567890123;
    case 14:
      return -0.0;
    default: {
      uint64_t bits = 0;
      for (int k = 0; k < 8; ++k) bits = bits << 8 | byte();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

double Bytes::index(unsigned limit) {
  if (limit < 1) limit = 1;
  unsigned choice = byte();
  if (choice < 200) return 1 + choice % limit;
  switch (choice % 16) {
    case 0:
      return 0;
    case 1:
      return -1;
    case 2:
      return 0.5;
    case 3:
      return 2.9;
    case 4:
      return NAN;
    case 5:
      return INFINITY;
    case 6:
      return -INFINITY;
    case 7:
      return 2147483647.0;
    case 8:
      return 2147483648.0;
    case 9:
      return -2147483648.0;
    case 10:
      return -2147483649.0;
    case 11:
      return 4294967297.0;
    case 12:
      return 1e300;
    case 13:
      return limit + 1;
    case 14:
      return -0.0;
    default:
      return 1.5;
  }
}

std::string Bytes::text(size_t max) {
  size_t n = byte();
  n = n % (max + 1);
  std::string s;
  for (size_t k = 0; k < n && !done(); ++k) {
    char c = static_cast<char>(byte());
    s += c == '\0' ? 'x' : c;
  }
  return s;
}

// --- Building arrays ---

namespace {

MxArrayPtr text(const std::string& s) { return MxArrayPtr(mxCreateString(s.c_str())); }

MxArrayPtr row(const std::vector<double>& values, mwSize rows = 1) {
  mwSize columns = rows == 0 ? values.size() : values.size() / rows;
  MxArrayPtr a(mxCreateDoubleMatrix(rows, columns, mxREAL));
  double* pr = mxGetPr(a.get());
  for (size_t k = 0; pr && k < rows * columns; ++k) pr[k] = values[k];
  return a;
}

// The values (column by column, rows-by-columns of them) as a sparse double
// or logical array that stores only the nonzeros.
MxArrayPtr sparse(const std::vector<double>& values, mwSize rows, mwSize columns, bool logical) {
  size_t nonzeros = 0;
  for (double v : values) nonzeros += v != 0.0;
  MxArrayPtr a(logical ? mxCreateSparseLogicalMatrix(rows, columns, nonzeros)
                       : mxCreateSparse(rows, columns, nonzeros, mxREAL));
  if (!a) return a;
  mwIndex* jc = mxGetJc(a.get());
  mwIndex* ir = mxGetIr(a.get());
  size_t p = 0;
  for (mwSize j = 0; j < columns; ++j) {
    jc[j] = p;
    for (mwSize i = 0; i < rows; ++i) {
      double v = values[j * rows + i];
      if (v == 0.0) continue;
      ir[p] = i;
      if (logical)
        static_cast<mxLogical*>(mxGetData(a.get()))[p] = true;
      else
        mxGetPr(a.get())[p] = v;
      ++p;
    }
  }
  jc[columns] = p;
  return a;
}

// A row of numbers, now and then sparse.
MxArrayPtr numbers(Bytes& in, const std::vector<double>& values) {
  return in.rare(10) ? sparse(values, 1, values.size(), false) : row(values);
}

MxArrayPtr reals(Bytes& in, size_t n) {
  std::vector<double> values(n);
  for (double& v : values) v = in.real();
  return numbers(in, values);
}

MxArrayPtr struct_array(mwSize rows, mwSize columns, const std::vector<std::string>& fields) {
  std::vector<const char*> names;
  for (const std::string& f : fields) names.push_back(f.c_str());
  return MxArrayPtr(
      mxCreateStructMatrix(rows, columns, static_cast<int>(names.size()), names.data()));
}

// Drops or adds fields now and then.
std::vector<std::string> mutate_fields(Bytes& in, std::vector<std::string> fields) {
  while (in.rare(10)) {
    unsigned what = in.below(3);
    if (what == 0 && !fields.empty())
      fields.erase(fields.begin() + in.below(static_cast<unsigned>(fields.size())));
    else if (what == 1)
      fields.push_back("extra" + std::to_string(fields.size()));
    else if (fields.size() > 1)
      std::swap(fields[0], fields[in.below(static_cast<unsigned>(fields.size()))]);
  }
  return fields;
}

// Rows and columns of a struct array of n elements: 1 by n, now and then other shapes.
void shape(Bytes& in, mwSize n, mwSize* rows, mwSize* columns) {
  *rows = 1;
  *columns = n;
  if (!in.rare(12)) return;
  switch (in.below(4)) {
    case 0:
      *rows = n;
      *columns = 1;
      break;
    case 1:
      *rows = 0;
      break;
    case 2:
      *rows = 2;
      break;
    default:
      *columns = 0;
      break;
  }
}

using FieldMaker = std::function<MxArrayPtr(const std::string& field, mwSize element)>;

MxArrayPtr struct_of(Bytes& in, mwSize n, const std::vector<std::string>& expected,
                     const FieldMaker& make) {
  std::vector<std::string> fields = mutate_fields(in, expected);
  mwSize rows, columns;
  shape(in, n, &rows, &columns);
  MxArrayPtr s = struct_array(rows, columns, fields);
  if (!s) return s;
  mwSize elements = mxGetNumberOfElements(s.get());
  for (mwSize e = 0; e < elements; ++e)
    for (size_t f = 0; f < fields.size(); ++f) {
      MxArrayPtr value = make(fields[f], e);
      mxSetFieldByNumber(s.get(), e, static_cast<int>(f), value.release());
    }
  return s;
}

const char* const kTypes[] = {"sugeno", "SUGENO", "Sugeno", "mamdani", "sugeno "};
const char* const kAnd[] = {"prod", "PROD", "Prod", "min"};
const char* const kDefuzz[] = {"wtaver", "WTAVER", "wtsum", "centroid"};
const char* const kOther[] = {"x", "probor", "max", "prod"};
const char* const kInputTypes[] = {
    "trimf",  "nomf",    "bellmf", "constmf", "gaussmf", "gauss2mf",        "pimf",
    "psigmf", "smf",     "sigmf",  "sig2mf",  "trapmf",  "trap2mf",         "zmf",
    "TRIMF",  "GaussMF", "linear", "foo",     "trimf ",  "abcdefghijklmno", "abcdefghijklmnop"};
const char* const kOutputTypes[] = {"linear", "constant", "LINEAR", "Linear", "lin", ""};

template <size_t N>
MxArrayPtr word(Bytes& in, const char* const (&words)[N], std::string* chosen = nullptr) {
  unsigned choice = in.byte();
  if (choice < 0xF0) {
    const char* w = words[choice % N];
    if (chosen) *chosen = w;
    return text(w);
  }
  if (chosen) chosen->clear();
  switch (choice & 15) {
    case 0:
    case 1:
      return text(in.text(40));
    case 2:
      return text(std::string(255, 'a'));
    case 3:
      return text(std::string(256, 'a'));
    default:
      return build_odd_value(in);
  }
}

int type_of_word(const std::string& w) {
  for (int t = 0; t < MF_TYPE_COUNT; ++t)
    if (same_ascii_text(w, MF_NAMES[t])) return t;
  return -1;
}

// The params of an MF that expects n of them, now and then of another length or class.
MxArrayPtr params(Bytes& in, size_t n) {
  if (in.rare(16)) return build_odd_value(in);
  if (in.rare(10)) n = in.below(10);
  return reals(in, n);
}

// An mf list of count elements; fill_mfs gives them their type and params.
MxArrayPtr mf_list(Bytes& in, mwSize count) {
  return struct_of(in, count, {std::begin(kMfFields), std::end(kMfFields)},
                   [&](const std::string& f, mwSize) {
                     if (f == "name") return in.rare(16) ? build_odd_value(in) : text("mf");
                     if (f == "type" || f == "params") return MxArrayPtr();
                     return build_odd_value(in);
                   });
}

// Fills the type and params fields of each element of an mf list.
void fill_mfs(Bytes& in, mxArray* mfs, bool input, int n_in) {
  if (!mfs || !mxIsStruct(mfs)) return;
  int type_field = mxGetFieldNumber(mfs, "type");
  int params_field = mxGetFieldNumber(mfs, "params");
  mwSize elements = mxGetNumberOfElements(mfs);
  for (mwSize e = 0; e < elements; ++e) {
    std::string chosen;
    MxArrayPtr type = input ? word(in, kInputTypes, &chosen) : word(in, kOutputTypes, &chosen);
    size_t expected = 1;
    if (input) {
      int t = type_of_word(chosen);
      expected = t >= 0 ? static_cast<size_t>(MF_PARAM_NUMBER[t]) : in.below(5);
    } else if (same_ascii_text(chosen, "LINEAR")) {
      expected = static_cast<size_t>(n_in) + 1;
    }
    MxArrayPtr values = params(in, expected);
    if (type_field >= 0) mxSetFieldByNumber(mfs, e, type_field, type.release());
    if (params_field >= 0) mxSetFieldByNumber(mfs, e, params_field, values.release());
  }
}

MxArrayPtr variables(Bytes& in, const std::vector<mwSize>& mf_counts, bool input, int n_in) {
  return struct_of(in, mf_counts.size(), {std::begin(kVariableFields), std::end(kVariableFields)},
                   [&](const std::string& f, mwSize e) -> MxArrayPtr {
                     if (f == "name") return in.rare(16) ? build_odd_value(in) : text("v");
                     if (f == "range") {
                       if (in.rare(16)) return build_odd_value(in);
                       return in.rare(8) ? reals(in, in.below(4)) : reals(in, 2);
                     }
                     if (f == "mf") {
                       if (in.rare(20)) return build_odd_value(in);
                       mwSize count = e < mf_counts.size() ? mf_counts[e] : 1;
                       MxArrayPtr mfs = mf_list(in, count);
                       fill_mfs(in, mfs.get(), input, n_in);
                       return mfs;
                     }
                     return build_odd_value(in);
                   });
}

MxArrayPtr number_or_1(Bytes& in) {
  if (!in.rare(12)) return MxArrayPtr(mxCreateDoubleScalar(1.0));
  return in.rare(3) ? build_odd_value(in) : numbers(in, {in.real()});
}

}  // namespace

MxArrayPtr build_odd_value(Bytes& in, std::vector<double>* numbers) {
  std::vector<double> ignored;
  std::vector<double>& values = numbers ? *numbers : ignored;
  values.clear();
  switch (in.below(16)) {
    case 0:
      values = {in.real()};
      return MxArrayPtr(mxCreateDoubleScalar(values[0]));
    case 1:
      return MxArrayPtr(mxCreateDoubleMatrix(0, 0, mxREAL));
    case 2:
      return MxArrayPtr(mxCreateDoubleMatrix(1, 0, mxREAL));
    case 3:
      return MxArrayPtr(mxCreateDoubleMatrix(0, 1, mxREAL));
    case 4: {
      values.resize(6);
      for (double& v : values) v = in.real();
      return row(values, 2);
    }
    case 5:
      return text(in.text(20));
    case 6:
      return text("");
    case 7:
      return struct_array(1, 1, {});
    case 8:
      return struct_array(1, 2, {"type", "params"});
    case 9: {
      MxArrayPtr cell(mxCreateCellMatrix(1, 2));
      mxSetCell(cell.get(), 0, mxCreateString("linear"));
      return cell;
    }
    case 10: {
      MxArrayPtr a(mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
      int32_t* data = static_cast<int32_t*>(mxGetData(a.get()));
      data[0] = 1;
      data[1] = in.byte();
      values = {1, static_cast<double>(data[1])};
      return a;
    }
    case 11: {
      MxArrayPtr a(mxCreateLogicalMatrix(1, 1));
      *static_cast<mxLogical*>(mxGetData(a.get())) = true;
      values = {1};
      return a;
    }
    case 12: {
      MxArrayPtr a(mxCreateDoubleMatrix(1, 2, mxCOMPLEX));
      values = {1, in.real()};
      mxGetPr(a.get())[0] = values[0];
      mxGetPr(a.get())[1] = values[1];
      mxGetPi(a.get())[0] = in.real();
      return a;
    }
    case 13: {
      MxArrayPtr a(mxCreateNumericMatrix(1, 3, mxSINGLE_CLASS, mxREAL));
      float* data = static_cast<float*>(mxGetData(a.get()));
      for (int k = 0; k < 3; ++k) {
        data[k] = static_cast<float>(in.real());
        values.push_back(data[k]);
      }
      return a;
    }
    case 14:
      values = {NAN};
      return MxArrayPtr(mxCreateDoubleScalar(NAN));
    default:
      break;
  }
  switch (in.below(6)) {
    case 1:
    case 2: {
      // A row of 1 to 4 small numbers, zeros among them, sparse.
      values.resize(1 + in.below(4));
      for (double& v : values) v = in.below(3);
      return sparse(values, 1, values.size(), in.below(2) == 1);
    }
    case 3: {
      // Sparse, with indices that describe no array: a row beyond the rows.
      MxArrayPtr a = sparse({1, 2}, 1, 2, false);
      mxGetIr(a.get())[in.below(2)] = 1 + in.below(3);
      return a;
    }
    case 4:
      return MxArrayPtr(mexhost::create_object("sugfis", nullptr));
    case 5:
      return MxArrayPtr(mexhost::create_object("containers.Map", struct_array(1, 1, {}).release()));
    default:
      return MxArrayPtr();  // the field stays empty (null)
  }
}

MxArrayPtr build_index_array(Bytes& in, unsigned rows, unsigned columns, unsigned limit,
                             std::vector<double>* numbers) {
  std::vector<double> ignored;
  std::vector<double>& values = numbers ? *numbers : ignored;
  size_t n = static_cast<size_t>(rows) * columns;
  // 11 and 12: a sparse double or logical array.
  unsigned choice = in.rare(10) ? in.below(13) : 0;
  unsigned kind = choice == 11 ? 0 : (choice == 12 ? 10 : choice);
  mxClassID classes[] = {mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,
                         mxINT16_CLASS,  mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS,
                         mxINT64_CLASS,  mxUINT64_CLASS, mxLOGICAL_CLASS};
  // Each element's value worked out from the bytes alone, then stored in the class.
  values.assign(n, 0.0);
  for (double& v : values) {
    const mxClassID id = classes[kind];
    // Floating classes take an index from the bytes, the others one byte.
    const double index = id == mxDOUBLE_CLASS || id == mxSINGLE_CLASS ? in.index(limit) : 0;
    const unsigned b = id == mxDOUBLE_CLASS || id == mxSINGLE_CLASS ? 0 : in.byte();
    switch (id) {
      case mxDOUBLE_CLASS:
        v = index;
        break;
      case mxSINGLE_CLASS:
        v = std::isfinite(index) && std::fabs(index) < 1e30 ? static_cast<float>(index) : NAN;
        break;
      case mxINT8_CLASS:
        v = b < 128 ? b : static_cast<double>(b) - 256;
        break;
      case mxUINT8_CLASS:
        v = b;
        break;
      case mxINT16_CLASS:
        v = b % 2 ? -32768 : 1;
        break;
      case mxUINT16_CLASS:
        v = b % 2 ? 65535 : 2;
        break;
      case mxINT32_CLASS:
        v = static_cast<double>(b) - 2;
        break;
      case mxUINT32_CLASS:
        v = b ? 4294967295.0 : 1;
        break;
      case mxINT64_CLASS:
        v = b % 2 ? -9223372036854775808.0 : 2;
        break;
      case mxUINT64_CLASS:
        v = b % 2 ? 18446744073709551616.0 : 1;  // 2^64 - 1 as the nearest double
        break;
      default:
        v = b % 2 == 0 ? 1 : 0;
        break;
    }
  }
  if (choice >= 11) return sparse(values, rows, columns, choice == 12);
  MxArrayPtr a(kind == 10 ? mxCreateLogicalMatrix(rows, columns)
                          : mxCreateNumericMatrix(rows, columns, classes[kind], mxREAL));
  if (!a) return a;
  void* data = mxGetData(a.get());
  for (size_t k = 0; data && k < n; ++k) {
    double v = values[k];
    switch (classes[kind]) {
      case mxDOUBLE_CLASS:
        static_cast<double*>(data)[k] = v;
        break;
      case mxSINGLE_CLASS:
        static_cast<float*>(data)[k] = static_cast<float>(v);
        break;
      case mxINT8_CLASS:
        static_cast<int8_t*>(data)[k] = static_cast<int8_t>(v);
        break;
      case mxUINT8_CLASS:
        static_cast<uint8_t*>(data)[k] = static_cast<uint8_t>(v);
        break;
      case mxINT16_CLASS:
        static_cast<int16_t*>(data)[k] = static_cast<int16_t>(v);
        break;
      case mxUINT16_CLASS:
        static_cast<uint16_t*>(data)[k] = static_cast<uint16_t>(v);
        break;
      case mxINT32_CLASS:
        static_cast<int32_t*>(data)[k] = static_cast<int32_t>(v);
        break;
      case mxUINT32_CLASS:
        static_cast<uint32_t*>(data)[k] = v == 1 ? 1u : 0xFFFFFFFFu;
        break;
      case mxINT64_CLASS:
        static_cast<int64_t*>(data)[k] = v == 2 ? 2 : INT64_MIN;
        break;
      case mxUINT64_CLASS:
        static_cast<uint64_t*>(data)[k] = v == 1 ? 1u : UINT64_MAX;
        break;
      default:
        static_cast<mxLogical*>(data)[k] = v != 0;
        break;
    }
  }
  return a;
}

MxArrayPtr build_fis(Bytes& in) {
  if (in.rare(40)) return build_odd_value(in);
  int n_in = 1 + in.below(3);
  int n_out = 1 + in.below(2);
  int n_rules = n_out + in.below(3);
  std::vector<mwSize> in_mfs(n_in), out_mfs(n_out);
  for (mwSize& k : in_mfs) k = 1 + in.below(3);
  for (mwSize& k : out_mfs) k = 1 + in.below(3);

  static const std::vector<std::string> kTop(std::begin(kFisFields), std::end(kFisFields));
  return struct_of(in, 1, kTop, [&](const std::string& f, mwSize) -> MxArrayPtr {
    if (f == "type") return word(in, kTypes);
    if (f == "andMethod") return word(in, kAnd);
    if (f == "defuzzMethod") return word(in, kDefuzz);
    if (f == "input") return in.rare(30) ? build_odd_value(in) : variables(in, in_mfs, true, n_in);
    if (f == "output")
      return in.rare(30) ? build_odd_value(in) : variables(in, out_mfs, false, n_in);
    if (f == "rule") {
      if (in.rare(30)) return build_odd_value(in);
      return struct_of(in, n_rules, {std::begin(kRuleFields), std::end(kRuleFields)},
                       [&](const std::string& g, mwSize) -> MxArrayPtr {
                         if (g == "antecedent") {
                           if (in.rare(20)) return build_odd_value(in);
                           int n = in.rare(12) ? static_cast<int>(in.below(4)) : n_in;
                           std::vector<double> values(n);
                           for (int l = 0; l < n; ++l)
                             values[l] = in.index(static_cast<unsigned>(in_mfs[l % n_in]));
                           return numbers(in, values);
                         }
                         if (g == "consequent") {
                           if (in.rare(20)) return build_odd_value(in);
                           int n = in.rare(12) ? static_cast<int>(in.below(4)) : n_out;
                           int named = static_cast<int>(in.below(static_cast<unsigned>(n_out)));
                           std::vector<double> values(n, 0.0);
                           for (int k = 0; k < n; ++k)
                             if (k == named || in.rare(10))
                               values[k] = in.index(static_cast<unsigned>(out_mfs[k % n_out]));
                           return numbers(in, values);
                         }
                         if (g == "weight" || g == "connection") return number_or_1(in);
                         return build_odd_value(in);
                       });
    }
    return word(in, kOther);
  });
}

}  // namespace fuzz
