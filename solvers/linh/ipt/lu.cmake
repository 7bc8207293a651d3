# The sparse LU kernel, the LU classes on it, the basis with its
# factorisation, exchanges, construction and repair.
list(APPEND LINH_IPT_SOURCES
  indexed_vector.cpp
  sparselu_store.cpp
  sparselu_factor.cpp
  sparselu_solve.cpp
  sparselu_update.cpp
  sparselu_object.cpp
  sparselu_wrapper.cpp
  lu_update.cpp
  forrest_tomlin.cpp
  basis.cpp
  symbolic_invert.cpp
  guess_basis.cpp
  basis_construct.cpp
  starting_basis.cpp)
list(APPEND LINH_IPT_TEST_SOURCES
  tests/sparselu_test.cpp
  tests/lu_classes_test.cpp
  tests/basis_test.cpp
  tests/basis_construct_test.cpp)
