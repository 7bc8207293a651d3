# Checks and conversions of a user's Hessian: normal form, convexity of the
# diagonal and of the whole matrix (through a sparse LDL' factor), the square
# form of the QP solver.
list(APPEND LINH_LP_SOURCES
  HgHessianUtils.cpp
  HgHessianConvexity.cpp
  HgSparseLdl.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/hessian_test.cpp
  tests/hessian_convexity_test.cpp)
