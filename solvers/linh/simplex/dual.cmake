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
  tests/dual_solve_test.cpp)
