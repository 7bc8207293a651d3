# Clause storages and their DIMACS writer, variable mapping, witness data and
# the witness interpreter.
list(APPEND MODEL_SOURCES
  cnf_storage.cpp
  wcnf_storage.cpp
  cnf_storage_writer.cpp
  var_mapping.cpp
  witness_data.cpp
  witness_interpreter.cpp
  witness_interpreter_lp.cpp)
list(APPEND MODEL_TEST_SOURCES
  tests/sat_storage_test.cpp
  tests/sat_writer_test.cpp
  tests/sat_var_mapping_test.cpp
  tests/witness_data_test.cpp
  tests/witness_interpreter_test.cpp)
