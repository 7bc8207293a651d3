# The reduction rules: rows, columns, dual fixing, stuffing, substitution,
# aggregation, parallel rows and columns, sparsify, dependent equations.
list(APPEND LINH_PRESOLVE_SOURCES
  HgPresolveAggregator.cpp
  HgPresolveColPresolve.cpp
  HgPresolveColStuffing.cpp
  HgPresolveDependentEquations.cpp
  HgPresolveDualFixing.cpp
  HgPresolveFreeColSubstitution.cpp
  HgPresolveParallel.cpp
  HgPresolveRowPresolve.cpp
  HgPresolveRuleTest.cpp
  HgPresolveSparsify.cpp
  HgPresolveSubstitution.cpp)
list(APPEND LINH_PRESOLVE_TEST_SOURCES
  tests/rules_test.cpp)
