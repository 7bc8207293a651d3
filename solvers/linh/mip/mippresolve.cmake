# The MIP presolve step of the driver (LINH's presolve run on the MIP with
# its MIP rules) and restarts with the transformation of solutions between
# the original and the presolved model.
list(APPEND LINH_MIP_SOURCES
  HgPresolveMip.cpp)
list(APPEND LINH_MIP_TEST_SOURCES
  tests/mippresolve_test.cpp)
