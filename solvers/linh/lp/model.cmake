# The quadratic part of a model and the model record joining an LP and its Hessian.
list(APPEND LINH_LP_SOURCES
  HgHessian.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/model_test.cpp)
