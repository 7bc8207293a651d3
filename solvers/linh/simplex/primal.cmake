# The primal simplex, the simplex analysis record with its clocks, progress
# reports and statistics.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSimplexAnalysis.cpp
  HgSimplexReport.cpp
  HgSpxPrimal.cpp)
list(APPEND LINH_SIMPLEX_TEST_SOURCES
  tests/analysis_test.cpp)
