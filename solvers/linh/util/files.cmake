# Text helpers of the file readers, the options file and the option reports.
list(APPEND LINH_UTIL_SOURCES
  HgStringUtil.cpp
  HgOptionsFile.cpp)
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/string_test.cpp
  tests/options_file_test.cpp)
