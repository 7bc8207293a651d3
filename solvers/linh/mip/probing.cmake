# The presolve rules that work on the MIP solver's data: probing, lifting
# for probing, enumeration of short binary rows and dominated column pairs.
list(APPEND LINH_MIP_SOURCES
  probing/HgPresolveProbing.cpp
  probing/HgPresolveLifting.cpp
  probing/HgPresolveEnumeration.cpp
  probing/HgPresolveDominatedPairs.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/probing_test.cpp)
