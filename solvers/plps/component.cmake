# The plps component's targets.
#   plps_param  the "plps." parameter table; a leaf that every PLPS layer
#               may read through
#   plps        the wrapper over LP models, the presolve cycles and the
#               solver component
velmar_library(plps_param
  SOURCES
    plps_param.cpp
  HEADERS
    plps_param.h
  DEPS velmar::store)

velmar_library(plps
  SOURCES
    plps_wrapper.cpp
    presolve_run.cpp
    plps_algorithm.cpp
  HEADERS
    plps_wrapper.h
    presolve_run.h
    plps_algorithm.h
    plps_algorithm_impl.h
  DEPS velmar::plps_presolve velmar::plps_param velmar::app velmar::model)

velmar_test(plps
  SOURCES
    tests/plps_param_test.cpp
    tests/component_test.cpp
  DEPS velmar::plps velmar::testing_param_tables)
