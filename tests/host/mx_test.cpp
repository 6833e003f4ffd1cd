/*
 * Checks a host-side set of mx array functions by calling them and comparing the answers, with no
 * MATLAB session in the tests. Arrays are made by the mxCreate calls and held by MxArrayPtr, which
 * destroys them at the end of their scope. An array that goes into a structure, cell or object is
 * instead passed as a raw pointer, because the container then owns it and a second owner would
 * destroy it twice. Many cases sit in tables whose rows are run by one loop, with SCOPED_TRACE
 * naming the row that failed. The tests share only the field name list, and none needs another to
 * run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

namespace {

// The order matters: tests address these fields by number as well as by name, so "mf" has to stay
// field 2, the last valid one.
const char* kFields[] = {"name", "range", "mf"};

// One table row: a way to make an array and the answer expected from each query. Rows are filled
// by position, so a flag inserted in the middle would shift the meaning of those after it without
// a compile error.
struct ClassCase {
  const char* what;
  // A function rather than a finished array, so each array is created inside the loop and has an
  // owner at once.
  std::function<mxArray*()> make;
  mxClassID id;
  bool is_char, is_struct, is_cell, is_double, is_numeric, is_logical, is_complex, is_empty;
  // True only for double arrays that have elements. An int32 or logical array has data too, but
  // mxGetPr answers null for it, and so it does for the 0x0 double.
  bool has_pr;
};

TEST(MxArrays, ClassesAnswerTheirPredicates) {
  const ClassCase cases[] = {
      {"double", [] { return mxCreateDoubleMatrix(2, 3, mxREAL); }, mxDOUBLE_CLASS, false, false,
       false, true, true, false, false, false, true},
      {"complex", [] { return mxCreateDoubleMatrix(1, 2, mxCOMPLEX); }, mxDOUBLE_CLASS, false,
       false, false, true, true, false, true, false, true},
      {"empty double", [] { return mxCreateDoubleMatrix(0, 0, mxREAL); }, mxDOUBLE_CLASS, false,
       false, false, true, true, false, false, true, false},
      {"scalar", [] { return mxCreateDoubleScalar(2.5); }, mxDOUBLE_CLASS, false, false, false,
       true, true, false, false, false, true},
      {"string", [] { return mxCreateString("abc"); }, mxCHAR_CLASS, true, false, false, false,
       false, false, false, false, false},
      {"struct", [] { return mxCreateStructMatrix(1, 1, 3, kFields); }, mxSTRUCT_CLASS, false, true,
       false, false, false, false, false, false, false},
      {"cell", [] { return mxCreateCellMatrix(1, 2); }, mxCELL_CLASS, false, false, true, false,
       false, false, false, false, false},
      {"int32", [] { return mxCreateNumericMatrix(1, 1, mxINT32_CLASS, mxREAL); }, mxINT32_CLASS,
       false, false, false, false, true, false, false, false, false},
      {"uint8", [] { return mxCreateNumericMatrix(2, 2, mxUINT8_CLASS, mxREAL); }, mxUINT8_CLASS,
       false, false, false, false, true, false, false, false, false},
      {"double via numeric", [] { return mxCreateNumericMatrix(1, 3, mxDOUBLE_CLASS, mxREAL); },
       mxDOUBLE_CLASS, false, false, false, true, true, false, false, false, true},
      {"logical", [] { return mxCreateLogicalMatrix(2, 2); }, mxLOGICAL_CLASS, false, false, false,
       false, false, true, false, false, false},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.what);
    MxArrayPtr a(c.make());
    // A null array ends the whole test here, since the queries below would then only report the
    // neutral answers given for null.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mxGetClassID(a.get()), c.id);
    EXPECT_EQ(mxIsChar(a.get()), c.is_char);
    EXPECT_EQ(mxIsStruct(a.get()), c.is_struct);
    EXPECT_EQ(mxIsCell(a.get()), c.is_cell);
    EXPECT_EQ(mxIsDouble(a.get()), c.is_double);
    EXPECT_EQ(mxIsNumeric(a.get()), c.is_numeric);
    EXPECT_EQ(mxIsLogical(a.get()), c.is_logical);
    EXPECT_EQ(mxIsComplex(a.get()), c.is_complex);
    EXPECT_EQ(mxIsEmpty(a.get()), c.is_empty);
    EXPECT_EQ(mxGetPr(a.get()) != nullptr, c.has_pr);
  }
}

TEST(MxArrays, ElementSizeIsThatOfTheClassAnd0ForContainers) {
  // The temporary MxArrayPtr lives until the end of the full expression, so the array still exists
  // while its element size is read.
  EXPECT_EQ(mxGetElementSize(MxArrayPtr(mxCreateDoubleMatrix(1, 2, mxREAL)).get()), sizeof(double));
  EXPECT_EQ(mxGetElementSize(MxArrayPtr(mxCreateNumericMatrix(1, 1, mxINT16_CLASS, mxREAL)).get()),
            2u);
  EXPECT_EQ(mxGetElementSize(MxArrayPtr(mxCreateLogicalMatrix(1, 1)).get()), sizeof(mxLogical));
  EXPECT_EQ(mxGetElementSize(MxArrayPtr(mxCreateString("ab")).get()), sizeof(mxChar));
  // A cell holds pointers to other arrays, not elements of a numeric class, so the expected size
  // is 0 and not that of a pointer.
  EXPECT_EQ(mxGetElementSize(MxArrayPtr(mxCreateCellMatrix(1, 1)).get()), 0u);
  EXPECT_EQ(mxGetElementSize(nullptr), 0u);
}

TEST(MxArrays, DoubleMatrixStartsAtZeroAndIsStoredInColumnOrder) {
  MxArrayPtr a(mxCreateDoubleMatrix(2, 3, mxREAL));
  EXPECT_EQ(mxGetM(a.get()), 2u);
  EXPECT_EQ(mxGetN(a.get()), 3u);
  EXPECT_EQ(mxGetNumberOfElements(a.get()), 6u);
  EXPECT_EQ(mxGetNumberOfDimensions(a.get()), 2u);
  // Element (i,j), counted from 0, lies at pr[i + 2 * j] in this 2x3 matrix, so going down a
  // column moves by one and going to the next column by two.
  double* pr = mxGetPr(a.get());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pr[i], 0.0);
  pr[0] = 7.0;  // element (1,1)
  pr[1] = 8.0;  // element (2,1)
  EXPECT_EQ(mxGetScalar(a.get()), 7.0);
  // For a real double array the typed and the untyped accessor have to give the same address.
  EXPECT_EQ(static_cast<double*>(mxGetData(a.get())), pr);
  EXPECT_EQ(mxGetPi(a.get()), nullptr);
}

TEST(MxArrays, ComplexMatrixKeepsRealAndImaginaryPartsApart) {
  MxArrayPtr a(mxCreateDoubleMatrix(1, 2, mxCOMPLEX));
  // Fatal on purpose: the lines below write through this pointer.
  ASSERT_NE(mxGetPi(a.get()), nullptr);
  // Only the second element of each part is set. If the imaginary part began one element after the
  // real one, pi[0] would be the same storage as pr[1] and read 1 instead of 0.
  mxGetPr(a.get())[1] = 1.0;
  mxGetPi(a.get())[1] = -1.0;
  EXPECT_EQ(mxGetPr(a.get())[0], 0.0);
  EXPECT_EQ(mxGetPi(a.get())[0], 0.0);
  EXPECT_EQ(mxGetPr(a.get())[1], 1.0);
  MxArrayPtr copy(mxDuplicateArray(a.get()));
  EXPECT_EQ(mxGetPi(copy.get())[1], -1.0);
}

TEST(MxArrays, ScalarReadsTheFirstElementOfEveryClass) {
  MxArrayPtr i32(mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
  // Only the first of the two elements is set, and a negative value shows that the sign survives
  // the conversion to double.
  static_cast<std::int32_t*>(mxGetData(i32.get()))[0] = -42;
  EXPECT_EQ(mxGetScalar(i32.get()), -42.0);
  MxArrayPtr u16(mxCreateNumericMatrix(1, 1, mxUINT16_CLASS, mxREAL));
  // The largest 16-bit value: read as a signed number it would come out as -1.
  static_cast<std::uint16_t*>(mxGetData(u16.get()))[0] = 65535;
  EXPECT_EQ(mxGetScalar(u16.get()), 65535.0);
  MxArrayPtr logical(mxCreateLogicalMatrix(1, 1));
  static_cast<mxLogical*>(mxGetData(logical.get()))[0] = true;
  EXPECT_EQ(mxGetScalar(logical.get()), 1.0);
  MxArrayPtr text(mxCreateString("A"));
  // A character converts to its code, and "A" is 65.
  EXPECT_EQ(mxGetScalar(text.get()), 65.0);
  MxArrayPtr single(mxCreateNumericMatrix(1, 1, mxSINGLE_CLASS, mxREAL));
  // 0.5 is exact both as a float and as a double, so an exact comparison is valid here.
  static_cast<float*>(mxGetData(single.get()))[0] = 0.5f;
  EXPECT_EQ(mxGetScalar(single.get()), 0.5);
  EXPECT_EQ(mxGetScalar(MxArrayPtr(mxCreateDoubleScalar(-3.25)).get()), -3.25);
}

TEST(MxArrays, ScalarIsZeroForEmptyStructAndCell) {
  // Three columns but no rows make 0 elements, so there is no first element to read and the answer
  // falls back to 0.
  EXPECT_EQ(mxGetScalar(MxArrayPtr(mxCreateDoubleMatrix(0, 3, mxREAL)).get()), 0.0);
  EXPECT_EQ(mxGetScalar(MxArrayPtr(mxCreateString("")).get()), 0.0);
  EXPECT_EQ(mxGetScalar(MxArrayPtr(mxCreateStructMatrix(1, 1, 3, kFields)).get()), 0.0);
  EXPECT_EQ(mxGetScalar(MxArrayPtr(mxCreateCellMatrix(1, 1)).get()), 0.0);
}

TEST(MxArrays, StringIsACharacterRow) {
  MxArrayPtr s(mxCreateString("sugeno"));
  EXPECT_EQ(mxGetM(s.get()), 1u);
  EXPECT_EQ(mxGetN(s.get()), 6u);
  // The text is compared as six bytes with a narrow literal, which holds only while an mxChar is
  // one byte wide.
  EXPECT_EQ(std::memcmp(mxGetData(s.get()), "sugeno", 6), 0);
  MxArrayPtr empty(mxCreateString(""));
  // Empty text keeps its single row: the shape is 1x0, not 0x0, and it still counts as empty
  // because the product is 0.
  EXPECT_EQ(mxGetM(empty.get()), 1u);
  EXPECT_EQ(mxGetN(empty.get()), 0u);
  EXPECT_TRUE(mxIsEmpty(empty.get()));
}

TEST(MxGetString, CopiesWhenTheTextAndItsNulFit) {
  // The length is the room in the buffer including the closing nul. "prod" needs 5: with 5 the
  // status is 0, with 4 the text is cut to "pro" and the status is 1, and with 0 nothing may be
  // written.
  struct Case {
    const char* what;
    mxArray* array;
    mwSize length;
    int status;
    const char* text;  // buffer contents afterwards; null: untouched
  };
  Case cases[] = {
      {"room to spare", mxCreateString("prod"), 16, 0, "prod"},
      {"exactly with the nul", mxCreateString("prod"), 5, 0, "prod"},
      {"one short: cut to fit", mxCreateString("prod"), 4, 1, "pro"},
      {"empty text", mxCreateString(""), 1, 0, ""},
      {"no room at all", mxCreateString("prod"), 0, 1, nullptr},
      {"not text", mxCreateDoubleScalar(1.0), 16, 1, nullptr},
      {"a struct", mxCreateStructMatrix(1, 1, 3, kFields), 16, 1, nullptr},
      {"null array", nullptr, 16, 1, nullptr},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table makes all its arrays up front as raw pointers, and each gets its owner only here.
    // The checks in this loop are therefore non-fatal: leaving early would strand the arrays of
    // the later rows.
    MxArrayPtr owner(c.array);
    // Sixteen marks and a nul, so an untouched buffer still reads as a string and can be compared
    // with the sixteen marks below.
    char buffer[17];
    std::memset(buffer, '#', sizeof buffer);
    buffer[16] = '\0';
    EXPECT_EQ(mxGetString(c.array, buffer, c.length), c.status);
    EXPECT_STREQ(buffer, c.text ? c.text : "################");
  }
  // Room is claimed but there is no buffer, which has to be reported as a failure rather than
  // written to.
  EXPECT_NE(mxGetString(MxArrayPtr(mxCreateString("x")).get(), nullptr, 8), 0);
}

TEST(MxStructs, FieldsAreNumberedInCreationOrderAndStartEmpty) {
  const mwSize dims[2] = {1, 3};
  MxArrayPtr s(mxCreateStructArray(2, dims, 3, kFields));
  EXPECT_EQ(mxGetM(s.get()), 1u);
  EXPECT_EQ(mxGetN(s.get()), 3u);
  EXPECT_EQ(mxGetNumberOfFields(s.get()), 3);
  for (int f = 0; f < 3; ++f) {
    EXPECT_STREQ(mxGetFieldNameByNumber(s.get(), f), kFields[f]);
    EXPECT_EQ(mxGetFieldNumber(s.get(), kFields[f]), f);
    // Three elements with three fields each give nine slots, and a slot that was never set reads
    // as null, not as an empty array.
    for (mwIndex i = 0; i < 3; ++i) EXPECT_EQ(mxGetFieldByNumber(s.get(), i, f), nullptr);
  }
  EXPECT_EQ(mxGetPr(s.get()), nullptr);
  EXPECT_EQ(mxGetData(s.get()), nullptr);
}

TEST(MxStructs, OutOfRangeAnswers) {
  MxArrayPtr s(mxCreateStructMatrix(1, 2, 3, kFields));
  // Element 1 and field 2 are the last valid indexes of this 1x2 array with three fields, so the
  // queries below step just past a slot that is filled.
  mxSetFieldByNumber(s.get(), 1, 2, mxCreateDoubleScalar(5.0));
  EXPECT_EQ(mxGetFieldNumber(s.get(), "params"), -1);
  EXPECT_EQ(mxGetFieldNumber(s.get(), "Name"), -1);  // names are case-sensitive
  EXPECT_EQ(mxGetFieldNumber(s.get(), nullptr), -1);
  EXPECT_EQ(mxGetFieldByNumber(s.get(), 2, 0), nullptr);   // element past the end
  EXPECT_EQ(mxGetFieldByNumber(s.get(), 1, 3), nullptr);   // field past the end
  // -1 is also what mxGetFieldNumber gives for an unknown name, so its result can be passed
  // straight on without a check in between.
  EXPECT_EQ(mxGetFieldByNumber(s.get(), 1, -1), nullptr);  // absent field
  EXPECT_EQ(mxGetFieldNameByNumber(s.get(), 3), nullptr);
  EXPECT_EQ(mxGetFieldNameByNumber(s.get(), -1), nullptr);
  EXPECT_EQ(mxGetField(s.get(), 1, "nope"), nullptr);
  EXPECT_EQ(mxGetScalar(mxGetFieldByNumber(s.get(), 1, 2)), 5.0);
  EXPECT_EQ(mxGetScalar(mxGetField(s.get(), 1, "mf")), 5.0);

  // Out of range nothing is stored and the value stays the caller's.
  MxArrayPtr kept(mxCreateDoubleScalar(1.0));
  // The value keeps its owner through all of these refused calls. If one of them did store it,
  // both the structure and this pointer would destroy it.
  mxSetFieldByNumber(s.get(), 2, 0, kept.get());
  mxSetFieldByNumber(s.get(), 0, 3, kept.get());
  mxSetField(s.get(), 0, "nope", kept.get());
  mxSetFieldByNumber(s.get(), 0, -1, kept.get());
  for (int f = 0; f < 3; ++f) EXPECT_EQ(mxGetFieldByNumber(s.get(), 0, f), nullptr);

  MxArrayPtr number(mxCreateDoubleScalar(1.0));
  // An array that is not a structure answers as one without fields, and a store into it is ignored
  // in the same way.
  EXPECT_EQ(mxGetNumberOfFields(number.get()), 0);
  EXPECT_EQ(mxGetFieldNumber(number.get(), "name"), -1);
  EXPECT_EQ(mxGetFieldByNumber(number.get(), 0, 0), nullptr);
  mxSetFieldByNumber(number.get(), 0, 0, kept.get());
}

TEST(MxStructs, DestroyingAStructFreesEveryValueStoredInIt) {
  // LeakSanitizer checks that nothing below outlives the outer structure.
  MxArrayPtr fis(mxCreateStructMatrix(1, 1, 3, kFields));
  mxSetField(fis.get(), 0, "name", mxCreateString("Input1"));
  // Only the outermost structure has an owner. Each set call hands its value to the container, so
  // destruction has to go down through a structure, a structure array, a cell and a string.
  mxArray* mf = mxCreateStructMatrix(1, 2, 3, kFields);
  mxSetField(mf, 1, "range", mxCreateDoubleMatrix(1, 2, mxREAL));
  mxArray* cell = mxCreateCellMatrix(1, 2);
  // Cell 1 and several fields are left unset, so the destruction also meets null slots on its way.
  mxSetCell(cell, 0, mxCreateString("x"));
  mxSetField(mf, 0, "mf", cell);
  mxSetField(fis.get(), 0, "mf", mf);
  // The same pointer comes back: storing a value takes it over and does not copy it.
  EXPECT_EQ(mxGetField(fis.get(), 0, "mf"), mf);
}

TEST(MxStructs, CreationRefusesBadFieldNames) {
  const char* twice[] = {"a", "b", "a"};
  const char* empty[] = {"a", ""};
  const char* missing[] = {"a", nullptr};
  // The repeated name is not next to its first use, so comparing neighbouring names would not be
  // enough to find it.
  EXPECT_EQ(mxCreateStructMatrix(1, 1, 3, twice), nullptr);
  EXPECT_EQ(mxCreateStructMatrix(1, 1, 2, empty), nullptr);
  EXPECT_EQ(mxCreateStructMatrix(1, 1, 2, missing), nullptr);
  EXPECT_EQ(mxCreateStructMatrix(1, 1, 1, nullptr), nullptr);
  EXPECT_EQ(mxCreateStructMatrix(1, 1, -1, kFields), nullptr);
  // No fields at all is a valid request, and then the list of names may be null. With a count of
  // 1, as above, a null list is refused.
  MxArrayPtr none(mxCreateStructMatrix(1, 1, 0, nullptr));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(mxGetNumberOfFields(none.get()), 0);
}

TEST(MxArrays, ColumnsCountEveryDimensionAfterTheFirst) {
  const mwSize three[3] = {2, 3, 4};
  MxArrayPtr a(mxCreateStructArray(3, three, 1, kFields));
  EXPECT_EQ(mxGetNumberOfDimensions(a.get()), 3u);
  EXPECT_EQ(mxGetM(a.get()), 2u);
  // The columns of a 2x3x4 array are 3 * 4 = 12, so that rows times columns is still the number of
  // elements, 2 * 12 = 24.
  EXPECT_EQ(mxGetN(a.get()), 12u);
  EXPECT_EQ(mxGetNumberOfElements(a.get()), 24u);
  EXPECT_EQ(mxGetDimensions(a.get())[2], 4u);

  const mwSize trailing[4] = {2, 3, 1, 1};
  MxArrayPtr b(mxCreateStructArray(4, trailing, 1, kFields));
  // Trailing dimensions of 1 are dropped, but never below two dimensions: {2, 3, 1, 1} becomes
  // 2x3.
  EXPECT_EQ(mxGetNumberOfDimensions(b.get()), 2u);

  // A single dimension is filled up to two with a 1, giving a column of five elements.
  const mwSize one[1] = {5};
  MxArrayPtr c(mxCreateStructArray(1, one, 1, kFields));
  EXPECT_EQ(mxGetM(c.get()), 5u);
  EXPECT_EQ(mxGetN(c.get()), 1u);
}

TEST(MxArrays, SizesTooLargeToStoreGiveNoArray) {
  // Half the largest size is itself a valid number, but its product with 3 no longer fits, so the
  // overflow has to be noticed before any storage is asked for.
  const mwSize huge = std::numeric_limits<mwSize>::max() / 2;
  const mwSize dims[2] = {huge, 3};
  EXPECT_EQ(mxCreateDoubleMatrix(huge, 3, mxREAL), nullptr);
  // With an unsigned 64-bit mwSize, huge is 2^63 - 1 and its square wraps round to exactly 1. An
  // unchecked product would look like a request for one element and succeed.
  EXPECT_EQ(mxCreateNumericMatrix(huge, huge, mxINT8_CLASS, mxREAL), nullptr);
  EXPECT_EQ(mxCreateStructArray(2, dims, 3, kFields), nullptr);
  EXPECT_EQ(mxCreateCellMatrix(huge, huge), nullptr);
  // Here the size is fine and the class is the reason for the refusal: structures and text have
  // creation functions of their own.
  EXPECT_EQ(mxCreateNumericMatrix(1, 1, mxSTRUCT_CLASS, mxREAL), nullptr);
  EXPECT_EQ(mxCreateNumericMatrix(1, 1, mxCHAR_CLASS, mxREAL), nullptr);
}

TEST(MxCells, OutOfRangeAnswersAndOwnership) {
  MxArrayPtr cell(mxCreateCellMatrix(2, 1));
  EXPECT_EQ(mxGetCell(cell.get(), 0), nullptr);
  // Left without an owner of its own because the cell takes it over in the next call.
  mxArray* x = mxCreateString("x");
  mxSetCell(cell.get(), 1, x);
  EXPECT_EQ(mxGetCell(cell.get(), 1), x);
  EXPECT_EQ(mxGetCell(cell.get(), 2), nullptr);
  MxArrayPtr kept(mxCreateString("y"));
  // Index 2 is one past the end of a 2x1 cell. Nothing is stored, so the string still belongs to
  // its pointer here, as it does after the store into a number below.
  mxSetCell(cell.get(), 2, kept.get());
  MxArrayPtr number(mxCreateDoubleScalar(1.0));
  EXPECT_EQ(mxGetCell(number.get(), 0), nullptr);
  mxSetCell(number.get(), 0, kept.get());
}

TEST(MxArrays, DuplicateIsDeep) {
  MxArrayPtr fis(mxCreateStructMatrix(1, 1, 3, kFields));
  mxSetField(fis.get(), 0, "range", mxCreateDoubleMatrix(1, 2, mxREAL));
  mxArray* cell = mxCreateCellMatrix(1, 1);
  mxSetCell(cell, 0, mxCreateString("abc"));
  mxSetField(fis.get(), 0, "mf", cell);

  MxArrayPtr copy(mxDuplicateArray(fis.get()));
  mxArray* range = mxGetField(copy.get(), 0, "range");
  // Fatal if both are the same array, as the write that follows would then change the original.
  ASSERT_NE(range, mxGetField(fis.get(), 0, "range"));
  mxGetPr(range)[1] = 9.0;
  EXPECT_EQ(mxGetPr(mxGetField(fis.get(), 0, "range"))[1], 0.0);
  EXPECT_EQ(mxGetField(copy.get(), 0, "name"), nullptr);
  // Exactly the three characters and the nul, so a status of 0 also shows that the copied text has
  // not grown.
  char text[4];
  EXPECT_EQ(mxGetString(mxGetCell(mxGetField(copy.get(), 0, "mf"), 0), text, 4), 0);
  EXPECT_STREQ(text, "abc");
  // The raw cell pointer is still valid here because the original structure owns it and is alive
  // until the end of the test.
  EXPECT_NE(mxGetCell(mxGetField(copy.get(), 0, "mf"), 0), mxGetCell(cell, 0));
}

// Asking about no array must not crash. Counts are 0, pointers null, field numbers -1 and
// predicates false, except that a null array counts as empty.
TEST(MxArrays, NullArraysGetNeutralAnswers) {
  EXPECT_EQ(mxGetM(nullptr), 0u);
  EXPECT_EQ(mxGetN(nullptr), 0u);
  EXPECT_EQ(mxGetNumberOfElements(nullptr), 0u);
  EXPECT_EQ(mxGetNumberOfDimensions(nullptr), 0u);
  EXPECT_EQ(mxGetDimensions(nullptr), nullptr);
  EXPECT_EQ(mxGetClassID(nullptr), mxUNKNOWN_CLASS);
  EXPECT_EQ(mxGetPr(nullptr), nullptr);
  EXPECT_EQ(mxGetPi(nullptr), nullptr);
  EXPECT_EQ(mxGetData(nullptr), nullptr);
  EXPECT_EQ(mxGetScalar(nullptr), 0.0);
  EXPECT_EQ(mxGetNumberOfFields(nullptr), 0);
  EXPECT_EQ(mxGetFieldNumber(nullptr, "name"), -1);
  EXPECT_EQ(mxGetFieldNameByNumber(nullptr, 0), nullptr);
  EXPECT_EQ(mxGetFieldByNumber(nullptr, 0, 0), nullptr);
  EXPECT_EQ(mxGetField(nullptr, 0, "name"), nullptr);
  EXPECT_EQ(mxGetCell(nullptr, 0), nullptr);
  EXPECT_EQ(mxDuplicateArray(nullptr), nullptr);
  EXPECT_FALSE(mxIsChar(nullptr));
  EXPECT_FALSE(mxIsStruct(nullptr));
  EXPECT_FALSE(mxIsCell(nullptr));
  EXPECT_FALSE(mxIsDouble(nullptr));
  EXPECT_FALSE(mxIsNumeric(nullptr));
  EXPECT_FALSE(mxIsLogical(nullptr));
  EXPECT_FALSE(mxIsComplex(nullptr));
  EXPECT_TRUE(mxIsEmpty(nullptr));
  MxArrayPtr value(mxCreateDoubleScalar(1.0));
  // With no container to take it, the value remains the caller's and is destroyed once, by its own
  // pointer.
  mxSetFieldByNumber(nullptr, 0, 0, value.get());
  mxSetField(nullptr, 0, "name", value.get());
  mxSetCell(nullptr, 0, value.get());
  mxDestroyArray(nullptr);
  MxArrayPtr text(mxCreateString(nullptr));
  EXPECT_EQ(mxGetN(text.get()), 0u);
}

TEST(MxArrays, NanAndInfTests) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(mxIsNaN(nan));
  // The sign bit of a NaN must not matter. A NaN compares unequal even to itself, so a plain
  // comparison with a NaN constant could not find it.
  EXPECT_TRUE(mxIsNaN(-nan));
  EXPECT_FALSE(mxIsNaN(inf));
  EXPECT_FALSE(mxIsNaN(0.0));
  EXPECT_TRUE(mxIsInf(inf));
  EXPECT_TRUE(mxIsInf(-inf));
  EXPECT_FALSE(mxIsInf(nan));
  // The largest finite double is the nearest neighbour of infinity and must not be taken for it.
  EXPECT_FALSE(mxIsInf(std::numeric_limits<double>::max()));
}

TEST(MxSparse, ANewSparseArrayStoresNoNonzeroAndHasRoomForNzmax) {
  struct Case {
    const char* what;
    mwSize m, n, nzmax;
    mwSize room;  // nzmax as kept: at least 1, at most m*n when that is not 0
  };
  // A 2x2 array asked for 9 keeps 4, as it has no more elements. The 3x0 array keeps the 7 asked
  // for, because the upper limit is not applied when there are no elements.
  const Case cases[] = {
      {"room as asked", 3, 4, 5, 5},           {"no room asked", 3, 4, 0, 1},
      {"more room than elements", 2, 2, 9, 4}, {"empty", 0, 3, 0, 1},
      {"empty with room asked", 3, 0, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MxArrayPtr a(mxCreateSparse(c.m, c.n, c.nzmax, mxREAL));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(mxIsSparse(a.get()));
    EXPECT_TRUE(mxIsDouble(a.get()));
    EXPECT_TRUE(mxIsNumeric(a.get()));
    EXPECT_EQ(mxGetM(a.get()), c.m);
    EXPECT_EQ(mxGetN(a.get()), c.n);
    EXPECT_EQ(mxGetNumberOfElements(a.get()), c.m * c.n);
    EXPECT_EQ(mxIsEmpty(a.get()), c.m * c.n == 0);
    EXPECT_EQ(mxGetNzmax(a.get()), c.room);
    EXPECT_EQ(mxGetElementSize(a.get()), sizeof(double));
    // There is one column start more than there are columns, the last being the count of stored
    // nonzeros. Even an array without columns has this one entry, hence the <= in the loop.
    for (mwSize j = 0; j <= c.n; ++j) EXPECT_EQ(mxGetJc(a.get())[j], 0u) << j;
    EXPECT_NE(mxGetIr(a.get()), nullptr);
    EXPECT_EQ(mxGetPr(a.get()), mxGetData(a.get()));
    EXPECT_EQ(mxGetScalar(a.get()), 0.0);
  }
  const mwSize huge = std::numeric_limits<mwSize>::max() / 2;
  // Asking for room for a single nonzero does not help: the dimensions alone are too large.
  EXPECT_EQ(mxCreateSparse(huge, huge, 1, mxREAL), nullptr);
}

// [0 7; 0 0; 5 0] stored by hand: column 1 holds row 3, column 2 row 1.
MxArrayPtr sparse_example() {
  MxArrayPtr a(mxCreateSparse(3, 2, 2, mxREAL));
  mwIndex* ir = mxGetIr(a.get());
  mwIndex* jc = mxGetJc(a.get());
  double* pr = mxGetPr(a.get());
  ir[0] = 2;
  pr[0] = 5.0;
  ir[1] = 0;
  pr[1] = 7.0;
  // Column j owns the entries from jc[j] up to but not including jc[j+1]. With jc[0] still 0 from
  // the creation, the first column has entry 0 (row index 2, value 5) and the second has entry 1
  // (row index 0, value 7).
  jc[1] = 1;
  jc[2] = 2;
  return a;
}

TEST(MxSparse, HoldsItsNonzerosAndDuplicatesDeeply) {
  MxArrayPtr a = sparse_example();
  // The first nonzero stored, not the first element (which is 0).
  EXPECT_EQ(mxGetScalar(a.get()), 5.0);
  MxArrayPtr copy(mxDuplicateArray(a.get()));
  ASSERT_TRUE(mxIsSparse(copy.get()));
  EXPECT_EQ(mxGetNzmax(copy.get()), 2u);
  EXPECT_NE(mxGetIr(copy.get()), mxGetIr(a.get()));
  EXPECT_EQ(mxGetIr(copy.get())[0], 2u);
  EXPECT_EQ(mxGetJc(copy.get())[2], 2u);
  // Changing the copy and reading the original shows that the values are not shared, as the
  // address check above does for the row indexes.
  mxGetPr(copy.get())[1] = -1.0;
  EXPECT_EQ(mxGetPr(a.get())[1], 7.0);

  MxArrayPtr logical(mxCreateSparseLogicalMatrix(1, 4, 2));
  ASSERT_NE(logical, nullptr);
  EXPECT_TRUE(mxIsSparse(logical.get()));
  EXPECT_TRUE(mxIsLogical(logical.get()));
  EXPECT_FALSE(mxIsNumeric(logical.get()));
  // Null although there is room for elements: mxGetPr answers only for doubles, and sparse storage
  // makes no difference to that.
  EXPECT_EQ(mxGetPr(logical.get()), nullptr);
  EXPECT_EQ(mxGetElementSize(logical.get()), sizeof(mxLogical));
  EXPECT_EQ(mxGetJc(logical.get())[4], 0u);

  MxArrayPtr full(mxCreateDoubleMatrix(2, 2, mxREAL));
  EXPECT_FALSE(mxIsSparse(full.get()));
  EXPECT_EQ(mxGetIr(full.get()), nullptr);
  EXPECT_EQ(mxGetJc(full.get()), nullptr);
  EXPECT_FALSE(mxIsSparse(nullptr));
}

// Every part of an array (elements, imaginary parts, rows, column starts) is
// storage of its own: filling each with its own byte leaves the others as
// they were, in the array and in its duplicate, for element sizes that leave
// the parts at odd offsets.
TEST(MxArrays, PartsOfAnArrayDoNotOverlap) {
  struct PartsCase {
    const char* what;
    std::function<mxArray*()> make;
  };
  const PartsCase cases[] = {
      {"complex sparse 3x2, room for 3", [] { return mxCreateSparse(3, 2, 3, mxCOMPLEX); }},
      {"sparse logical 1x5, room for 3", [] { return mxCreateSparseLogicalMatrix(1, 5, 3); }},
      {"complex int8 1x3", [] { return mxCreateNumericMatrix(1, 3, mxINT8_CLASS, mxCOMPLEX); }},
      {"complex single 3x1", [] { return mxCreateNumericMatrix(3, 1, mxSINGLE_CLASS, mxCOMPLEX); }},
  };
  for (const PartsCase& c : cases) {
    SCOPED_TRACE(c.what);
    MxArrayPtr a(c.make());
    ASSERT_NE(a, nullptr);
    // The bytes of one part. This is also used for the full arrays, where it relies on mxGetNzmax
    // giving the element count: 3 elements of int8 make parts of 3 bytes.
    const size_t stored = mxGetNzmax(a.get()) * mxGetElementSize(a.get());
    struct Part {
      void* data;
      size_t bytes;
    };
    // Lists the address and size of each part. The size is taken from the original and used for
    // the duplicate too, which must have the same class and room.
    auto parts = [&](const mxArray* array) {
      std::vector<Part> found = {{mxGetData(array), stored}};
      // The imaginary part is taken to start right behind the real one, at byte 3 in the int8 case
      // and at byte 12 for three singles.
      if (mxIsComplex(array))
        found.push_back({static_cast<char*>(mxGetData(array)) + stored, stored});
      if (mxIsSparse(array)) {
        found.push_back({mxGetIr(array), mxGetNzmax(array) * sizeof(mwIndex)});
        found.push_back({mxGetJc(array), (mxGetN(array) + 1) * sizeof(mwIndex)});
      }
      return found;
    };
    const std::vector<Part> mine = parts(a.get());
    // Part p is filled with 0x11 times p + 1, so a complex sparse array gets 0x11, 0x22, 0x33 and
    // 0x44, and a wrong byte found later tells which part wrote it.
    for (size_t p = 0; p < mine.size(); ++p)
      std::memset(mine[p].data, 0x11 * (p + 1), mine[p].bytes);
    // The column starts now hold fill bytes, not counts. A duplicate sized from the last column
    // start would read far past the rows, so it has to go by the room and the dimensions.
    MxArrayPtr copy(mxDuplicateArray(a.get()));
    const std::vector<Part> theirs = parts(copy.get());
    // 0x77 is used for none of the original's parts, so storage shared between the two arrays
    // would show in the check below.
    for (size_t p = 0; p < theirs.size(); ++p) std::memset(theirs[p].data, 0x77, theirs[p].bytes);
    for (size_t p = 0; p < mine.size(); ++p) {
      const auto* bytes = static_cast<const unsigned char*>(mine[p].data);
      for (size_t b = 0; b < mine[p].bytes; ++b)
        ASSERT_EQ(bytes[b], 0x11 * (p + 1)) << "part " << p << ", byte " << b;
    }
  }
}

// Shapes on both sides of the longest row whose dimensions are not stored
// with the array (64 elements), and of the other shapes, in the array and its
// duplicate, with the elements written to the last one.
TEST(MxArrays, DimensionsOfRowsAndOtherShapes) {
  struct ShapeCase {
    mwSize m, n;
  };
  const ShapeCase cases[] = {{1, 0}, {1, 1}, {1, 63}, {1, 64}, {1, 65}, {0, 0},
                             {0, 1}, {2, 1}, {64, 1}, {2, 64}, {1, 300}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << "x" << c.n);
    // Elements of 8 bytes and of 1 byte, so the data ends at different offsets for the same shape.
    for (const mxClassID id : {mxDOUBLE_CLASS, mxINT8_CLASS}) {
      MxArrayPtr a(mxCreateNumericMatrix(c.m, c.n, id, mxCOMPLEX));
      ASSERT_NE(a, nullptr);
      const size_t bytes = c.m * c.n * mxGetElementSize(a.get());
      // Twice the bytes covers the real and the imaginary part in one go: 130 bytes for 1x65 of
      // int8. It is done before the dimensions are read, so elements running into stored
      // dimensions would be seen. Empty shapes are skipped because they may have no data pointer.
      if (bytes > 0) std::memset(mxGetData(a.get()), 0x5a, 2 * bytes);
      MxArrayPtr copy(mxDuplicateArray(a.get()));
      for (const mxArray* x : {a.get(), copy.get()}) {
        ASSERT_EQ(mxGetNumberOfDimensions(x), 2u);
        EXPECT_EQ(mxGetDimensions(x)[0], c.m);
        EXPECT_EQ(mxGetDimensions(x)[1], c.n);
        EXPECT_EQ(mxGetM(x), c.m);
        EXPECT_EQ(mxGetN(x), c.n);
        EXPECT_EQ(mxGetNumberOfElements(x), c.m * c.n);
      }
      if (bytes > 0) {
        EXPECT_EQ(std::memcmp(mxGetData(a.get()), mxGetData(copy.get()), 2 * bytes), 0);
      }
    }
  }
  MxArrayPtr text(
      mxCreateString("a name of more than sixty-four characters, whose dimensions are stored"));
  EXPECT_EQ(mxGetN(text.get()), 70u);
  EXPECT_EQ(mxGetM(text.get()), 1u);
}

// A duplicate's field names and class name stay when the original is gone.
TEST(MxArrays, ADuplicateKeepsItsNamesAfterTheOriginal) {
  MxArrayPtr s(mxCreateStructMatrix(2, 1, 3, kFields));
  MxArrayPtr object(mexhost::create_object("sugfis", mxCreateDoubleScalar(1.0)));
  MxArrayPtr s_copy(mxDuplicateArray(s.get()));
  MxArrayPtr object_copy(mxDuplicateArray(object.get()));
  // Both originals go before anything is checked, so names merely borrowed from them would no
  // longer be valid.
  s.reset();
  object.reset();
  ASSERT_EQ(mxGetNumberOfFields(s_copy.get()), 3);
  for (int f = 0; f < 3; ++f) EXPECT_STREQ(mxGetFieldNameByNumber(s_copy.get(), f), kFields[f]);
  EXPECT_EQ(mxGetFieldNumber(s_copy.get(), "mf"), 2);
  EXPECT_STREQ(mxGetClassName(object_copy.get()), "sugfis");
  EXPECT_EQ(mxGetScalar(mexhost::object_contents(object_copy.get())), 1.0);
}

// Many small arrays of every size, made and destroyed in a shuffled order,
// more than a few thousand at once: each keeps its own contents to the end,
// and storage given back is given out again whole.
TEST(MxArrays, ManyArraysMadeAndDestroyedInAnyOrderKeepTheirContents) {
  std::vector<MxArrayPtr> arrays;
  std::vector<unsigned char> marks;
  // A fixed start value gives the same sequence on every run, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition.
  std::uint32_t random = 12345;
  auto next = [&random] {
    random = random * 1103515245u + 12345u;
    // The low bits of such a generator repeat after very few steps, and the remainders taken below
    // depend on them, so the lowest eight are dropped.
    return random >> 8;
  };
  // True when every byte of array k still has the mark written at its creation. Arrays and marks
  // are parallel lists and must be changed together.
  auto check = [&](size_t k) {
    const auto* bytes = static_cast<const unsigned char*>(mxGetData(arrays[k].get()));
    const size_t n = mxGetNumberOfElements(arrays[k].get());
    for (size_t b = 0; b < n; ++b)
      if (bytes[b] != marks[k]) return false;
    return true;
  };
  // Each round adds 20000 arrays and keeps about a third of all, so the number kept settles near
  // 10000 and the peak near 30000.
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 20000; ++k) {
      MxArrayPtr a(mxCreateNumericMatrix(1, 1 + next() % 80, mxUINT8_CLASS, mxREAL));
      // New storage may come from an array destroyed in an earlier round, which was full of
      // nonzero marks, so this checks that it is cleared again.
      const auto* zeros = static_cast<const unsigned char*>(mxGetData(a.get()));
      for (size_t b = 0; b < mxGetNumberOfElements(a.get()); ++b) ASSERT_EQ(zeros[b], 0u);
      // Marks run from 1 to 255. Zero is left out because it could not be told apart from storage
      // that was cleared by mistake.
      marks.push_back(static_cast<unsigned char>(1 + next() % 255));
      std::memset(mxGetData(a.get()), marks.back(), mxGetNumberOfElements(a.get()));
      arrays.push_back(std::move(a));
    }
    // Destroy about two thirds, chosen at random.
    for (size_t k = 0; k < arrays.size();) {
      // The index moves on only when an array is kept. After a removal, the former last array
      // stands at k and has yet to get its own turn.
      if (next() % 3 == 0) {
        ++k;
        continue;
      }
      ASSERT_TRUE(check(k)) << "round " << round << ", array " << k;
      // Moving the victim to the end makes the removal cheap and also shuffles the order in which
      // later arrays are destroyed.
      std::swap(arrays[k], arrays.back());
      std::swap(marks[k], marks.back());
      arrays.pop_back();
      marks.pop_back();
    }
  }
  for (size_t k = 0; k < arrays.size(); ++k) ASSERT_TRUE(check(k)) << "array " << k;
}

TEST(MxClasses, NamesOfTheBuiltInClassesAndOfObjects) {
  const char* fields[] = {"a"};
  struct Case {
    std::function<mxArray*()> make;
    const char* name;
  };
  const Case cases[] = {
      {[] { return mxCreateDoubleScalar(1); }, "double"},
      {[] { return mxCreateSparse(1, 1, 1, mxREAL); }, "double"},
      {[] { return mxCreateNumericMatrix(1, 1, mxSINGLE_CLASS, mxREAL); }, "single"},
      {[] { return mxCreateNumericMatrix(1, 1, mxINT8_CLASS, mxREAL); }, "int8"},
      {[] { return mxCreateNumericMatrix(1, 1, mxUINT64_CLASS, mxREAL); }, "uint64"},
      {[] { return mxCreateLogicalMatrix(1, 1); }, "logical"},
      {[] { return mxCreateString("x"); }, "char"},
      {[&] { return mxCreateStructMatrix(1, 1, 1, fields); }, "struct"},
      {[] { return mxCreateCellMatrix(1, 1); }, "cell"},
      {[] { return mexhost::create_object("sugfis", nullptr); }, "sugfis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MxArrayPtr a(c.make());
    // The name follows the class and not the storage, so the sparse row expects "double" like the
    // full one, while an object answers with the name it was created with.
    EXPECT_STREQ(mxGetClassName(a.get()), c.name);
    EXPECT_TRUE(mxIsClass(a.get(), c.name));
    EXPECT_FALSE(mxIsClass(a.get(), "mamfis"));
  }
  // No array is of no class, not even of the one a caller might take as the default.
  EXPECT_FALSE(mxIsClass(nullptr, "double"));
}

// The count the tests read is kept by every thread that asks at once: none
// of the questions is lost.
TEST(MxClasses, EveryClassNameAskedFromManyThreadsIsCounted) {
  constexpr int kThreads = 4;
  constexpr unsigned long kQuestions = 200000;
  MxArrayPtr a(mxCreateDoubleScalar(1));
  // The count runs on for the whole process and other tests ask for class names too, so only the
  // difference is compared: 4 * 200000 = 800000.
  const unsigned long before = mexhost::class_name_queries();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&a] {
      for (unsigned long k = 0; k < kQuestions; ++k) mxGetClassName(a.get());
    });
  // All threads must have finished before the count is read, and before the array they hold by
  // reference is destroyed.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mexhost::class_name_queries() - before, kThreads * kQuestions);
}

TEST(MxObjects, AnObjectIsKnownByItsClassNameAndOwnsWhatItHolds) {
  const char* fields[] = {"type"};
  mxArray* contents = mxCreateStructMatrix(1, 1, 1, fields);
  mxSetField(contents, 0, "type", mxCreateString("sugeno"));
  // From here the object owns the structure, and the raw pointer stays usable only while the
  // object lives.
  MxArrayPtr object(mexhost::create_object("sugfis", contents));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(mxGetClassID(object.get()), mxOBJECT_CLASS);
  // Holding a structure does not make the object one: field queries on it find nothing, and the
  // fields are reached through object_contents.
  EXPECT_FALSE(mxIsStruct(object.get()));
  EXPECT_FALSE(mxIsNumeric(object.get()));
  EXPECT_FALSE(mxIsEmpty(object.get()));
  EXPECT_EQ(mxGetNumberOfElements(object.get()), 1u);
  EXPECT_EQ(mxGetNumberOfFields(object.get()), 0);
  EXPECT_EQ(mxGetField(object.get(), 0, "type"), nullptr);
  EXPECT_EQ(mexhost::object_contents(object.get()), contents);
  // Asked of anything but an object, here the structure itself, the answer is null.
  EXPECT_EQ(mexhost::object_contents(contents), nullptr);

  MxArrayPtr copy(mxDuplicateArray(object.get()));
  EXPECT_STREQ(mxGetClassName(copy.get()), "sugfis");
  const mxArray* copied = mexhost::object_contents(copy.get());
  ASSERT_NE(copied, nullptr);
  // The duplicate has contents of its own, so destroying both objects frees each structure once.
  EXPECT_NE(copied, contents);
  EXPECT_EQ(mxGetNumberOfFields(copied), 1);

  // An object needs a class name that is neither empty nor null, whereas null contents alone are
  // accepted in the class name test above.
  EXPECT_EQ(mexhost::create_object("", nullptr), nullptr);
  EXPECT_EQ(mexhost::create_object(nullptr, nullptr), nullptr);
}

}  // namespace
