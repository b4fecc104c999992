# Shared compile settings for every project target.
function(nocterra_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(NOCTERRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per layer: every .cpp of src/<layer> but an executable's main.cpp, linked to
# the given libraries.
function(nocterra_add_layer layer)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(nocterra_${layer} STATIC ${sources})
  target_include_directories(nocterra_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(nocterra_${layer} ${ARGN})
  nocterra_target_defaults(nocterra_${layer})
endfunction()

# Makes a layer's library the QML module `uri` (version 1.0): the types its headers mark with
# QML_ELEMENT, and the files given after QML_FILES and RESOURCES (further arguments go to
# qt_add_qml_module). The module lies in the resources under qrc:/qt/qml/<uri as a path>, the
# folder Qt 6.5 and later search by default (on Qt 6.4 an engine adds it: addNocterraImportPath).
# Its static plugin, nocterra_<layer>plugin, registers it in the program that links it. Its
# types build on Qt Quick's (items, sizes, colours): the module depends on QtQuick and on the
# modules after DEPENDENCIES, so that qmllint reads their types with it.
function(nocterra_add_qml_module layer uri)
  cmake_parse_arguments(PARSE_ARGV 2 module "" "" "DEPENDENCIES")
  qt_add_qml_module(nocterra_${layer} URI ${uri} VERSION 1.0 RESOURCE_PREFIX /qt/qml
                    DEPENDENCIES QtQuick ${module_DEPENDENCIES} ${module_UNPARSED_ARGUMENTS})
endfunction()

# One test executable per layer: every *_test.cpp of tests/<layer>, run by ctest as one process
# (a process per case would spend most of the time starting processes). It links the layer's
# library when there is one (tools/ has none) and the libraries given after the layer. The tests
# listed after SLOW (GoogleTest names, Suite.Test) run in real time: each is a ctest entry of its
# own, labelled slow (`ctest -LE slow` leaves them out), and the layer's entry runs the rest.
# Files matching the regular expression after EXCLUDE belong to another executable.
function(nocterra_add_test_suite layer)
  cmake_parse_arguments(PARSE_ARGV 1 suite "" "EXCLUDE" "SLOW")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*_test.cpp)
  if(suite_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${suite_EXCLUDE}")
  endif()
  add_executable(${layer}_tests ${sources})
  if(TARGET nocterra_${layer})
    target_link_libraries(${layer}_tests PRIVATE nocterra_${layer})
  endif()
  target_link_libraries(${layer}_tests PRIVATE nocterra_test_support ${suite_UNPARSED_ARGUMENTS})
  nocterra_target_defaults(${layer}_tests)
  set(others "")
  foreach(slow IN LISTS suite_SLOW)
    add_test(NAME ${layer}:${slow} COMMAND ${layer}_tests --gtest_filter=${slow})
    set_tests_properties(${layer}:${slow} PROPERTIES LABELS slow
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    string(APPEND others ":${slow}")
  endforeach()
  if(others)
    string(SUBSTRING "${others}" 1 -1 others)
    add_test(NAME ${layer} COMMAND ${layer}_tests --gtest_filter=-${others})
  else()
    add_test(NAME ${layer} COMMAND ${layer}_tests)
  endif()
  set_tests_properties(${layer} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
