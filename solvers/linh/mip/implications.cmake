# Probing implications, variable bounds, implied-bound cuts and the
# extraction of cliques from rows and the objective.
list(APPEND LINH_MIP_SOURCES
  implications/HgImplications.cpp
  implications/HgImplicationsVarBounds.cpp
  implications/HgCliqueTableExtract.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/implications_test.cpp
  tests/clique_extract_test.cpp)
list(APPEND LINH_MIP_DEPS)
