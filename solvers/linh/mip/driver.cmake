# driver: the MIP solver and its data, limits, incumbents, display, the trivial
# heuristics and the stubs of the later stages (implications, heuristics,
# symmetry, timing analysis).
list(APPEND LINH_MIP_SOURCES
  HgMipSolver.cpp
  HgMipSolverEntry.cpp
  HgMipSolverData.cpp
  HgMipSolverDataDisplay.cpp
  HgMipSolverDataIncumbent.cpp
  HgMipSolverDataLimits.cpp
  HgMipSolverDataRestart.cpp)
list(APPEND LINH_MIP_TEST_SOURCES)
list(APPEND LINH_MIP_DEPS)
