# Vector utilities, the sparse matrix, model loading and transforms,
# solution evaluation, the iterate, the iteration and the KKT solvers.
list(APPEND LINH_IPT_SOURCES
  utils.cpp
  sparse_utils.cpp
  sparse_matrix.cpp
  model.cpp
  model_transform.cpp
  model_evaluate.cpp
  normal_matrix.cpp
  splitted_normal_matrix.cpp
  iterate.cpp
  kkt_solver.cpp
  diagonal_precond.cpp
  conjugate_residuals.cpp
  kkt_solver_diag.cpp
  ipm.cpp)
list(APPEND LINH_IPT_TEST_SOURCES
  tests/utils_test.cpp
  tests/sparse_matrix_test.cpp
  tests/model_test.cpp
  tests/model_transform_test.cpp
  tests/iterate_test.cpp
  tests/kkt_test.cpp
  tests/ipm_test.cpp
  tests/splitted_normal_matrix_test.cpp)
