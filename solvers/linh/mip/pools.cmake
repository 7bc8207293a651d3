# pools: the dynamic row matrix, the cut and conflict pools, the domain's
# pool propagation and conflict analysis, reduced-cost fixing.
list(APPEND LINH_MIP_SOURCES
  HgDynamicRowMatrix.cpp
  HgCutPool.cpp
  HgConflictPool.cpp
  HgDomainPools.cpp
  HgConflictAnalysis.cpp
  HgRedcostFixing.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/rowmatrix_test.cpp
  tests/pools_test.cpp
  tests/conflict_test.cpp
  tests/redcost_test.cpp)
list(APPEND LINH_MIP_DEPS)
