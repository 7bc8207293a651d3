# Singleton stuffing, dual fixing, simplify inequalities, doubleton
# equations, clique merging, implied integers and dominated columns.
list(APPEND PLPS_PRESOLVE_SOURCES
  dual_fix.cpp
  implied_integer.cpp
  simplify_inequalities.cpp
  doubleton_equations.cpp
  dominated_cols.cpp
  clique_merging.cpp
  singleton_elimination.cpp
  singleton_stuffing.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/dual_fix_test.cpp
  tests/implied_integer_test.cpp
  tests/simplify_inequalities_test.cpp
  tests/doubleton_equations_test.cpp
  tests/dominated_cols_test.cpp
  tests/clique_merging_test.cpp
  tests/singleton_stuffing_test.cpp)
