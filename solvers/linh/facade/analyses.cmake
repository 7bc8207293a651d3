# The facade's analyses: ranging, the fixed LP, the dual objective, the
# standard form, several linear objectives and the IIS search with its
# deletion filter.
list(APPEND LINH_FACADE_SOURCES
  HgIisFilter.cpp
  HgRangingData.cpp
  linh_solver_analyses.cpp
  linh_solver_iis.cpp
  linh_solver_ill_conditioning.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/analyses_test.cpp
  tests/iis_test.cpp
  tests/ranging_test.cpp)
