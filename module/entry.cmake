# Module entry, enums, manager, portfolio run, C call interface.
list(APPEND MODULE_SOURCES
  version_info.cpp
  unavailable_component.cpp
  components.cpp
  encoder_stub.cpp
  base_factory.cpp
  command_line.cpp
  c_api.cpp)
list(APPEND MODULE_TEST_SOURCES
  tests/version_info_test.cpp
  tests/base_factory_test.cpp
  tests/command_line_test.cpp
  tests/c_api_test.cpp)
list(APPEND BINDING_SOURCES
  module.cpp
  register_enums.cpp
  register_manager.cpp
  register_bxpr.cpp
  register_pbct.cpp)
