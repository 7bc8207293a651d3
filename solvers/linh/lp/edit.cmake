# Edits and reads of the LP record for the solver's model editing, LP reports, and the user scaling of a model
# by powers of two.
list(APPEND LINH_LP_SOURCES
  HgLpEdit.cpp
  HgUserScale.cpp)
list(APPEND LINH_LP_TEST_SOURCES
  tests/edit_test.cpp
  tests/user_scale_test.cpp)
