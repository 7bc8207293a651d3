# LP storage: building, validation and input statistics, and the free row
# that a model of columns alone is solved with.
list(APPEND MODEL_SOURCES
  lp_storage.cpp
  lp_free_row.cpp
  lp_storage_objective.cpp
  lp_storage_validation.cpp)
list(APPEND MODEL_TEST_SOURCES
  tests/lp_storage_building_test.cpp
  tests/lp_storage_validation_test.cpp)
