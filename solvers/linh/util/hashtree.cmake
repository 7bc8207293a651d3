# Hash trees (header only): per-literal and per-column sets and maps of the MIP code.
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/hashtree_test.cpp)
