# The facade's model, solution, basis and options files.
list(APPEND LINH_FACADE_SOURCES
  linh_solver_files.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/files_test.cpp)
list(APPEND LINH_FACADE_DEPS velmar::linh_io)
