# Row and column descriptors, linear and quadratic expressions, LP solutions.
list(APPEND MODEL_SOURCES
  lp_types.cpp
  linear_expression.cpp
  linear_expression_array.cpp
  quad_expression.cpp
  lp_solution.cpp)
list(APPEND MODEL_TEST_SOURCES
  tests/expressions_descriptors_test.cpp
  tests/expressions_linear_test.cpp
  tests/expressions_array_test.cpp
  tests/expressions_quad_test.cpp
  tests/lp_solution_test.cpp)
