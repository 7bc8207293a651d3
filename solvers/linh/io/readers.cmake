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
# The MPS readers against the tree's reader on the netlib LPs of the corpus:
# a test of its own, since it reads the corpus with the tree's reader.
velmar_test(linh_io_netlib
  SOURCES tests/mps_netlib_test.cpp
  DEPS velmar::linh_io velmar::formats velmar::testing velmar::testing_services
  TIMEOUT 300
  CORPUS *)
# LINH's LP reader against the tree's LP text reader on the same small files.
velmar_test(linh_io_lp_readers
  SOURCES tests/lp_readers_test.cpp
  DEPS velmar::linh_io velmar::formats velmar::testing_services)
