# DIMACS CNF/WCNF reader with the SAT input files, zblp and Matrix Market.
list(APPEND FORMATS_SOURCES
  input_data.cpp
  cnf_parser.cpp
  zblp_reader.cpp
  zblp_writer.cpp
  mtx_parser.cpp)
list(APPEND FORMATS_TEST_SOURCES
  tests/input_data_files_test.cpp
  tests/dimacs_reader_test.cpp
  tests/zblp_format_test.cpp
  tests/mtx_reader_test.cpp)
