# Status codes, the log bridge, options, timers, random numbers and the task
# executor.
list(APPEND LINH_UTIL_SOURCES
  HgStatus.cpp
  HgDebug.cpp
  HgIO.cpp
  HgTimer.cpp
  HgTaskExecutor.cpp
  HgOptions.cpp
  HgOptionAccess.cpp)
list(APPEND LINH_UTIL_TEST_SOURCES
  tests/status_test.cpp
  tests/log_test.cpp
  tests/timer_test.cpp
  tests/random_test.cpp
  tests/executor_test.cpp
  tests/options_test.cpp)
list(APPEND LINH_UTIL_DEPS velmar::service_api velmar::store)
