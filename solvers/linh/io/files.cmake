# The model file frame, names in model files, solution and basis files and
# the solution report.
list(APPEND LINH_IO_SOURCES
  Filereader.cpp
  HgSolutionFiles.cpp)
list(APPEND LINH_IO_TEST_SOURCES
  tests/frame_test.cpp
  tests/solution_file_test.cpp)
