# QCrash: the strategies, the driver and its coordinate-descent steps.
list(APPEND LINH_QCRASH_SOURCES
  QCrash.cpp
  QCrashUtil.cpp)
list(APPEND LINH_QCRASH_TEST_SOURCES
  tests/qcrash_test.cpp)
