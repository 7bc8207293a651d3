# The LP file reader and writer and the free and fixed MPS readers and the
# MPS writer.
list(APPEND LINH_IO_SOURCES
  FilereaderLp.cpp
  FilereaderMps.cpp
  HgLpFileReader.cpp
  HgMPSIO.cpp
  HgMpsFF.cpp)
