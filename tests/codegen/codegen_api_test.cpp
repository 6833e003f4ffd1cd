// tskfuzzy::generate_code and write_code: names, refusals, the files written.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "algorithms/codegen.h"
#include "api/codegen.h"

namespace {

using tskfuzzy::CodegenOptions;
using tskfuzzy::ErrorKind;

// One input, one output, one rule: a triangle and y = 1 + 2x.
tskfuzzy::Model small_model(int inputs = 1, int outputs = 1) {
  // One rule for every output; the constructor gets the counts as an array with an entry per
  // output.
  std::vector<int> rules(outputs, 1);
  System system(inputs, outputs, rules.data());
  for (int o = 0; o < outputs; ++o) {
    Rule rule(inputs);
    for (int k = 0; k < inputs; ++k) rule.change_function(TRIMF, k);
    // Index 0 is the constant term and index 1 the first input's coefficient. With two inputs,
    // nothing is written here for the second one.
    rule.write_TSK(1.0, 0);
    rule.write_TSK(2.0, 1);
    system.write_Rule(rule, 0, o);
  }
  return tskfuzzy::Model(system);
}

// Runs the call and gives back the kind of the library error it throws; an exception of another
// type passes through to the test framework.
ErrorKind kind_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const tskfuzzy::Error& error) {
    return error.kind();
  }
  // ADD_FAILURE lets the function go on to return a value, which FAIL could not do outside a void
  // function. The kind returned is only a filler: the test has already failed.
  ADD_FAILURE() << "no error";
  return ErrorKind::Version;
}

// Binary mode keeps line ends as they are on disk, so the text can be compared byte for byte. A
// file that cannot be opened reads as an empty string.
std::string read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CodegenApi, NamesMustBeCIdentifiers) {
  for (const char* good : {"plant", "_plant", "Plant2", "a_b_c"})
    EXPECT_TRUE(tskfuzzy::is_code_name(good));
  // An empty name, a leading digit, characters outside the identifier set, keywords, and the names
  // C reserves: two leading underscores, or one before a capital. "_plant" above passes because a
  // small letter follows its underscore.
  for (const char* bad : {"", "2plant", "my-plant", "int", "double", "__x", "_X", "pl ant", "é"})
    EXPECT_FALSE(tskfuzzy::is_code_name(bad)) << bad;
  CodegenOptions options;
  options.name = "my-plant";
  EXPECT_EQ(kind_of([&] { tskfuzzy::generate_code(small_model(), options); }), ErrorKind::Usage);
}

TEST(CodegenApi, ModelsThatCannotBeEvaluatedAreRefused) {
  CodegenOptions options;
  options.name = "plant";
  // Two outputs from one input: refused even though the options do not ask for the jacobian.
  EXPECT_EQ(kind_of([&] { tskfuzzy::generate_code(small_model(1, 2), options); }),
            ErrorKind::Evaluation);
  EXPECT_EQ(kind_of([&] { tskfuzzy::generate_code(tskfuzzy::Model(), options); }),
            ErrorKind::Evaluation);
}

TEST(CodegenApi, WritesTheSourceAndTheHeaderBesideIt) {
  std::string const folder = ::testing::TempDir();
  std::string const source = folder + "codegen_plant.c";
  // With no name in the options, the prefix of the functions comes from the file name without its
  // extension.
  tskfuzzy::GeneratedCode code = tskfuzzy::write_code(small_model(), source, {});
  EXPECT_EQ(code.name, "codegen_plant");
  EXPECT_EQ(read(source), code.source);
  EXPECT_EQ(read(folder + "codegen_plant.h"), code.header);
  EXPECT_NE(code.source.find("#include \"codegen_plant.h\""), std::string::npos);
  EXPECT_NE(code.header.find("int codegen_plant_evaluate(const double x[1], double y[1]);"),
            std::string::npos);
  EXPECT_EQ(code.header.find("jacobian"), std::string::npos);
  std::remove(source.c_str());
  std::remove((folder + "codegen_plant.h").c_str());

  // A name given wins over the file's; the options reach the code.
  CodegenOptions options;
  options.name = "controller";
  options.jacobian = true;
  options.single_precision = true;
  // The stem "my-model" is no C identifier, so this call depends on the name given; the files
  // still take their names from the path.
  code = tskfuzzy::write_code(small_model(2, 1), folder + "my-model.c", options);
  EXPECT_NE(code.header.find("int controller_evaluate(const float x[2], float y[1]);"),
            std::string::npos);
  // Two inputs and one output: the first input is the state x[1], and the remaining 2 - 1 = 1 is
  // the external u[1], so A is 1 by 1 and B 1 by 1.
  EXPECT_NE(code.header.find("int controller_jacobian(const float x[1], const float u[1], float "
                             "A[1], float B[1], float* y0);"),
            std::string::npos);
  EXPECT_EQ(read(folder + "my-model.h"), code.header);
  std::remove((folder + "my-model.c").c_str());
  std::remove((folder + "my-model.h").c_str());
}

TEST(CodegenApi, BadPathsAreRefused) {
  std::string const folder = ::testing::TempDir();
  EXPECT_EQ(kind_of([&] { tskfuzzy::write_code(small_model(), folder + "plant.cpp", {}); }),
            ErrorKind::Usage);
  // The extension is right here, but without a name in the options the stem has to serve as one,
  // and a hyphen rules it out.
  EXPECT_EQ(kind_of([&] { tskfuzzy::write_code(small_model(), folder + "my-plant.c", {}); }),
            ErrorKind::Usage);
  EXPECT_EQ(kind_of([&] { tskfuzzy::write_code(small_model(), folder + "no/such/plant.c", {}); }),
            ErrorKind::File);
}

}  // namespace
