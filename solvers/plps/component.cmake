# The plps component's target: the wrapper over LP models, the presolve
# cycles and the solver component.
velmar_library(plps
  SOURCES
    plps_wrapper.cpp
    presolve_run.cpp
    plps_algorithm.cpp
  DEPS velmar::plps_presolve velmar::app velmar::model)

velmar_test(plps
  SOURCES
    tests/plps_param_test.cpp
    tests/component_test.cpp
  DEPS velmar::plps velmar::testing_param_tables)

# The small netlib LPs of the corpus: presolved, solved by KOVA, postsolved.
velmar_test(plps_netlib
  SOURCES
    tests/netlib_test.cpp
  DEPS velmar::plps velmar::kova velmar::formats velmar::testing_lp
  CORPUS *)
