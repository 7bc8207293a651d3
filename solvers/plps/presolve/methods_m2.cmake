# Singleton stuffing, dual fixing, simplify inequalities, doubleton
# equations, clique merging, implied integers and dominated columns.
list(APPEND PLPS_PRESOLVE_SOURCES
  dual_fix.cpp
  implied_integer.cpp
  simplify_inequalities.cpp
  doubleton_equations.cpp)
list(APPEND PLPS_PRESOLVE_TEST_SOURCES
  tests/dual_fix_test.cpp
  tests/implied_integer_test.cpp
  tests/simplify_inequalities_test.cpp
  tests/doubleton_equations_test.cpp)
