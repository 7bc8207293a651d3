# The primal simplex, the simplex basis helpers, the simplex analysis record with its clocks, progress
# reports and statistics.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSimplexAnalysis.cpp
  HgSimplexReport.cpp
  HgSimplex.cpp
  HgSpxPrimal.cpp)
list(APPEND LINH_SIMPLEX_TEST_SOURCES
  tests/analysis_test.cpp
  tests/basis_test.cpp
  tests/primal_test.cpp)
