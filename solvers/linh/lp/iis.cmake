# The record of an irreducible infeasible subsystem: statuses, the light
# finders, the IIS LP and its data checks.
list(APPEND LINH_LP_SOURCES
  HgIis.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/iis_record_test.cpp)
