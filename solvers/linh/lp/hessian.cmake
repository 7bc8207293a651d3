# Checks and conversions of a user's Hessian: normal form, convexity of the
# diagonal, the square form of the QP solver.
list(APPEND LINH_LP_SOURCES
  HgHessianUtils.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/hessian_test.cpp)
