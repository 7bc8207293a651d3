# modk: the GF(k) linear system solver and the mod-k cut separator.
list(APPEND LINH_MIP_SOURCES
  modk/HgGFkSolve.cpp
  modk/HgModkSeparator.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/modk_test.cpp)
list(APPEND LINH_MIP_DEPS)
