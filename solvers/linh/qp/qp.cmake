# The active-set QP solver: sources, tests and extra links.
list(APPEND LINH_QP_SOURCES)
list(APPEND LINH_QP_TEST_SOURCES)
list(APPEND LINH_QP_DEPS)
