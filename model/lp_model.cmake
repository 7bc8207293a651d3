# The LP model in solver form: loading, checks, scaling, solutions and reports.
list(APPEND MODEL_SOURCES
  lp_model.cpp
  lp_model_loading.cpp
  lp_model_checks.cpp
  lp_model_point_check.cpp
  answer_verdict.cpp
  lp_certificate.cpp
  lp_model_solutions.cpp
  lp_model_reports.cpp)
list(APPEND MODEL_TEST_SOURCES
  tests/lp_model_basics_test.cpp
  tests/lp_model_loading_test.cpp
  tests/lp_model_solutions_test.cpp
  tests/lp_model_point_check_test.cpp
  tests/answer_verdict_test.cpp
  tests/lp_model_reports_test.cpp)
