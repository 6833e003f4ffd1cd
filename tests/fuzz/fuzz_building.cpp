// The byte-driven side of the fuzz support: the values a fuzzer's bytes stand
// for (Bytes) and the mx arrays and FIS structures built from them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "algorithms/ascii.h"
#include "fuzz_support.h"
#include "matlab/fis_fields.h"
#include "model/constants.h"

namespace fuzz {

// --- Bytes ---

double Bytes::real() {
  // The first byte picks a family of values: half of its range gives quarters from -2 to 5.75, so
  // byte 37 becomes 37 % 32 = 5 and then 5 / 4 - 2 = -0.75. These small values collide often,
  // which makes equal and ordered parameters likely.
  unsigned choice = byte();
  if (choice < 128) return static_cast<double>(choice % 32) / 4 - 2;
  // A second byte gives a whole number from -128 to 127.
  if (choice < 192) return static_cast<double>(byte()) - 128;
  // The 64 remaining first bytes are spread evenly over the sixteen cases, four to each. Most are
  // fixed values at the edges of double, of int or of exact decimal printing.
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
      // One above the largest 32-bit int; the next case is one below the smallest, so a conversion
      // to int without a range check goes wrong on both.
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
      // Eight more bytes, the first as the most significant, form the bits of a double, so this
      // case can reach every NaN, subnormal and ordinary value. The memcpy reinterprets the bits
      // without breaking the aliasing rules.
      uint64_t bits = 0;
      for (int k = 0; k < 8; ++k) bits = bits << 8 | byte();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

// Gives a number meant as a one-based index into limit items, mostly valid and now and then not.
// Callers must not use the result as an index themselves, since it may be zero, negative,
// fractional, infinite or NaN.
double Bytes::index(unsigned limit) {
  // A limit of 0 would make the remainder below a division by zero.
  if (limit < 1) limit = 1;
  unsigned choice = byte();
  // Bytes below 200 stay within 1 to limit: with limit 3, byte 7 gives 1 + 7 % 3 = 2.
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
      // The first index past the end: with limit 3, byte 221 has the remainder 13 and gives 4.
      return limit + 1;
    case 14:
      return -0.0;
    default:
      return 1.5;
  }
}

// The first byte sets the length, at most max, and the text ends earlier if the bytes run out. One
// length byte also caps it at 255 characters whatever max is.
std::string Bytes::text(size_t max) {
  size_t n = byte();
  n = n % (max + 1);
  std::string s;
  for (size_t k = 0; k < n && !done(); ++k) {
    char c = static_cast<char>(byte());
    // A zero byte would end the string early in mxCreateString, which takes a C string, so it is
    // replaced and the array keeps the full length.
    s += c == '\0' ? 'x' : c;
  }
  return s;
}

// --- Building arrays ---

namespace {

// The length is found from the terminating zero, so s should hold no zero byte; Bytes::text sees
// to that.
MxArrayPtr text(const std::string& s) { return MxArrayPtr(mxCreateString(s.c_str())); }

// Lays the values out column by column, as mx arrays store them: six values with rows 2 make a
// 2-by-3 matrix. The number of values must be a multiple of rows, or the remainder is dropped.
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
  // The room asked for comes from the same test against zero as the filling loop uses, so p cannot
  // pass it. A NaN counts as a nonzero and is stored; -0.0 equals zero and is dropped.
  size_t nonzeros = 0;
  for (double v : values) nonzeros += v != 0.0;
  MxArrayPtr a(logical ? mxCreateSparseLogicalMatrix(rows, columns, nonzeros)
                       : mxCreateSparse(rows, columns, nonzeros, mxREAL));
  if (!a) return a;
  mwIndex* jc = mxGetJc(a.get());
  mwIndex* ir = mxGetIr(a.get());
  size_t p = 0;
  for (mwSize j = 0; j < columns; ++j) {
    // jc[j] is the position of the first nonzero of column j, so it is set before the column is
    // scanned. For the values 0, 5, 0, 7 as 2 by 2, jc becomes 0, 1, 2, ir becomes 1, 1 and the
    // stored values are 5 and 7.
    jc[j] = p;
    for (mwSize i = 0; i < rows; ++i) {
      double v = values[j * rows + i];
      if (v == 0.0) continue;
      // The rows are scanned upwards, so the row indices rise within each column, as the sparse
      // format requires.
      ir[p] = i;
      if (logical)
        static_cast<mxLogical*>(mxGetData(a.get()))[p] = true;
      else
        mxGetPr(a.get())[p] = v;
      ++p;
    }
  }
  // The entry after the last column holds the total of nonzeros, which closes the last column.
  jc[columns] = p;
  return a;
}

// A row of numbers, now and then sparse.
MxArrayPtr numbers(Bytes& in, const std::vector<double>& values) {
  return in.rare(10) ? sparse(values, 1, values.size(), false) : row(values);
}

// All n values are drawn before numbers decides between full and sparse, so the storage form does
// not shift the bytes the values come from.
MxArrayPtr reals(Bytes& in, size_t n) {
  std::vector<double> values(n);
  for (double& v : values) v = in.real();
  return numbers(in, values);
}

MxArrayPtr struct_array(mwSize rows, mwSize columns, const std::vector<std::string>& fields) {
  // The pointers borrow from the strings in fields, which must not change until the struct is
  // created.
  std::vector<const char*> names;
  for (const std::string& f : fields) names.push_back(f.c_str());
  return MxArrayPtr(
      mxCreateStructMatrix(rows, columns, static_cast<int>(names.size()), names.data()));
}

// Drops or adds fields now and then.
std::vector<std::string> mutate_fields(Bytes& in, std::vector<std::string> fields) {
  // Each round makes one change and then asks again, so several changes can pile up. A drop from
  // an empty list, or a swap with fewer than two fields, leaves the list as it is.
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
  // The plain shape is 1 by n. The cases below change one or both of the sizes already set, so n
  // may end up as a bad guide to the number of elements.
  if (!in.rare(12)) return;
  switch (in.below(4)) {
    case 0:
      *rows = n;
      *columns = 1;
      break;
    case 1:
      *rows = 0;
      break;
    // 2 by n holds twice the expected elements, so a FieldMaker can be called with element numbers
    // up to 2n - 1 and must not index a list of n with them unchecked.
    case 2:
      *rows = 2;
      break;
    default:
      *columns = 0;
      break;
  }
}

using FieldMaker = std::function<MxArrayPtr(const std::string& field, mwSize element)>;

// The common path for each struct of a FIS: the field list is varied first, then the shape, and
// then make is called for each field of each element. Because of the variation, make may see names
// outside expected, or never see an expected one.
MxArrayPtr struct_of(Bytes& in, mwSize n, const std::vector<std::string>& expected,
                     const FieldMaker& make) {
  std::vector<std::string> fields = mutate_fields(in, expected);
  mwSize rows, columns;
  shape(in, n, &rows, &columns);
  MxArrayPtr s = struct_array(rows, columns, fields);
  if (!s) return s;
  // The count is taken from the array made, not from n, since shape may have changed it.
  mwSize elements = mxGetNumberOfElements(s.get());
  for (mwSize e = 0; e < elements; ++e)
    for (size_t f = 0; f < fields.size(); ++f) {
      MxArrayPtr value = make(fields[f], e);
      // release hands the value over to the struct, which frees it from then on. A null from make
      // leaves the field empty.
      mxSetFieldByNumber(s.get(), e, static_cast<int>(f), value.release());
    }
  return s;
}

// Each list mixes accepted-looking spellings with others that differ in letter case, by a trailing
// space or by the whole word, so the text comparisons of the reader are exercised and not just its
// main path.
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
  // Bytes below 0xF0 take a word from the list, the remainder choosing which; the last sixteen
  // values give random text, long text or a value of another class.
  unsigned choice = in.byte();
  if (choice < 0xF0) {
    const char* w = words[choice % N];
    if (chosen) *chosen = w;
    return text(w);
  }
  // Outside the list no word is reported, even where a text is returned, so the caller cannot
  // match the params to the type.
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

// Gives the index into MF_NAMES, which also indexes MF_PARAM_NUMBER, or -1 for a word that names
// no type.
int type_of_word(const std::string& w) {
  for (int t = 0; t < MF_TYPE_COUNT; ++t)
    if (same_ascii_text(w, MF_NAMES[t])) return t;
  return -1;
}

// The params of an MF that expects n of them, now and then of another length or class.
MxArrayPtr params(Bytes& in, size_t n) {
  // An odd value replaces the whole array, so the reader meets params that are text, structs,
  // complex or missing. The next line keeps the class but takes a length from 0 to 9, which may by
  // chance be the right one.
  if (in.rare(16)) return build_odd_value(in);
  if (in.rare(10)) n = in.below(10);
  return reals(in, n);
}

// An mf list of count elements; fill_mfs gives them their type and params.
MxArrayPtr mf_list(Bytes& in, mwSize count) {
  // The maker sees one field at a time, and mutate_fields may have put params before type. Both
  // are left null here, because the number of params depends on the type, and fill_mfs sets them
  // together afterwards.
  return struct_of(in, count, {std::begin(kMfFields), std::end(kMfFields)},
                   [&](const std::string& f, mwSize) {
                     if (f == "name") return in.rare(16) ? build_odd_value(in) : text("mf");
                     if (f == "type" || f == "params") return MxArrayPtr();
                     return build_odd_value(in);
                   });
}

// Fills the type and params fields of each element of an mf list.
void fill_mfs(Bytes& in, mxArray* mfs, bool input, int n_in) {
  // The list is null when the struct could not be created.
  if (!mfs || !mxIsStruct(mfs)) return;
  // The field numbers are looked up because mutate_fields can move or drop fields; a dropped one
  // gives -1.
  int type_field = mxGetFieldNumber(mfs, "type");
  int params_field = mxGetFieldNumber(mfs, "params");
  mwSize elements = mxGetNumberOfElements(mfs);
  for (mwSize e = 0; e < elements; ++e) {
    std::string chosen;
    MxArrayPtr type = input ? word(in, kInputTypes, &chosen) : word(in, kOutputTypes, &chosen);
    size_t expected = 1;
    if (input) {
      // A known input type gets its own number of params, so most MFs are valid and the fuzzer
      // reaches the code behind the length checks. For an unknown word any length from 0 to 4 will
      // do.
      int t = type_of_word(chosen);
      expected = t >= 0 ? static_cast<size_t>(MF_PARAM_NUMBER[t]) : in.below(5);
    } else if (same_ascii_text(chosen, "LINEAR")) {
      // A linear consequent has one coefficient for each input and a constant: with 3 inputs, 4
      // numbers. Other output words keep the single number set above.
      expected = static_cast<size_t>(n_in) + 1;
    }
    MxArrayPtr values = params(in, expected);
    // Both values are built even if their field was dropped, so the bytes used do not depend on
    // the field. A value that is not released is freed at the end of the round.
    if (type_field >= 0) mxSetFieldByNumber(mfs, e, type_field, type.release());
    if (params_field >= 0) mxSetFieldByNumber(mfs, e, params_field, values.release());
  }
}

MxArrayPtr variables(Bytes& in, const std::vector<mwSize>& mf_counts, bool input, int n_in) {
  // One element is asked for per entry of mf_counts. n_in is the number of inputs of the whole
  // system, needed for the length of linear params even when these are the outputs.
  return struct_of(in, mf_counts.size(), {std::begin(kVariableFields), std::end(kVariableFields)},
                   [&](const std::string& f, mwSize e) -> MxArrayPtr {
                     if (f == "name") return in.rare(16) ? build_odd_value(in) : text("v");
                     if (f == "range") {
                       if (in.rare(16)) return build_odd_value(in);
                       // A range normally holds two numbers, which are not sorted, so its minimum
                       // may exceed its maximum.
                       return in.rare(8) ? reals(in, in.below(4)) : reals(in, 2);
                     }
                     if (f == "mf") {
                       if (in.rare(20)) return build_odd_value(in);
                       // A 2-by-n shape has more elements than mf_counts has entries; those get a
                       // single MF.
                       mwSize count = e < mf_counts.size() ? mf_counts[e] : 1;
                       MxArrayPtr mfs = mf_list(in, count);
                       fill_mfs(in, mfs.get(), input, n_in);
                       return mfs;
                     }
                     return build_odd_value(in);
                   });
}

// For rule fields whose usual value is 1. The others are an odd value or a single drawn number,
// which numbers may store as sparse.
MxArrayPtr number_or_1(Bytes& in) {
  if (!in.rare(12)) return MxArrayPtr(mxCreateDoubleScalar(1.0));
  return in.rare(3) ? build_odd_value(in) : numbers(in, {in.real()});
}

}  // namespace

// Gives a value of a class or shape a field would not normally have. If numbers is given, it is
// cleared and then receives the elements column by column as doubles, including the zeros of a
// sparse array; it stays empty for values without readable numbers. The result may be null, which
// callers store as an empty field.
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
      // Six numbers as 2 by 3: a matrix where a row is expected.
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
      // The second cell is never set and stays null, so code that walks the cells meets both a
      // text and a missing value.
      MxArrayPtr cell(mxCreateCellMatrix(1, 2));
      mxSetCell(cell.get(), 0, mxCreateString("linear"));
      return cell;
    }
    case 10: {
      MxArrayPtr a(mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
      int32_t* data = static_cast<int32_t*>(mxGetData(a.get()));
      // The small integers of this class are exact as doubles, so numbers holds the same values as
      // the array.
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
      // Only the first imaginary part is set; the second keeps the zero the matrix was created
      // with. numbers receives the real parts alone.
      mxGetPi(a.get())[0] = in.real();
      return a;
    }
    case 13: {
      MxArrayPtr a(mxCreateNumericMatrix(1, 3, mxSINGLE_CLASS, mxREAL));
      float* data = static_cast<float*>(mxGetData(a.get()));
      for (int k = 0; k < 3; ++k) {
        data[k] = static_cast<float>(in.real());
        // The value is taken back from the float, so numbers holds what the array stores after
        // rounding and not the double that was drawn.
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
  // Reached only when the first choice was 15. A second choice then picks among sparse arrays,
  // objects and null.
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
      // The array has one row, so 0 is its only valid row index, and 1 to 3 all lie outside. One
      // of the two nonzeros is spoiled, the column starts stay right, and numbers stays empty
      // because no element can be told from this array.
      mxGetIr(a.get())[in.below(2)] = 1 + in.below(3);
      return a;
    }
    case 4:
      return MxArrayPtr(mexhost::create_object("sugfis", nullptr));
    case 5:
      // The struct without fields becomes the contents of the object, which takes it over through
      // release.
      return MxArrayPtr(mexhost::create_object("containers.Map", struct_array(1, 1, {}).release()));
    default:
      return MxArrayPtr();  // the field stays empty (null)
  }
}

// Makes a rows-by-columns array of indices in any numeric class, logical or sparse, and reports in
// numbers the value each element should have when read as a double. A caller can thus work out the
// expected result without reading the array itself.
MxArrayPtr build_index_array(Bytes& in, unsigned rows, unsigned columns, unsigned limit,
                             std::vector<double>* numbers) {
  std::vector<double> ignored;
  std::vector<double>& values = numbers ? *numbers : ignored;
  size_t n = static_cast<size_t>(rows) * columns;
  // 11 and 12: a sparse double or logical array.
  unsigned choice = in.rare(10) ? in.below(13) : 0;
  // Sparse choices borrow the value rules of their full class: 11 those of double at index 0, 12
  // those of logical at index 10.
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
    // An integer or logical element uses exactly one byte; a floating one is read through index
    // instead, so just one of the two draws takes place.
    const unsigned b = id == mxDOUBLE_CLASS || id == mxSINGLE_CLASS ? 0 : in.byte();
    switch (id) {
      case mxDOUBLE_CLASS:
        v = index;
        break;
      case mxSINGLE_CLASS:
        // Converting a double beyond the range of float is undefined, so infinities and 1e300
        // become NaN first. The cast rounds the rest, and v keeps the rounded value: 2147483647
        // becomes 2147483648, as the array will hold it.
        v = std::isfinite(index) && std::fabs(index) < 1e30 ? static_cast<float>(index) : NAN;
        break;
      case mxINT8_CLASS:
        // The byte is read as two's complement: 200 becomes -56.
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
        // Values from -2 to 253, so a few negative indices and zero appear among many that are
        // positive.
        v = static_cast<double>(b) - 2;
        break;
      case mxUINT32_CLASS:
        v = b ? 4294967295.0 : 1;
        break;
      case mxINT64_CLASS:
        v = b % 2 ? -9223372036854775808.0 : 2;
        break;
      case mxUINT64_CLASS:
        // The largest uint64 has no exact double, so v is one more than the array will hold, which
        // is also what converting the element to double gives.
        v = b % 2 ? 18446744073709551616.0 : 1;  // 2^64 - 1 as the nearest double
        break;
      default:
        v = b % 2 == 0 ? 1 : 0;
        break;
    }
  }
  // A sparse array takes its nonzeros straight from values and needs none of the class-by-class
  // storing below.
  if (choice >= 11) return sparse(values, rows, columns, choice == 12);
  MxArrayPtr a(kind == 10 ? mxCreateLogicalMatrix(rows, columns)
                          : mxCreateNumericMatrix(rows, columns, classes[kind], mxREAL));
  if (!a) return a;
  void* data = mxGetData(a.get());
  // The second pass stores what the first worked out, so the array and numbers cannot drift apart.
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
        // The first pass leaves only two possible values here, so a comparison picks the integer.
        // In the 64-bit unsigned case this is needed: 2^64 does not fit, and casting it would be
        // undefined.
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

// Builds a whole FIS that is mostly consistent, with a rare fault at any level, so that the reader
// gets deep into it before it meets the fault. The result may also be an odd value, or null.
MxArrayPtr build_fis(Bytes& in) {
  if (in.rare(40)) return build_odd_value(in);
  int n_in = 1 + in.below(3);
  int n_out = 1 + in.below(2);
  // At least as many rules as outputs, from 1 to 4 in all, so each output can have a rule, though
  // nothing here makes sure of it.
  int n_rules = n_out + in.below(3);
  // The MF counts are fixed before any field is built, since the rules need them as index limits
  // and mutate_fields may put the rule field ahead of input and output.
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
                           // Normally one index per input; now and then 0 to 3 of them whatever
                           // the number of inputs. The remainder in the loop keeps the lookup in
                           // in_mfs valid then: with one input and n = 3, all three use in_mfs[0].
                           int n = in.rare(12) ? static_cast<int>(in.below(4)) : n_in;
                           std::vector<double> values(n);
                           for (int l = 0; l < n; ++l)
                             values[l] = in.index(static_cast<unsigned>(in_mfs[l % n_in]));
                           return numbers(in, values);
                         }
                         if (g == "consequent") {
                           if (in.rare(20)) return build_odd_value(in);
                           int n = in.rare(12) ? static_cast<int>(in.below(4)) : n_out;
                           // One output is chosen for the rule and gets an index; the others
                           // mostly stay 0. With two outputs and named = 1 the consequent is
                           // typically 0 and an index. If n was cut to named or less, the rule may
                           // hold no index at all.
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
    // The remaining top-level fields, and any extra ones from mutate_fields, get a word.
    return word(in, kOther);
  });
}

}  // namespace fuzz
