# Shared compile settings for every project target.
function(nocterra_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(NOCTERRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per layer: every .cpp of src/<layer>, linked to the given libraries.
function(nocterra_add_layer layer)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(nocterra_${layer} STATIC ${sources})
  target_include_directories(nocterra_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(nocterra_${layer} ${ARGN})
  nocterra_target_defaults(nocterra_${layer})
endfunction()

# One test executable per layer: every *_test.cpp of tests/<layer>, run by ctest as one process
# (a process per case would spend most of the time starting processes). It links the layer's
# library when there is one (tools/ has none) and the given libraries.
function(nocterra_add_test_suite layer)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${layer}/*_test.cpp)
  add_executable(${layer}_tests ${sources})
  if(TARGET nocterra_${layer})
    target_link_libraries(${layer}_tests PRIVATE nocterra_${layer})
  endif()
  target_link_libraries(${layer}_tests PRIVATE nocterra_test_support ${ARGN})
  nocterra_target_defaults(${layer}_tests)
  add_test(NAME ${layer} COMMAND ${layer}_tests)
  set_tests_properties(${layer} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
