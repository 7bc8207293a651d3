# clique: sources, tests and extra links of this area.
list(APPEND LINH_MIP_SOURCES)
list(APPEND LINH_MIP_TEST_SOURCES)
list(APPEND LINH_MIP_DEPS)
