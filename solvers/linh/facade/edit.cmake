# The facade's model edits, queries, bases, solves with the basis and rays.
list(APPEND LINH_FACADE_SOURCES
  linh_solver_edit.cpp
  linh_solver_basis.cpp
  linh_solver_user_scale.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/edit_test.cpp)
