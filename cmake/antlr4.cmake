# The ANTLR 4 tool and C++ runtime of the distribution (Debian packages
# antlr4 and libantlr4-runtime-dev), and a helper that generates a lexer,
# a parser, its listener and its visitor from grammar files at build time.
#
#   velmar_antlr4_generate(<out_var> NAMESPACE <ns> OUTPUT_DIR <dir>
#                          LEXER <file.g4> PARSER <file.g4>
#                          [PARSER_EDIT <script.awk>])
#     Sets <out_var> to the generated .cpp files in <dir>. The lexer and the
#     parser build their tables at their first object, not when the library
#     is loaded (antlr4_lazy_tables.awk). PARSER_EDIT names an awk script
#     that rewrites the generated parser source after that (invoked as
#     awk -v out=<edited file> -f <script> <source>).

include_guard(GLOBAL)

find_program(ANTLR4_TOOL NAMES antlr4 REQUIRED)
find_path(ANTLR4_INCLUDE_DIR antlr4-runtime.h PATH_SUFFIXES antlr4-runtime REQUIRED)
find_library(ANTLR4_RUNTIME_LIBRARY NAMES antlr4-runtime REQUIRED)

if(NOT TARGET antlr4::runtime)
  add_library(antlr4::runtime UNKNOWN IMPORTED)
  set_target_properties(antlr4::runtime PROPERTIES
    IMPORTED_LOCATION ${ANTLR4_RUNTIME_LIBRARY}
    INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${ANTLR4_INCLUDE_DIR}
    INTERFACE_INCLUDE_DIRECTORIES ${ANTLR4_INCLUDE_DIR})
endif()

function(velmar_antlr4_generate out_var)
  cmake_parse_arguments(ARG "" "NAMESPACE;OUTPUT_DIR;LEXER;PARSER;PARSER_EDIT" "" ${ARGN})
  get_filename_component(lexer_name ${ARG_LEXER} NAME_WE)
  get_filename_component(parser_name ${ARG_PARSER} NAME_WE)
  set(outputs
    ${ARG_OUTPUT_DIR}/${lexer_name}.cpp ${ARG_OUTPUT_DIR}/${lexer_name}.h
    ${ARG_OUTPUT_DIR}/${parser_name}.cpp ${ARG_OUTPUT_DIR}/${parser_name}.h
    ${ARG_OUTPUT_DIR}/${parser_name}Listener.cpp ${ARG_OUTPUT_DIR}/${parser_name}Listener.h
    ${ARG_OUTPUT_DIR}/${parser_name}BaseListener.cpp ${ARG_OUTPUT_DIR}/${parser_name}BaseListener.h
    ${ARG_OUTPUT_DIR}/${parser_name}Visitor.cpp ${ARG_OUTPUT_DIR}/${parser_name}Visitor.h
    ${ARG_OUTPUT_DIR}/${parser_name}BaseVisitor.cpp ${ARG_OUTPUT_DIR}/${parser_name}BaseVisitor.h)
  find_program(AWK_PROGRAM NAMES awk REQUIRED)
  set(lazy_tables ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/antlr4_lazy_tables.awk)
  set(lexer_source ${ARG_OUTPUT_DIR}/${lexer_name}.cpp)
  set(parser_source ${ARG_OUTPUT_DIR}/${parser_name}.cpp)
  set(edit_commands)
  foreach(source ${lexer_source} ${parser_source})
    list(APPEND edit_commands
      COMMAND ${AWK_PROGRAM} -v out=${source}.edited -f ${lazy_tables} ${source}
      COMMAND ${CMAKE_COMMAND} -E rename ${source}.edited ${source})
  endforeach()
  set(edit_depends ${lazy_tables})
  if(ARG_PARSER_EDIT)
    list(APPEND edit_commands
      COMMAND ${AWK_PROGRAM} -v out=${parser_source}.edited -f ${ARG_PARSER_EDIT} ${parser_source}
      COMMAND ${CMAKE_COMMAND} -E rename ${parser_source}.edited ${parser_source})
    list(APPEND edit_depends ${ARG_PARSER_EDIT})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIR}
    COMMAND ${ANTLR4_TOOL} -Dlanguage=Cpp -package ${ARG_NAMESPACE} -listener -visitor
            -o ${ARG_OUTPUT_DIR} -Xexact-output-dir ${ARG_LEXER} ${ARG_PARSER}
    ${edit_commands}
    DEPENDS ${ARG_LEXER} ${ARG_PARSER} ${edit_depends}
    COMMENT "Generating the ${parser_name} parser"
    VERBATIM)
  set(sources ${outputs})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(${out_var} ${sources} PARENT_SCOPE)
endfunction()
