# cuts: integral scaling, the LP aggregator, the transformed LP, cut
# generation and the separation driver.
list(APPEND LINH_MIP_SOURCES
  HgIntegers.cpp
  HgLpAggregator.cpp
  HgTransformedLp.cpp
  HgCutGeneration.cpp
  HgCutGenerationCover.cpp
  HgCutGenerationCmir.cpp
  HgSeparator.cpp
  HgSeparation.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/cuts_test.cpp
  tests/cuts_generation_test.cpp)
list(APPEND LINH_MIP_DEPS)
