# The facade's road to the MIP solver (the entry it is built with) and the
# completion of a MIP start.
list(APPEND LINH_FACADE_SOURCES
  linh_solver_mip_start.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES)
list(APPEND LINH_FACADE_DEPS)
