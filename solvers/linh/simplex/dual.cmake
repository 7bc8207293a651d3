# The dual simplex: the driver and iteration, the pivot row choice and the
# bound-flipping ratio test.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSpxDual.cpp)
