// Numbers read from full and sparse arrays of every class, and the sparse
// arrays whose indices do not describe their nonzeros.
#include "matlab/mx_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "mex.h"
#include "mex_host.h"

namespace {

// Row and column count from 0. The value is a double even for logical arrays, where anything but 0
// is stored as true.
struct Nonzero {
  mwIndex row, column;
  double value;
};

// A sparse m-by-n array of the nonzeros, given column by column.
MxArrayPtr sparse(mwSize m, mwSize n, const std::vector<Nonzero>& nonzeros, bool logical = false) {
  // The room is exactly the number of nonzeros given, which the test of a count beyond the room
  // depends on.
  MxArrayPtr a(logical ? mxCreateSparseLogicalMatrix(m, n, nonzeros.size())
                       : mxCreateSparse(m, n, nonzeros.size(), mxREAL));
  mwIndex* ir = mxGetIr(a.get());
  mwIndex* jc = mxGetJc(a.get());
  for (size_t p = 0; p < nonzeros.size(); ++p) {
    ir[p] = nonzeros[p].row;
    if (logical) {
      static_cast<mxLogical*>(mxGetData(a.get()))[p] = nonzeros[p].value != 0;
    } else {
      mxGetPr(a.get())[p] = nonzeros[p].value;
    }
    // jc[j] is the number of nonzeros in the columns before j, so each nonzero raises the count
    // for all later columns. For five columns with nonzeros in columns 1 and 4, jc becomes 0 0 1 1
    // 1 2. The nonzeros must come in column order, or a later one would overwrite a higher count
    // with a wrong one. jc[0] keeps its initial 0.
    for (mwIndex j = nonzeros[p].column + 1; j <= n; ++j) jc[j] = p + 1;
  }
  return a;
}

// T must be the C++ type that id stands for, since the data is written through a pointer to T, and
// there may be at most m * n values.
template <typename T>
MxArrayPtr full(mxClassID id, mwSize m, mwSize n, const std::vector<T>& values) {
  MxArrayPtr a(id == mxLOGICAL_CLASS ? mxCreateLogicalMatrix(m, n)
                                     : mxCreateNumericMatrix(m, n, id, mxREAL));
  for (size_t k = 0; k < values.size(); ++k) static_cast<T*>(mxGetData(a.get()))[k] = values[k];
  return a;
}

struct ReadCase {
  const char* what;
  // A function rather than an array, so that nothing is allocated through the host before the test
  // runs.
  std::function<MxArrayPtr()> make;
  std::vector<double> values;  // every element, column by column
  size_t columns;
};

const double kInf = std::numeric_limits<double>::infinity();

// The integer cases sit at the ends of their ranges. The lowest int32 is written as -2147483647 -
// 1 because 2147483648 does not fit an int.
const ReadCase kReadCases[] = {
    {"double row",
     [] {
       return full<double>(mxDOUBLE_CLASS, 1, 3, {1.5, -2, kInf});
     },
     {1.5, -2, kInf},
     3},
    {"double matrix",
     [] {
       return full<double>(mxDOUBLE_CLASS, 2, 2, {1, 2, 3, 4});
     },
     {1, 2, 3, 4},
     2},
    {"single",
     [] {
       return full<float>(mxSINGLE_CLASS, 1, 2, {0.5f, 2.75f});
     },
     {0.5, 2.75},
     2},
    {"int8",
     [] {
       return full<std::int8_t>(mxINT8_CLASS, 1, 2, {-128, 127});
     },
     {-128, 127},
     2},
    {"uint16",
     [] {
       return full<std::uint16_t>(mxUINT16_CLASS, 2, 1, {65535, 3});
     },
     {65535, 3},
     1},
    {"int32",
     [] { return full<std::int32_t>(mxINT32_CLASS, 1, 1, {-2147483647 - 1}); },
     {-2147483648.0},
     1},
    {"uint64",
     [] {
       // UINT64_MAX is 2^64 - 1, which no double can hold; the conversion rounds it to 2^64, the
       // value expected below.
       return full<std::uint64_t>(mxUINT64_CLASS, 1, 2, {UINT64_MAX, 0});
     },
     {18446744073709551616.0, 0},
     2},
    {"logical",
     [] {
       return full<mxLogical>(mxLOGICAL_CLASS, 1, 3, {true, false, true});
     },
     {1, 0, 1},
     3},
    {"empty", [] { return full<double>(mxDOUBLE_CLASS, 0, 3, {}); }, {}, 0},
    {"sparse row, zeros between",
     [] {
       return sparse(1, 5, {{0, 1, 3}, {0, 4, -5}});
     },
     {0, 3, 0, 0, -5},
     5},
    {"sparse column",
     [] {
       return sparse(4, 1, {{0, 0, 2}, {3, 0, 9}});
     },
     {2, 0, 0, 9},
     1},
    {"sparse matrix",
     [] {
       return sparse(3, 2, {{2, 0, 5}, {0, 1, 7}, {1, 1, 8}});
     },
     {0, 0, 5, 7, 8, 0},
     2},
    {"sparse without nonzeros", [] { return sparse(2, 3, {}); }, {0, 0, 0, 0, 0, 0}, 3},
    {"sparse logical",
     [] {
       return sparse(1, 3, {{0, 2, 1}}, true);
     },
     {0, 0, 1},
     3},
    {"long sparse row",
     [] {
       return sparse(1, 100000, {{0, 99999, 4}});
     },
     [] {
       // Called on the spot: 100000 zeros with a 4 at the end, matching the single nonzero in
       // column 99999.
       std::vector<double> v(100000, 0.0);
       v.back() = 4;
       return v;
     }(),
     100000},
};

TEST(MxNumbers, EveryElementReadsAsWrittenFullOrSparse) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(c.what);
    MxArrayPtr a = c.make();
    ASSERT_TRUE(has_numeric_elements(a.get()));
    EXPECT_EQ(column_count(a.get()), c.columns);
    // ASSERT stops at the first wrong element; the long sparse row could otherwise report 100000
    // of them.
    for (size_t k = 0; k < c.values.size(); ++k)
      ASSERT_EQ(numeric_element(a.get(), k), c.values[k]) << "element " << k;
    // The 42 shows that read_reals replaces the old contents instead of adding to them, even when
    // the array is empty.
    std::vector<double> values{42};
    ASSERT_TRUE(read_reals(a.get(), values));
    EXPECT_EQ(values, c.values);
  }
}

TEST(MxNumbers, OtherArraysAreNotRead) {
  const char* fields[] = {"a"};
  MxArrayPtr complex(mxCreateDoubleMatrix(1, 2, mxCOMPLEX));
  mxGetPr(complex.get())[1] = 3;
  // The two checks differ on purpose for complex arrays: their real parts can be read one by one,
  // but read_reals refuses the whole array and empties the vector.
  EXPECT_TRUE(has_numeric_elements(complex.get()));
  EXPECT_EQ(numeric_element(complex.get(), 1), 3.0);  // its real part
  std::vector<double> values{1};
  EXPECT_FALSE(read_reals(complex.get(), values));
  EXPECT_TRUE(values.empty());

  MxArrayPtr text(mxCreateString("12"));
  MxArrayPtr structure(mxCreateStructMatrix(1, 1, 1, fields));
  MxArrayPtr cell(mxCreateCellMatrix(1, 1));
  MxArrayPtr object(mexhost::create_object("sugfis", nullptr));
  // A null pointer is among them and must be refused like the others, not followed.
  const mxArray* others[] = {text.get(), structure.get(), cell.get(), object.get(), nullptr};
  for (const mxArray* a : others) {
    EXPECT_FALSE(has_numeric_elements(a));
    EXPECT_FALSE(read_reals(a, values));
  }
}

// Sparse arrays as a faulty MEX function or host could hand them over.
TEST(MxNumbers, SparseArraysWhoseIndicesDoNotDescribeTheirNonzerosAreRefused) {
  struct Case {
    const char* what;
    std::function<void(mwIndex* ir, mwIndex* jc)> spoil;
  };
  // Built as the 3-by-2 [0 7; 0 8; 5 0] with room for 3 nonzeros.
  const Case cases[] = {
      {"first column start not 0", [](mwIndex*, mwIndex* jc) { jc[0] = 1; }},
      {"column starts going down", [](mwIndex*, mwIndex* jc) { jc[1] = 3; }},
      {"more nonzeros than room", [](mwIndex*, mwIndex* jc) { jc[2] = 4; }},
      {"row beyond the rows", [](mwIndex* ir, mwIndex*) { ir[0] = 3; }},
      {"rows descending in a column", [](mwIndex* ir, mwIndex*) { std::swap(ir[1], ir[2]); }},
      {"a row twice in a column", [](mwIndex* ir, mwIndex*) { ir[2] = ir[1]; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Before the damage ir is 2 0 1 and jc is 0 1 3, so column 1 holds rows 0 and 1. Swapping its
    // two entries gives 1 0, which descends, and copying the first over the second gives 0 0. A
    // row of 3 is one past the last of the three rows, and a final count of 4 exceeds the room for
    // 3.
    MxArrayPtr a = sparse(3, 2, {{2, 0, 5}, {0, 1, 7}, {1, 1, 8}});
    // The undamaged array must pass, so that the refusal after spoil can only come from the
    // change.
    ASSERT_TRUE(has_numeric_elements(a.get()));
    c.spoil(mxGetIr(a.get()), mxGetJc(a.get()));
    EXPECT_FALSE(has_numeric_elements(a.get()));
    std::vector<double> values;
    EXPECT_FALSE(read_reals(a.get(), values));
  }
}

// Columns are the elements divided by the rows: 2 * 3 * 4 = 24 elements in 2 rows make 12. With no
// rows the answer is 0, whatever the declared width.
TEST(MxNumbers, ColumnsFollowFromTheElementCount) {
  const mwSize dims[] = {2, 3, 4};
  const char* fields[] = {"a"};
  MxArrayPtr cube(mxCreateStructArray(3, dims, 1, fields));
  EXPECT_EQ(column_count(cube.get()), 12u);
  MxArrayPtr no_rows(mxCreateDoubleMatrix(0, 5, mxREAL));
  EXPECT_EQ(column_count(no_rows.get()), 0u);
  MxArrayPtr text(mxCreateString("abc"));
  EXPECT_EQ(column_count(text.get()), 3u);
}

}  // namespace
