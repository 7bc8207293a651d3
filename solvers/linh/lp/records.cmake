# The LP record and its assessment and scaling, solutions and bases, information records, callbacks, solution
# utilities and status texts.
list(APPEND LINH_LP_SOURCES
  HgLp.cpp
  HgSolution.cpp
  HgModelStatus.cpp
  HgInfo.cpp
  HgCallback.cpp
  HgLpAssess.cpp
  HgLpScale.cpp
  HgLpUtils.cpp
  HgKkt.cpp
  HgBasisRepair.cpp
  HgSolutionDebug.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/records_test.cpp
  tests/assess_test.cpp
  tests/scale_test.cpp
  tests/kkt_test.cpp
  tests/solution_test.cpp)
