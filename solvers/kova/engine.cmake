# The basis engine: working model, variable bookkeeping and values, sparse LU
# with its update forms, crash basis, scaling and redundant-row detection.
list(APPEND KOVA_SOURCES
  basis_diagnostics.cpp
  basis_history.cpp
  basis_representation.cpp
  crash_basis.cpp
  dual_model.cpp
  fts_basis.cpp
  lu_decomposition.cpp
  lu_factorization.cpp
  rank_one_update.cpp
  redundant_rows.cpp
  reorder_matrix.cpp
  scaling.cpp
  var_types.cpp
  var_values.cpp
)
list(APPEND KOVA_TEST_SOURCES
  tests/engine_basis_test.cpp
  tests/engine_crash_test.cpp
  tests/engine_fts_test.cpp
  tests/engine_lu_pivot_order_test.cpp
  tests/engine_lu_test.cpp
  tests/engine_model_test.cpp
  tests/engine_scaling_test.cpp
)
