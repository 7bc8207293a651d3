# FOLP-C: matrix forms and kernels, records and parameters, scaling, the
# PDHG iteration with its residuals and restarts, the driver, result files
# and LINH's entry.
list(APPEND LINH_PDLP_SOURCES
  FolpMatrix.cpp
  FolpToolkit.cpp
  FolpRecords.cpp
  FolpScaling.cpp
  FolpPdhg.cpp
  FolpDriver.cpp
  FolpFiles.cpp
  FolpPrint.cpp
  FolpWrapper.cpp)
# The solve reads the dispatcher's "global_timer" (the process's stop signal).
list(APPEND LINH_PDLP_DEPS velmar::events)
list(APPEND LINH_PDLP_TEST_SOURCES
  tests/folp_test.cpp)
