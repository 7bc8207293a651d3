# driver: the MIP solver and its data, limits, incumbents, display, the trivial
# heuristics and the stubs of the later stages (implications, heuristics,
# symmetry, timing analysis).
list(APPEND LINH_MIP_SOURCES
  HgMipSolver.cpp
  HgMipSolverData.cpp)
list(APPEND LINH_MIP_TEST_SOURCES)
list(APPEND LINH_MIP_DEPS)
