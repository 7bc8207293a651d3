# The first-order LP solvers and QCrash, below the facade.
list(APPEND LINH_FACADE_DEPS velmar::linh_pdlp velmar::linh_qcrash)
list(APPEND LINH_FACADE_TEST_SOURCES
  tests/duzero_crossover_test.cpp)
