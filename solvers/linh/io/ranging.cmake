# The ranging records and their text form in solution files.
list(APPEND LINH_IO_SOURCES
  HgRanging.cpp)
