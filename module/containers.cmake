# Python API of shapes, math containers, strings, arrays, SAT storages and witnesses.
list(APPEND BINDING_SOURCES
  register_containers.cpp
  containers_shape.cpp
  containers_mdn.cpp
  containers_format.cpp
  containers_string.cpp
  containers_cells.cpp
  containers_vec.cpp
  containers_mat.cpp
  containers_sparse_vec.cpp
  containers_sparse_mat.cpp
  containers_zb_vector.cpp
  register_sat_storages.cpp
  register_witness.cpp)
