# lprelax: the LP relaxation (rows and cuts, solves, dual proofs, degenerate duals and estimates).
list(APPEND LINH_MIP_SOURCES
  lprelax/HgLpRelaxation.cpp
  lprelax/HgLpRelaxationSolve.cpp
  lprelax/HgLpRelaxationProof.cpp)
list(APPEND LINH_MIP_TEST_SOURCES tests/lprelax_test.cpp)
list(APPEND LINH_MIP_DEPS)
