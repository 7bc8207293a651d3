# The LP file reader and writer and the free and fixed MPS readers and the
# MPS writer.
list(APPEND LINH_IO_SOURCES
  FilereaderLp.cpp
  FilereaderMps.cpp
  HgLpFileReader.cpp
  HgMPSIO.cpp
  HgMpsFF.cpp)
list(APPEND LINH_IO_TEST_SOURCES
  tests/lp_file_test.cpp
  tests/mps_file_test.cpp)
