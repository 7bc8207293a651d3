# The facade's presolve control and the postsolve of a caller's solution.
list(APPEND LINH_FACADE_SOURCES
  HgPresolveDebug.cpp
  linh_solver_presolve.cpp)
list(APPEND LINH_FACADE_DEPS velmar::linh_presolve)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/presolve_control_test.cpp
  tests/presolve_rules_test.cpp)
# Netlib LPs of the corpus: a test of its own, since it reads MPS files.
velmar_test(linh_presolve_netlib
  SOURCES tests/presolve_netlib_test.cpp
  DEPS velmar::linh_facade velmar::formats velmar::testing velmar::testing_services velmar::testing_linh
  TIMEOUT 300
  CORPUS *)
