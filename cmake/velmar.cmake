# Helpers that keep every folder's CMakeLists declarative.
#
#   velmar_library(<name> SOURCES <files...> DEPS <targets...>
#                  [PRIVATE_DEPS <targets...>] [HEADERS <files...>]
#                  [PARTS <names...>])
#     A static library `velmar_<name>` with the alias `velmar::<name>`
#     (header-only without SOURCES). HEADERS names the headers it owns where
#     its folder holds more than one library; scripts/check_deps.py reads it.
#     Its folder's parent chain up to the source root is the include root,
#     so code includes "core/base/static_string.h" and the like.
#     PARTS names velmar_library_part targets whose objects the library takes.
#
#   velmar_library_part(<name> SOURCES <files...>)
#     One area of a larger library in a sub-folder of its own: an object
#     library `velmar_<name>` compiled with the dependencies of the library
#     that names it under PARTS (declare the parts first). For areas that call
#     each other both ways, which cannot be libraries of their own. A part has
#     no alias: others link the library, which holds the part's objects.
#
#   velmar_test(<name> SOURCES <files...> DEPS <targets...> [TIMEOUT <s>]
#               [CORPUS <patterns...>])
#     One GoogleTest executable per subsystem folder, discovered by ctest;
#     every test carries a timeout so a hang fails instead of stalling.
#     Every test is labelled <name> and either `corpus` (it reads the public
#     benchmark corpus) or `unit` (all the others), so `ctest -L unit` runs
#     without the corpus. CORPUS names the corpus tests as GoogleTest filter
#     patterns ("suite.*", "suite.test"; "*" for the whole executable). A
#     test that reaches ZB_REQUIRE_CORPUS while labelled unit fails.

include_guard(GLOBAL)

# GCC 12 reports impossible sizes and bounds inside std::string code inlined
# into ours (a known false positive of its object-size analysis, fixed in
# GCC 13), in the tests' tables of strings and wherever the standard headers
# come from a precompiled header. The code is checked by the other warnings,
# by newer compilers and by the sanitizer build.
set(VELMAR_GCC12_STRING_WARNINGS
  "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread>")

# The standard headers most library sources include, parsed once into a
# precompiled header that every library and library part reuses: parsing
# them (and instantiating their templates) is over a third of an optimised
# library compile. Its owner is a small library of its own, compiled with the
# libraries' flags. Sources whose options make the header unusable (the
# generated parser's) fall back to reading it as text.
set(VELMAR_LIBRARY_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <functional> <limits> <map> <memory> <mutex> <numeric> <optional> <set> <sstream> <stdexcept>
  <string> <string_view> <thread> <tuple> <unordered_map> <unordered_set> <utility> <vector>)

function(_velmar_use_library_pch target)
  if(NOT TARGET velmar_library_pch)
    add_library(velmar_library_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
    target_link_libraries(velmar_library_pch PRIVATE velmar_options)
    set_target_properties(velmar_library_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(velmar_library_pch PRIVATE ${VELMAR_LIBRARY_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM velmar_library_pch)
  target_compile_options(${target} PRIVATE ${VELMAR_GCC12_STRING_WARNINGS})
endfunction()

function(velmar_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;HEADERS;PARTS" ${ARGN})
  set(target velmar_${name})
  set(part_objects)
  foreach(part IN LISTS ARG_PARTS)
    if(NOT TARGET velmar_${part})
      message(FATAL_ERROR "velmar_library(${name}): part ${part} is not declared (velmar_library_part before PARTS)")
    endif()
    target_link_libraries(velmar_${part} PRIVATE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    list(APPEND part_objects $<TARGET_OBJECTS:velmar_${part}>)
  endforeach()
  if(ARG_SOURCES OR ARG_PARTS)
    add_library(${target} STATIC ${ARG_SOURCES} ${part_objects})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE velmar_options ${ARG_PRIVATE_DEPS})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    _velmar_use_library_pch(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  add_library(velmar::${name} ALIAS ${target})
endfunction()

function(velmar_library_part name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(target velmar_${name})
  add_library(${target} OBJECT ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PRIVATE velmar_options)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  _velmar_use_library_pch(${target})
endfunction()

# The tests' own sources compile at -O1 in the optimised builds: at -O3 the
# optimiser takes two thirds of a test file's compile (GoogleTest's macros
# and the tables of cases expand to large bodies) and the tests' run time is
# spent in the libraries, which keep the product's flags.
set(VELMAR_TEST_OPTIMIZE "$<$<CONFIG:Release,RelWithDebInfo>:-O1>")
# GCC 12 in the sanitizer build reports members of std::function inside
# <regex> as maybe uninitialized in the tests' sources (a false positive of
# its flow analysis through the sanitizer's checks at -O1); the optimised
# build keeps the warning.
if(VELMAR_SANITIZE)
  list(APPEND VELMAR_TEST_OPTIMIZE
    "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-maybe-uninitialized>")
endif()

# GoogleTest's headers are compiled once into a precompiled header that every
# test executable reuses. Its owner is a small test executable of its own, so
# the header is built with exactly the flags the tests use (an executable's
# position-independent flags differ from a library's).
function(_velmar_test_pch)
  if(TARGET velmar_test_pch)
    return()
  endif()
  add_executable(velmar_test_pch ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(velmar_test_pch PRIVATE GTest::gtest GTest::gmock GTest::gtest_main velmar_options)
  target_compile_options(velmar_test_pch PRIVATE ${VELMAR_GCC12_STRING_WARNINGS} ${VELMAR_TEST_OPTIMIZE})
  target_precompile_headers(velmar_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

function(velmar_test name)
  if(NOT VELMAR_BUILD_TESTS)
    return()
  endif()
  _velmar_test_pch()
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;CORPUS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(target test_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} velmar::testing GTest::gtest GTest::gmock GTest::gtest_main velmar_options)
  target_precompile_headers(${target} REUSE_FROM velmar_test_pch)
  target_compile_options(${target} PRIVATE ${VELMAR_GCC12_STRING_WARNINGS} ${VELMAR_TEST_OPTIMIZE})
  # A test executable's sources compile in batches of ten, one translation
  # unit each: most of a test file's compile is the headers it shares with the
  # files beside it, so a batch parses them once. The files of one executable
  # therefore keep their file-local names distinct.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 10)
  # Discovered twice where some tests read the corpus: the filters split the
  # executable's tests between the two labels.
  set(unit_filter)
  if(ARG_CORPUS)
    list(JOIN ARG_CORPUS ":" corpus_filter)
    _velmar_discover_tests(${target} ${name} corpus ${ARG_TIMEOUT} "${corpus_filter}")
    set(unit_filter "-${corpus_filter}")
  endif()
  if(NOT ARG_CORPUS STREQUAL "*")
    _velmar_discover_tests(${target} ${name} unit ${ARG_TIMEOUT} "${unit_filter}")
  endif()
endfunction()

# The tests of `target` that `filter` selects (all where it is empty), with
# the labels `name` and `kind`; VELMAR_TEST_LABEL tells ZB_REQUIRE_CORPUS the
# kind. A list value does not survive the discovery script's PROPERTIES, so
# the discovery gives every test the label `kind` and a ctest include file of
# our own, run after the tests are added, sets both labels on the tests the
# discovery lists (it leaves out names with square brackets, which keep
# `kind` alone).
function(_velmar_discover_tests target name kind timeout filter)
  set(filter_args)
  if(filter)
    set(filter_args TEST_FILTER "${filter}")
  endif()
  set(list_var ${target}_${kind}_TESTS)
  gtest_discover_tests(${target}
    ${filter_args}
    TEST_LIST ${list_var}
    PROPERTIES TIMEOUT ${timeout} LABELS ${kind} ENVIRONMENT "VELMAR_TEST_LABEL=${kind}"
    DISCOVERY_TIMEOUT 60)
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${kind}_labels.cmake)
  file(WRITE ${labels_file}
    "if(${list_var})\n  set_tests_properties(\${${list_var}} PROPERTIES LABELS \"${name};${kind}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
endfunction()

function(velmar_benchmark name)
  if(NOT VELMAR_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark velmar_options)
endfunction()

#   velmar_fuzzer(<name> SOURCES <files...> DEPS <targets...>)
#     A libFuzzer target `fuzz_<name>`, built only with VELMAR_BUILD_FUZZERS.
function(velmar_fuzzer name)
  if(NOT VELMAR_BUILD_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS} velmar_options)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
