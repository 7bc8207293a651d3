# Data-structure utilities: sorting and heaps, hashing and the hash table, index collections, numeric helpers
# and value analysis.
list(APPEND LINH_UTIL_SOURCES
  HgSort.cpp
  HgHashHelpers.cpp
  HgIndexCollection.cpp
  HgUtils.cpp
  HgValueAnalysis.cpp)
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/sort_test.cpp
  tests/hash_test.cpp
  tests/utils_test.cpp
  tests/analysis_test.cpp)
