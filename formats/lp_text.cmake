# LP parser frame (dispatch by file kind) and the LP text reader and writer.
list(APPEND FORMATS_SOURCES
  lp_parser_base.cpp
  lp_parser_system.cpp
  lp_text_reader.cpp
  lp_text_expression.cpp
  lp_text_writer.cpp)
list(APPEND FORMATS_TEST_SOURCES
  tests/parser_frame_system_test.cpp
  tests/lp_text_reader_test.cpp
  tests/lp_text_writer_test.cpp)
