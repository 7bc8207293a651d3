# Vector utilities, the sparse matrix, model loading and transforms,
# solution evaluation, the iterate, the iteration and the KKT solvers.
list(APPEND LINH_IPM_SOURCES
  utils.cpp
  sparse_utils.cpp
  sparse_matrix.cpp
  model.cpp
  model_transform.cpp
  model_evaluate.cpp
  kkt_solver.cpp)
# Control and information record (shared by every part of the solver).
list(APPEND LINH_IPM_SOURCES
  control.cpp)
list(APPEND LINH_IPM_TEST_SOURCES
  tests/utils_test.cpp
  tests/sparse_matrix_test.cpp
  tests/model_test.cpp
  tests/model_transform_test.cpp)
