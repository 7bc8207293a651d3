# pools: the dynamic row matrix, the cut and conflict pools, the domain's
# pool propagation and conflict analysis, reduced-cost fixing.
list(APPEND LINH_MIP_SOURCES
  pools/HgDynamicRowMatrix.cpp
  pools/HgCutPool.cpp
  pools/HgConflictPool.cpp
  pools/HgDomainPools.cpp
  pools/HgConflictAnalysis.cpp
  pools/HgRedcostFixing.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/rowmatrix_test.cpp
  tests/pools_test.cpp
  tests/conflict_test.cpp
  tests/redcost_test.cpp)
list(APPEND LINH_MIP_DEPS)
