# The primal heuristics (rounding, shifting, RENS, RINS, feasibility pump)
# and the MIP timing analysis.
list(APPEND LINH_MIP_SOURCES
  heuristics/HgPrimalHeuristics.cpp
  heuristics/HgPrimalHeuristicsNeighbourhood.cpp
  heuristics/HgPrimalHeuristicsRounding.cpp
  heuristics/HgPrimalHeuristicsShifting.cpp
  driver/HgMipAnalysis.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/heuristics_test.cpp
  tests/analysis_test.cpp)
