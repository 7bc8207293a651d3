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
  tests/solve_test.cpp)
list(APPEND LINH_MIP_DEPS)
