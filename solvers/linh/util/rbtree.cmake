# The intrusive red-black tree over array slots (header only).
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/rbtree_test.cpp)
