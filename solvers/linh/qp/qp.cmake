# The active-set QP solver: vectors and matrices, records, the working-set
# basis, gradient and pricing, the reduced-Hessian factor, the ratio test,
# the iteration, the driver and the facade entry.
list(APPEND LINH_QP_SOURCES
  QpMatrix.cpp
  QpRecords.cpp
  QpBasis.cpp
  QpGradient.cpp
  QpPricing.cpp
  QpCholeskyFactor.cpp
  QpRatiotest.cpp
  Quass.cpp
  QpDriver.cpp
  QpEntry.cpp)
list(APPEND LINH_QP_TEST_SOURCES
  tests/qp_test.cpp)
list(APPEND LINH_QP_DEPS)
