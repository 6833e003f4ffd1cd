# GoogleTest: Debian's installed libraries, or, when TSK_GTEST_SOURCE is set
# (cross builds), GoogleTest built from those sources with the target compiler.
# Either way the targets are GTest::gtest, GTest::gtest_main, GTest::gmock.
if(TSK_GTEST_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TSK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
