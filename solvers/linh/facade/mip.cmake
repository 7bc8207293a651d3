# The facade's road to the MIP solver: the entry the MIP layer installs.
list(APPEND LINH_FACADE_SOURCES
  HgMipEntry.cpp
  linh_solver_mip_start.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES)
list(APPEND LINH_FACADE_DEPS)
