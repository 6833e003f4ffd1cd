// Helpers shared by the tests of the TXT model files and the rule listing.
#ifndef TSK_TESTS_ALGORITHMS_TXT_TEST_SUPPORT_H
#define TSK_TESTS_ALGORITHMS_TXT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "algorithms/utilities.h"
#include "model_fixtures.h"

namespace txt_test {

struct Antecedent {
  TYPE_MF type;
  std::vector<double> params;
};

// Sets every function and coefficient of rule r of output o.
inline void set_rule(System& model, int r, int o, std::vector<Antecedent> const& antecedents,
                     std::vector<double> const& tsk) {
  Rule* rule = model.read_Rule(r, o);
  ASSERT_NE(rule, nullptr);
  for (int i = 0; i < static_cast<int>(antecedents.size()); ++i)
    set_function(*rule, i, antecedents[i].type, antecedents[i].params);
  set_consequent(*rule, tsk);
}

// Two inputs, one output of two rules: TRIMF and NOMF, then TRAPMF and TRIMF.
inline System two_rule_model(double coefficient = 0.1234567890123) {
  int counts[] = {2};
  System model(2, 1, counts);
  set_rule(model, 0, 0, {{TRIMF, {0, 0.25, 0.5}}, {NOMF, {}}}, {1.5, 2, -0.5});
  set_rule(model, 1, 0, {{TRAPMF, {0.25, 0.5, 0.75, 1}}, {TRIMF, {-1, 0, 1}}}, {0, coefficient, 3});
  double lower[] = {0, -1}, upper[] = {1, 1};
  model.in_min(lower);
  model.in_max(upper);
  return model;
}

// Read in text mode, as the files are written: on Windows CR LF comes back as LF.
inline std::string read_file(std::filesystem::path const& path) {
  std::ifstream in(path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Written byte for byte, so that a test can give a file CR LF line ends or NUL bytes.
inline void write_file(std::filesystem::path const& path, std::string const& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string data_file(char const* name) { return std::string(TSK_TEST_DATA "/") + name; }

// A fresh, empty folder for each test, removed afterwards.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("tsk_txt_test_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::string path(char const* name) const { return (folder_ / name).string(); }
  std::vector<std::string> folder_contents() const {
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
};

}  // namespace txt_test

#endif
