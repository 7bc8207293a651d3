# The model file frame, names in model files, solution and basis files and
# the solution report.
list(APPEND LINH_IO_SOURCES
  Filereader.cpp
  HgModelNames.cpp
  HgSolutionFiles.cpp
  HgSolutionWriters.cpp
  HgGlpsolReport.cpp)
list(APPEND LINH_IO_TEST_SOURCES
  tests/frame_test.cpp
  tests/names_test.cpp
  tests/solution_file_test.cpp
  tests/solution_writer_test.cpp)
