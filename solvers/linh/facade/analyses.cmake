# The facade's analyses: ranging, the fixed LP, the dual objective, the
# standard form and several linear objectives.
list(APPEND LINH_FACADE_SOURCES
  HgRangingData.cpp
  linh_solver_analyses.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/analyses_test.cpp
  tests/ranging_test.cpp)
