# QCrash: the strategies, the driver and its coordinate-descent steps.
list(APPEND LINH_QCRASH_SOURCES
  QCrash.cpp
  QCrashUtil.cpp)
# The iterations read the dispatcher's "global_timer" (the process's stop signal).
list(APPEND LINH_QCRASH_DEPS velmar::events)
list(APPEND LINH_QCRASH_TEST_SOURCES
  tests/qcrash_test.cpp)
