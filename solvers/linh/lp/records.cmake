# The LP record, solutions and bases, information records, callbacks and status texts.
list(APPEND LINH_LP_SOURCES
  HgLp.cpp
  HgSolution.cpp
  HgModelStatus.cpp
  HgInfo.cpp
  HgCallback.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/records_test.cpp)
