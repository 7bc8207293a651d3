# Singleton columns, coefficient strengthening, constraint propagation, fix
# continuous, simple probing, parallel rows and columns, dual inference.
list(APPEND PLPS_PRESOLVE_SOURCES
  ordered_reductions.cpp
  propagation.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/propagation_test.cpp)
