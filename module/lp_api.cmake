# Python API of rows, columns, expressions, LP storage, solutions and model.
list(APPEND BINDING_SOURCES
  register_lp_records.cpp
  register_expressions.cpp
  register_lp_solution.cpp
  register_lp_storage.cpp
  lp_storage_structure.cpp
  lp_storage_data.cpp
  register_lp_model.cpp)
