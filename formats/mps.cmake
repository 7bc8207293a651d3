# MPS and QPS reader and writer, compressed MPS reader.
list(APPEND FORMATS_SOURCES
  mps_name_map.cpp
  mps_parser.cpp
  mps_reader.cpp
  mps_writer.cpp
  mpsc_codec.cpp
  mpsc_parser.cpp)
list(APPEND FORMATS_TEST_SOURCES
  tests/mps_reader_test.cpp
  tests/mps_netlib_test.cpp
  tests/mps_writer_test.cpp
  tests/mps_compressed_codec_test.cpp
  tests/mps_compressed_reader_test.cpp
  tests/mps_name_map_test.cpp)
