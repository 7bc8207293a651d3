# The basis LU factor: build, solves, updates, replay and extension, reports;
# and the product-form update kept beside a frozen factor.
list(APPEND LINH_LA_SOURCES
  HgFactor.cpp
  HgFactorBuild.cpp
  HgFactorUpdate.cpp
  HgFactorExtend.cpp
  HgFactorReport.cpp
  ProductFormUpdate.cpp)
list(APPEND LINH_LA_TEST_SOURCES
  tests/factor_test.cpp
  tests/product_form_test.cpp)
