# Symmetry detection, orbitopes and orbital fixing.
list(APPEND LINH_MIP_SOURCES
  HgSymmetryDetection.cpp
  HgSymmetrySearch.cpp
  HgSymmetryComponents.cpp
  HgSymmetryFixing.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/symmetry_test.cpp)
