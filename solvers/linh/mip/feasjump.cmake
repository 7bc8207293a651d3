# Feasibility jump and the driver's runs of feasibility jump and LS-MIP.
list(APPEND LINH_MIP_SOURCES
  HgMipSolverDataFeasibilityJump.cpp)
