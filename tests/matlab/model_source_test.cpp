#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fis_builder.h"
#include "matlab/aux_matlab.h"

using namespace fistest;

namespace {

// Rule indices count from 1, so {{1}, {1}} pairs the only input function with the only output
// function.
Fis one_input_one_output() {
  Fis fis;
  fis.input = {{{0.0, 1.0}, {{"trimf", {0.0, 0.5, 1.0}}}}};
  fis.output = {{{-1.0, 1.0}, {{"linear", {2.0, 3.0}}}}};
  fis.rule = {{{1}, {1}}};
  return fis;
}

// The model of tests/data/two_outputs_three_rules.txt; the .fis file holds
// the same model with its Gaussian widths as standard deviations.
System two_outputs_three_rules(double width_scale = 1.0) {
  // Output 0 has two rules and output 1 has one. In the calls below the first index is the rule,
  // the second the output and the third the input, so (1, 0, 0) is the second rule of output 0 and
  // (0, 1, 0) the only rule of output 1.
  int rules[] = {2, 1};
  System model(2, 2, rules);
  set_ranges(model, {0.0, -1.0}, {1.0, 1.0}, {-10.0, 0.0}, {10.0, 5.0});
  set_mf(model, 0, 0, 0, TRIMF, {0.0, 0.25, 0.5});
  set_mf(model, 0, 0, 1, NOMF, {});
  set_tsk(model, 0, 0, {1.5, 2.0, -0.5});
  // Only the Gaussian widths take the scale; centres and the parameters of the other shapes stay
  // as they are.
  set_mf(model, 1, 0, 0, GAUSSMF, {0.5, 0.3 * width_scale});
  set_mf(model, 1, 0, 1, TRAPMF, {0.25, 0.5, 0.75, 1.0});
  set_tsk(model, 1, 0, {0.0, 0.125, 3.0});
  set_mf(model, 0, 1, 0, GAUSS2MF, {0.1, 0.2 * width_scale, 0.6, 0.4 * width_scale});
  set_mf(model, 0, 1, 1, BELLMF, {0.25, 2.5, 0.5});
  set_tsk(model, 0, 1, {-1.0, 0.5, 0.25});
  return model;
}

// Stands in for readfis: records the name and returns a one-rule structure.
std::vector<std::string> readfis_names;
void fake_readfis(int, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The argument is looked at only when there is exactly one. Any other count leaves a marker in
  // the list, which then fails the comparison of names.
  readfis_names.push_back(nrhs == 1 ? text_value_of(prhs[0]) : "<wrong argument count>");
  // release() gives the structure up to the caller through plhs; without it the array would be
  // destroyed on return.
  plhs[0] = to_struct(one_input_one_output()).release();
}

// mexErrMsgTxt does not return, so plhs stays unset and the call ends as an error.
void failing_readfis(int, mxArray*[], int, const mxArray*[]) { mexErrMsgTxt("File not found."); }

// Succeeds as a call but returns a number, so the refusal has to come from the check of the
// result.
void number_readfis(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleScalar(1.0);
}

// Registers a stand-in for readfis for the lifetime of the object.
class ReadfisStandIn {
 public:
  // The list is shared by the whole program, so it is emptied first; names recorded by an earlier
  // test would otherwise be counted in this one.
  explicit ReadfisStandIn(mexhost::MexFunction fn) {
    readfis_names.clear();
    mexhost::register_function("readfis", fn);
  }
  ~ReadfisStandIn() { mexhost::register_function("readfis", nullptr); }
};

namespace fs = std::filesystem;

// A folder of its own, removed with everything in it at the end of the test.
class TempDir {
 public:
  // Must run inside a test body, since current_test_info() is null elsewhere. The random number
  // keeps simultaneous runs of the same test in separate folders.
  TempDir() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("tsk_" + std::string(test->name()) + "_" + std::to_string(std::random_device()()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The overload taking an error code reports a failure there instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

void copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

const std::string kTxtFixture = std::string(TSK_TEST_DATA) + "/two_outputs_three_rules.txt";

// A sentinel whose shape and values differ from the models read here. Each call builds an equal
// one, so a second call serves as the expected value after a refusal.
System untouched() {
  int rules[] = {1};
  System model(1, 1, rules);
  set_mf(model, 0, 0, 0, CONSTMF, {7.0});
  set_tsk(model, 0, 0, {1.0, 2.0});
  return model;
}

int read_name(const std::string& name, System& model) {
  MxArrayPtr text(mxCreateString(name.c_str()));
  return readModel(text.get(), model);
}

TEST(ModelSource, SendsNamesEndingInFisInAnyCaseToReadfisUnchanged) {
  ReadfisStandIn stand_in(fake_readfis);
  // The last two names have no dot: the three final letters alone decide.
  const char* names[] = {"model.fis", "dir/MODEL.FIS", "model.Fis", "modelfis", "fis"};
  for (const char* name : names) {
    System model;
    mexhost::Capture capture;
    EXPECT_EQ(read_name(name, model), 1) << name;
    EXPECT_EQ(capture.text(), "") << name;
    EXPECT_EQ(model.read_Rule(0, 0)->read_function(0)->type(), TRIMF) << name;
  }
  EXPECT_EQ(readfis_names, (std::vector<std::string>{"model.fis", "dir/MODEL.FIS", "model.Fis",
                                                     "modelfis", "fis"}));
}

TEST(ModelSource, RefusesOtherNamesWithoutALineOfItsOwn) {
  ReadfisStandIn stand_in(fake_readfis);
  // Covers a suffix that goes on, one cut short, names of fewer than three letters, another
  // extension, and a txt name with no file behind it.
  const char* names[] = {"model.fis2", "model.fi", "ab", "f", "model.mat", "missing.txt"};
  for (const char* name : names) {
    System model = untouched();
    mexhost::Capture capture;
    EXPECT_EQ(read_name(name, model), 0) << name;
    EXPECT_EQ(capture.text(), "") << name;
    System expected = untouched();
    expect_same_model(model, expected);
  }
  EXPECT_TRUE(readfis_names.empty());
}

TEST(ModelSource, ReadsTxtFilesInAnyLetterCase) {
  TempDir temp;
  std::string dir = temp.path();
  copy_file(kTxtFixture, dir + "/MODEL.TXT");
  copy_file(kTxtFixture, dir + "/txt");
  System expected = two_outputs_three_rules();
  for (const std::string& name : {kTxtFixture, dir + "/MODEL.TXT", dir + "/txt"}) {
    // Starting from a model of another shape shows that a successful read replaces the dimensions
    // as well as the values.
    System model = untouched();
    EXPECT_EQ(read_name(name, model), 1) << name;
    expect_same_model(model, expected);
  }
  // The bare name txt is the file of that name in the current folder.
  fs::path previous = fs::current_path();
  fs::current_path(dir);
  System model;
  // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the current
  // folder, which the whole process shares.
  EXPECT_EQ(read_name("txt", model), 1);
  fs::current_path(previous);
  expect_same_model(model, expected);
}

TEST(ModelSource, AcceptsANameOf255CharactersAndRefusesOneOf256) {
  TempDir temp;
  std::string base = temp.path() + "/";
  // The 4 is the length of ".txt". With a base of 40 characters this adds 211 letters, and 40 +
  // 211 + 4 = 255. The base must not exceed 251 characters, or the unsigned subtraction wraps
  // round.
  std::string name255 = base + std::string(255 - base.size() - 4, 'a') + ".txt";
  std::string name256 = base + std::string(256 - base.size() - 4, 'a') + ".txt";
  ASSERT_EQ(name255.size(), 255u);
  ASSERT_EQ(name256.size(), 256u);
  copy_file(kTxtFixture, name255);
  // The longer name gets a real file too, so its refusal can only come from the length.
  copy_file(kTxtFixture, name256);
  System model;
  EXPECT_EQ(read_name(name255, model), 1);
  System refused = untouched();
  EXPECT_EQ(read_name(name256, refused), 0);
}

TEST(ModelSource, RefusesANameWithANulInside) {
  // Read up to the NUL, the name would be that of a readable model.
  const std::string readable = kTxtFixture;
  // mxCreateString stops at a NUL, so a # holds the place until the next line overwrites it. The
  // full name still ends in .txt and passes the check of its ending.
  MxArrayPtr text(mxCreateString((readable + "#.txt").c_str()));
  static_cast<char*>(mxGetData(text.get()))[readable.size()] = '\0';
  System refused = untouched();
  EXPECT_EQ(readModel(text.get(), refused), 0);
  System model;
  EXPECT_EQ(read_name(readable, model), 1);
}

TEST(ModelSource, PassesStructuresOf10To13FieldsToTheReader) {
  // No extra fields gives 10 and three give 13, the two ends of the accepted range.
  for (int extra : {0, 3}) {
    Fis fis = one_input_one_output();
    fis.extra_fields = extra;
    MxArrayPtr s = to_struct(fis);
    System model;
    EXPECT_EQ(readModel(s.get(), model), 1) << extra;
  }
  // A structure that fails the reader's checks gets the reader's lines.
  Fis mamdani = one_input_one_output();
  mamdani.type = "mamdani";
  MxArrayPtr s = to_struct(mamdani);
  System model;
  mexhost::Capture capture;
  EXPECT_EQ(readModel(s.get(), model), 0);
  EXPECT_EQ(capture.text(), "Model 'type' should be 'sugeno'.\n\n");
}

TEST(ModelSource, RefusesOtherValuesBeforeAnyReaderSeesThem) {
  Fis nine = one_input_one_output();
  Fis fourteen = one_input_one_output();
  fourteen.extra_fields = 4;
  // These lie just outside the range: 10 - 1 = 9 fields and 10 + 4 = 14. A number, a cell and an
  // empty text follow.
  MxArrayPtr values[] = {to_struct(nine, {"aggMethod"}), to_struct(fourteen),
                         MxArrayPtr(mxCreateDoubleScalar(1)), MxArrayPtr(mxCreateCellMatrix(1, 1)),
                         MxArrayPtr(mxCreateString(""))};
  for (const MxArrayPtr& value : values) {
    System model = untouched();
    mexhost::Capture capture;
    EXPECT_EQ(readModel(value.get(), model), 0);
    // Nothing is printed, unlike for a structure with an accepted number of fields, where the
    // reader explains its refusal.
    EXPECT_EQ(capture.text(), "");
    System expected = untouched();
    expect_same_model(model, expected);
  }
}

TEST(ModelSource, Gives0WhenReadfisFailsOrReturnsNoFisStructure) {
  {
    ReadfisStandIn stand_in(failing_readfis);
    System model = untouched();
    mexhost::Capture capture;
    EXPECT_EQ(read_name("missing.fis", model), 0);
    EXPECT_EQ(capture.text(), "Error using readfis\nFile not found.\n");
    System expected = untouched();
    expect_same_model(model, expected);
  }
  {
    ReadfisStandIn stand_in(number_readfis);
    System model = untouched();
    mexhost::Capture capture;
    EXPECT_EQ(read_name("number.fis", model), 0);
    EXPECT_EQ(capture.text(),
              "Fuzzy Model must be a FIS structure.\nSee also Fuzzy Logic Toolbox Manual.\n\n");
  }
}

// readfis would read a device such as /dev/zero until memory ran out; a
// regular file and a name that names nothing here still reach it.
TEST(ModelSource, NeverGivesReadfisADevice) {
  TempDir temp;
  const std::string zero = temp.path() + "/zero.fis", plain = temp.path() + "/plain.fis";
  std::error_code error;
  // The link's name ends in .fis, so only what it points to can cause the refusal.
  fs::create_symlink("/dev/zero", zero, error);
  if (error) GTEST_SKIP() << "no symbolic link to /dev/zero here";
  copy_file(std::string(TSK_TEST_DATA) + "/two_outputs_three_rules.fis", plain);
  ReadfisStandIn stand_in(fake_readfis);
  const struct {
    std::string name;
    int read;
  } cases[] = {{zero, 0}, {plain, 1}, {"elsewhere.fis", 1}};
  for (const auto& c : cases) {
    System model;
    mexhost::Capture capture;
    EXPECT_EQ(read_name(c.name, model), c.read) << c.name;
    EXPECT_EQ(capture.text(), "") << c.name;
    MxArrayPtr text(mxCreateString(c.name.c_str()));
    // read_fis_file is the step below readModel and is checked alone as well; it gives an array
    // the caller must free, or null.
    MxArrayPtr fis(read_fis_file(text.get()));
    EXPECT_EQ(fis != nullptr, c.read == 1) << c.name;
  }
  // Each accepted name appears twice, once through readModel and once through the direct call. The
  // link to the device does not appear at all.
  EXPECT_EQ(readfis_names,
            (std::vector<std::string>{plain, plain, "elsewhere.fis", "elsewhere.fis"}));
}

TEST(ModelSource, ReadsAFisFileThroughReadfis) {
  System model;
  ASSERT_EQ(read_name(std::string(TSK_TEST_DATA) + "/two_outputs_three_rules.fis", model), 1);
  System expected = two_outputs_three_rules(kSqrt2);
  expect_same_model(model, expected);
}

}  // namespace
