# The quadratic part of a model, the model record joining an LP and its Hessian, and the assessment of its
# cost and bound ranges.
list(APPEND LINH_LP_SOURCES
  HgHessian.cpp
  HgScaleAssess.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/model_test.cpp
  tests/scale_assess_test.cpp)
