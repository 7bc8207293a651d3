# driver: the MIP solver and its data, limits, incumbents, display, the trivial
# heuristics and the stubs of the later stages (implications, heuristics,
# symmetry, timing analysis).
list(APPEND LINH_MIP_SOURCES
  HgMipSolver.cpp
  HgMipSolverRun.cpp
  HgMipSolverEntry.cpp
  HgMipSolverData.cpp
  HgMipSolverDataSetup.cpp
  HgMipSolverDataDisplay.cpp
  HgMipSolverDataIncumbent.cpp
  HgMipSolverDataLimits.cpp
  HgMipSolverDataRestart.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/driver_test.cpp
  tests/solve_test.cpp
  tests/mip_start_test.cpp)
list(APPEND LINH_MIP_DEPS)
# Quick MIPLIB files of the benchmark corpus: a test of its own, since it
# reads data files.
velmar_test(linh_mip_miplib
  SOURCES tests/miplib_test.cpp
  DEPS velmar::linh_mip velmar::formats velmar::testing velmar::testing_services velmar::testing_linh
  TIMEOUT 2400
  CORPUS *)
