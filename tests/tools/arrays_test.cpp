// mexload's arguments from text and results as text.
#include "arrays.h"

#include <gtest/gtest.h>

#include <string>

#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

namespace {

// Runs a text through make_argument and describe in one go, so each expected string covers both
// directions. A failed expectation does not stop the helper: describe also takes null, and the
// case then shows "x = (unset)".
std::string shown(const char* text) {
  std::string error;
  MxArrayPtr array(mexload::make_argument(text, &error));
  EXPECT_EQ(error, "");
  return mexload::describe(array.get(), "x");
}

// One table row: the argument's text and what it must lead to, which is the described array in the
// first test and the error message in the refusal test.
struct Built {
  const char* text;
  const char* shown;
};

// A leading [ makes a matrix, where empty rows are dropped: "[1;;2;]" becomes 2x1. Other texts
// become strings unless a leading @ is followed by a name. One surrounding pair of quotes is
// stripped and keeps the content literal, while a lone quote stands for itself.
TEST(MexloadArguments, BuildsTheArrayTheTextStandsFor) {
  const Built cases[] = {
      {"[1 2; 3 4]", "x = [1 2; 3 4]\n"},
      {"[1,2 , 3]", "x = [1 2 3]\n"},
      {"[1;2]", "x = [1; 2]\n"},
      {"[7]", "x = 7\n"},
      {"[]", "x = []\n"},
      {"[ ; ]", "x = []\n"},
      {"[1;;2;]", "x = [1; 2]\n"},
      {"[nan INF -inf +Inf]", "x = [NaN Inf -Inf Inf]\n"},
      {"[0.1 1e-300 -0 2.5e10 1.5]", "x = [0.1 1e-300 -0 2.5e+10 1.5]\n"},
      {"[0.30000000000000004 123456789012]", "x = [0.30000000000000004 123456789012]\n"},
      {"abc", "x = 'abc'\n"},
      {"it's", "x = 'it''s'\n"},
      {"1 2", "x = '1 2'\n"},
      {"@", "x = '@'\n"},
      {"'[1 2]'", "x = '[1 2]'\n"},
      {"'@a.fis'", "x = '@a.fis'\n"},
      {"'", "x = ''''\n"},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(c.text), c.shown);
  }
}

// An opening bracket commits the text to being a matrix: a malformed one yields null and a
// message, with no fallback to a string.
TEST(MexloadArguments, RefusesMalformedMatrices) {
  const Built cases[] = {
      {"[1 2; 3]", "rows of different lengths"},
      {"[1 x]", "not a number: x"},
      {"[1 2e]", "not a number: 2e"},
      {"[1 2", "matrix without its closing ]: [1 2"},
      {"[", "matrix without its closing ]: ["},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    MxArrayPtr array(mexload::make_argument(c.text, &error));
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(error, c.shown);
  }
}

TEST(MexloadArguments, ReadsAFisFileIntoAStructure) {
  std::string error;
  MxArrayPtr fis(mexload::make_argument("@" TSK_TEST_DATA "/two_output_sugeno.fis", &error));
  // Must be an ASSERT, since the lines below use the array.
  ASSERT_NE(fis, nullptr) << error;
  EXPECT_TRUE(mxIsStruct(fis.get()));
  EXPECT_GE(mxGetFieldNumber(fis.get(), "rule"), 0);
}

TEST(MexloadArguments, RefusesAFisFileReadfisCannotRead) {
  mexhost::Capture capture;
  std::string error;
  MxArrayPtr fis(mexload::make_argument("@no_such_file.fis", &error));
  EXPECT_EQ(fis, nullptr);
  EXPECT_EQ(error, "readfis failed on no_such_file.fis");
  // The failing read also prints something of its own, which the capture holds apart from the
  // error string.
  EXPECT_NE(capture.text(), "");
}

TEST(MexloadDescribe, ShowsStructuresCellsAndClassesOneLinePerValue) {
  const char* fields[] = {"name", "items", "flag"};
  MxArrayPtr s(mxCreateStructMatrix(1, 1, 3, fields));
  // Setting a field or cell hands the value over to its container, so only s needs an owning
  // pointer; items and cell stay raw.
  mxSetFieldByNumber(s.get(), 0, 0, mxCreateString("a'b"));
  const char* item_fields[] = {"v"};
  mxArray* items = mxCreateStructMatrix(1, 2, 1, item_fields);
  mxSetFieldByNumber(items, 0, 0, mxCreateNumericMatrix(1, 2, mxINT32_CLASS, mxREAL));
  // Numeric arrays start zeroed, so writing only the second element gives int32([0 -3]).
  static_cast<int*>(mxGetData(mxGetFieldByNumber(items, 0, 0)))[1] = -3;
  mxArray* cell = mxCreateCellMatrix(2, 1);
  // The index is 0-based here but 1-based in the description: cell 0 is left unset and appears as
  // {1} = (unset), while this value appears as {2}.
  mxSetCell(cell, 1, mxCreateDoubleScalar(0.5));
  mxSetFieldByNumber(items, 1, 0, cell);
  mxSetFieldByNumber(s.get(), 0, 1, items);
  mxSetFieldByNumber(s.get(), 0, 2, mxCreateLogicalMatrix(1, 0));

  EXPECT_EQ(mexload::describe(s.get(), "s"),
            "s = struct 1x1 with fields name, items, flag\n"
            "s.name = 'a''b'\n"
            "s.items = struct 1x2 with fields v\n"
            "s.items(1).v = int32([0 -3])\n"
            "s.items(2).v = cell 2x1\n"
            "s.items(2).v{1} = (unset)\n"
            "s.items(2).v{2} = 0.5\n"
            "s.flag = logical(zeros(1,0))\n");
}

// A structure array without elements gives its header line alone, whereas a 1x1 one also gets a
// line for each field, even an unset one.
TEST(MexloadDescribe, ShowsEmptyAndMissingValues) {
  const char* fields[] = {"a"};
  MxArrayPtr empty(mxCreateStructMatrix(0, 0, 1, fields));
  EXPECT_EQ(mexload::describe(empty.get(), "e"), "e = struct 0x0 with fields a\n");
  MxArrayPtr unset(mxCreateStructMatrix(1, 1, 1, fields));
  EXPECT_EQ(mexload::describe(unset.get(), "u"), "u = struct 1x1 with fields a\nu.a = (unset)\n");
  EXPECT_EQ(mexload::describe(nullptr, "plhs[0]"), "plhs[0] = (unset)\n");
  MxArrayPtr none(mxCreateDoubleMatrix(0, 3, mxREAL));
  EXPECT_EQ(mexload::describe(none.get(), "z"), "z = zeros(0,3)\n");
}

}  // namespace
