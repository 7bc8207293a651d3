# modk: the GF(k) linear system solver and the mod-k cut separator.
list(APPEND LINH_MIP_SOURCES
  HgGFkSolve.cpp
  HgModkSeparator.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/modk_test.cpp)
list(APPEND LINH_MIP_DEPS)
