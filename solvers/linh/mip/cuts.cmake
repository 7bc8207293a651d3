# cuts: integral scaling, the LP aggregator, the transformed LP, cut
# generation and the separation driver.
list(APPEND LINH_MIP_SOURCES
  cuts/HgIntegers.cpp
  cuts/HgLpAggregator.cpp
  cuts/HgTransformedLp.cpp
  cuts/HgCutGeneration.cpp
  cuts/HgCutGenerationCover.cpp
  cuts/HgCutGenerationCmir.cpp
  cuts/HgSeparator.cpp
  cuts/HgSeparation.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/cuts_test.cpp
  tests/cuts_generation_test.cpp)
list(APPEND LINH_MIP_DEPS)
