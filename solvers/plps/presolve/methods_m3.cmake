# Probing, substitution and sparsify.
list(APPEND PLPS_PRESOLVE_SOURCES
  substitution.cpp
  sparsify.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/substitution_test.cpp
  tests/sparsify_test.cpp)
