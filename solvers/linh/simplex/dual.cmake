# The dual simplex: the driver and iteration, dual infeasibility correction
# and the objective bound, the pivot row choice and the bound-flipping ratio
# test.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSpxDual.cpp
  HgSpxDualBound.cpp
  HgSpxDualIterate.cpp
  HgSpxDualRHS.cpp
  HgSpxDualRow.cpp)
list(APPEND LINH_SIMPLEX_TEST_SOURCES
  tests/dual_row_test.cpp
  tests/dual_rhs_test.cpp
  tests/dual_solve_test.cpp
  tests/dual_correct_test.cpp)
# Netlib LPs of the corpus: a test of its own, since it reads MPS files.
velmar_test(linh_dual_netlib
  SOURCES tests/dual_netlib_test.cpp
  DEPS velmar::linh_simplex velmar::formats velmar::testing velmar::testing_services velmar::testing_linh
  TIMEOUT 300
  CORPUS *)
