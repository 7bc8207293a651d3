# clique: sources, tests and extra links of this area.
list(APPEND LINH_MIP_SOURCES
  clique/HgCliqueTable.cpp
  clique/HgCliqueTableAdd.cpp
  clique/HgCliqueTableSeparation.cpp
  clique/HgCliqueTableMerging.cpp
  clique/HgCliqueTableMip.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/clique_test.cpp
  tests/clique_mip_test.cpp)
list(APPEND LINH_MIP_DEPS)
