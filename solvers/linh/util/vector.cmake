# Work vectors, the double-double value, the index set and the sparse
# double-double accumulator.
list(APPEND LINH_UTIL_SOURCES
  HgVectorBase.cpp
  HgSet.cpp)
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/vector_test.cpp)
