# The LP solve dispatch, the simplex driver, the sub-solver call record and
# the facade's life cycle, options, run and model dispatch.
list(APPEND LINH_FACADE_SOURCES
  HgSubSolverCallTime.cpp
  HgSolveLp.cpp
  HgSolveLpSimplex.cpp
  linh_solver.cpp
  linh_solver_run.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/facade_test.cpp
  tests/solver_test.cpp)
