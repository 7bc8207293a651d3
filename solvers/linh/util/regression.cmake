# Least-squares fits of a linear and a power model to a ring of recent measurement pairs.
list(APPEND LINH_UTIL_SOURCES
  HgRegression.cpp)
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/regression_test.cpp)
