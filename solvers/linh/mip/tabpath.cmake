# tabpath: the tableau and path-aggregation separators of the separation
# round.
list(APPEND LINH_MIP_SOURCES
  tabpath/HgTableauSeparator.cpp
  tabpath/HgPathSeparator.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/tabpath_test.cpp)
