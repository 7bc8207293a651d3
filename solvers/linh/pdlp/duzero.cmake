# DuZERO: vector kernels, records and restart state, scaling, the report
# writer, the solver with its Halpern iteration and plain PDHG operations,
# and LINH's entry.
list(APPEND LINH_PDLP_SOURCES
  linalg.cpp
  restart.cpp
  scaling1.cpp
  logger.cpp
  pdhg.cpp
  pdhg_plain.cpp
  DuZeroWrapper.cpp)
# The solve reads the dispatcher's "global_timer" (the process's stop signal).
list(APPEND LINH_PDLP_DEPS velmar::events)
list(APPEND LINH_PDLP_TEST_SOURCES
  tests/duzero_test.cpp)
