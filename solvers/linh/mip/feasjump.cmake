# Feasibility jump and the driver's runs of feasibility jump and LS-MIP.
list(APPEND LINH_MIP_SOURCES
  feasjump/HgFeasibilityJump.cpp
  feasjump/HgMipSolverDataFeasibilityJump.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/feasjump_test.cpp)
