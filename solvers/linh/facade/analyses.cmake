# The facade's analyses: ranging, the fixed LP, the dual objective, the
# standard form and several linear objectives.
list(APPEND LINH_FACADE_SOURCES
  HgIis.cpp
  HgRangingData.cpp
  linh_solver_analyses.cpp
  linh_solver_iis.cpp
  linh_solver_ill_conditioning.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/analyses_test.cpp
  tests/iis_test.cpp
  tests/ranging_test.cpp)
