# Singleton columns, coefficient strengthening, constraint propagation, fix
# continuous, simple probing, parallel rows and columns, dual inference.
list(APPEND PLPS_PRESOLVE_SOURCES
  singleton_cols.cpp
  coefficient_strengthening.cpp
  propagation.cpp
  fix_continuous.cpp
  simple_probing.cpp
  parallel_detection.cpp
  parallel_rows.cpp
  parallel_cols.cpp
  dual_infer.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/singleton_cols_test.cpp
  tests/coefficient_strengthening_test.cpp
  tests/propagation_test.cpp
  tests/fix_continuous_test.cpp
  tests/simple_probing_test.cpp
  tests/parallel_test.cpp
  tests/dual_infer_test.cpp)
