# Probing, substitution and sparsify.
list(APPEND PLPS_PRESOLVE_SOURCES
  sparsify.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/sparsify_test.cpp)
