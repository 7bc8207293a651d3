# The facade's presolve control and the postsolve of a caller's solution.
list(APPEND LINH_FACADE_SOURCES
  linh_solver_presolve.cpp)
list(APPEND LINH_FACADE_DEPS velmar::linh_presolve)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/presolve_rules_test.cpp)
