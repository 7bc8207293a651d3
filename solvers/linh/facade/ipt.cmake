# The interior point road of the LP dispatch: options into the interior
# point solver's parameters, the LP into its input form, its outcome back.
list(APPEND LINH_FACADE_SOURCES HgSolveLpIpt.cpp)
list(APPEND LINH_FACADE_TEST_SOURCES tests/solve_lp_ipt_test.cpp)
list(APPEND LINH_FACADE_DEPS velmar::linh_ipt)
