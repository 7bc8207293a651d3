# search: the branch-and-bound search, its node queue and pseudocosts, and
# the root node evaluation of the solver data.
list(APPEND LINH_MIP_SOURCES
  search/HgNodeQueue.cpp
  search/HgPseudocost.cpp
  search/HgSearch.cpp
  search/HgSearchBranching.cpp
  search/HgSearchBacktrack.cpp
  search/HgMipSolverDataRoot.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/nodequeue_test.cpp
  tests/pseudocost_test.cpp
  tests/search_test.cpp)
list(APPEND LINH_MIP_DEPS)
