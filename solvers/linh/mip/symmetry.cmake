# Symmetry detection, orbitopes and orbital fixing.
list(APPEND LINH_MIP_SOURCES
  symmetry/HgSymmetryDetection.cpp
  symmetry/HgSymmetrySearch.cpp
  symmetry/HgSymmetryComponents.cpp
  symmetry/HgSymmetryFixing.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/symmetry_test.cpp)
