# The entry through which the QP layer above installs its solver.
list(APPEND LINH_FACADE_SOURCES
  HgQpEntry.cpp)
