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
# Netlib LPs of the corpus solved by the primal: a test of its own, since it
# reads MPS files.
velmar_test(linh_primal_netlib
  SOURCES tests/primal_netlib_test.cpp
  DEPS velmar::linh_simplex velmar::formats velmar::testing velmar::testing_services
  TIMEOUT 300
  CORPUS *)
