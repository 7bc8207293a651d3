# The simplex side of KOVA: component, parameter table, solve driver, model
# preparation, reports, pricing, edge norms, reduced costs, iterations and
# ratio tests, and the parallel-MIP controller the component holds.
list(APPEND KOVA_SOURCES
  kova_algorithm.cpp
  kova_param.cpp
  pmip_stub.cpp
  simplex_driver.cpp
  model_prep.cpp
  reports.cpp
  iteration_log.cpp
  pricing.cpp
  edge_norms.cpp
  reduced_costs.cpp
  dual_iteration.cpp
  primal_iteration.cpp
  ratio_test.cpp
)
list(APPEND KOVA_TEST_SOURCES
  tests/simplex_component_test.cpp
  tests/simplex_driver_test.cpp
  tests/simplex_iteration_test.cpp
  tests/simplex_log_test.cpp
  tests/simplex_norms_costs_test.cpp
  tests/simplex_param_test.cpp
  tests/simplex_pricing_test.cpp
  tests/simplex_ratio_test_test.cpp
  tests/simplex_solve_test.cpp
)
