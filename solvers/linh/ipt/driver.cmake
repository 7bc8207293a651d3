# Control, information record, driver, the LP solver entry and crossover.
list(APPEND LINH_IPT_SOURCES
  control.cpp
  info.cpp
  maxvolume.cpp
  kkt_solver_basis.cpp
  crossover.cpp
  lp_solver.cpp)
list(APPEND LINH_IPT_TEST_SOURCES
  tests/info_test.cpp
  tests/crossover_test.cpp
  tests/lp_solver_test.cpp
  tests/maxvolume_test.cpp)
# The control reads the process's stop timer.
list(APPEND LINH_IPT_DEPS velmar::events)
