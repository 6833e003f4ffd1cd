// Temporary files of a test: CTest runs the cases of one program as processes
// of their own at the same time, so a fixed name would be shared by them.
#ifndef TSK_TESTS_TEMP_PATH_H
#define TSK_TESTS_TEMP_PATH_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// A path in the temporary folder, unique to the running test: prefix, the
// suite's and the case's names (a parameterised one's '/' as '_'), then name.
inline std::string test_temp_path(const std::string& prefix, const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = prefix + test->test_suite_name() + "_" + test->name() + "_";
  std::replace(unique.begin(), unique.end(), '/', '_');
  return testing::TempDir() + unique + name;
}

#endif
