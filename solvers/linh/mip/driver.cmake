# driver: the MIP solver and its data, limits, incumbents, display, the trivial
# heuristics and the stubs of the later stages (implications, heuristics,
# symmetry, timing analysis).
list(APPEND LINH_MIP_SOURCES
  driver/HgMipSolver.cpp
  driver/HgMipSolverRun.cpp
  driver/HgMipSolverEntry.cpp
  driver/HgMipSolverData.cpp
  driver/HgMipSolverDataSetup.cpp
  driver/HgMipSolverDataDisplay.cpp
  driver/HgMipSolverDataIncumbent.cpp
  driver/HgMipSolverDataLimits.cpp
  driver/HgMipSolverDataRestart.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/driver_test.cpp
  tests/solve_test.cpp
  tests/mip_start_test.cpp)
list(APPEND LINH_MIP_DEPS)
# Quick MIPLIB files of the benchmark corpus: a test of its own, since it
# reads data files.
velmar_test(linh_mip_miplib
  SOURCES tests/miplib_test.cpp
  DEPS velmar::linh_mip velmar::formats velmar::testing velmar::testing_services
  TIMEOUT 2400)
