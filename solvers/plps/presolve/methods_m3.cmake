# Probing, substitution and sparsify.
list(APPEND PLPS_PRESOLVE_SOURCES
  probing_view.cpp
  probing.cpp
  substitution.cpp
  sparsify.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/probing_view_test.cpp
  tests/probing_test.cpp
  tests/substitution_test.cpp
  tests/sparsify_test.cpp)
