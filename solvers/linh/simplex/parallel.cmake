# The parallel dual simplex: sliced pricing with overlapping FTRANs, and
# multiple pricing with its minor iterations and major update.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSpxDualSliced.cpp
  HgSpxDualMulti.cpp
  HgSpxDualTasks.cpp)
list(APPEND LINH_SIMPLEX_TEST_SOURCES
  tests/dual_parallel_test.cpp)
# Netlib LPs of the corpus under both parallel strategies and several thread
# counts, against the serial dual.
velmar_test(linh_parallel_netlib
  SOURCES tests/dual_parallel_netlib_test.cpp
  DEPS velmar::linh_simplex velmar::formats velmar::testing velmar::testing_services
  TIMEOUT 600
  CORPUS *)
