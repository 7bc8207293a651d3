# The sparse matrix: storage and editing, products and PRICE, and the checks of matrices from outside.
list(APPEND LINH_LA_SOURCES
  HgSparseMatrix.cpp
  HgMatrixAssess.cpp
  HgSparseMatrixProduct.cpp)
list(APPEND LINH_LA_TEST_SOURCES
  tests/matrix_test.cpp
  tests/product_test.cpp
  tests/assess_test.cpp)
