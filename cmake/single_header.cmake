# The framework as one header, build/single_include/vardex.h, written by
# tools/amalgamate.py and written again whenever a header of vardex/ (or the
# tool) changes; part of the default build. Setters may copy that one file
# into a package.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VARDEX_SINGLE_HEADER_DIR ${CMAKE_BINARY_DIR}/single_include)
file(GLOB_RECURSE vardex_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/vardex/*.h)
add_custom_command(
  OUTPUT ${VARDEX_SINGLE_HEADER_DIR}/vardex.h
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/amalgamate.py
          ${PROJECT_SOURCE_DIR}/vardex ${VARDEX_SINGLE_HEADER_DIR}/vardex.h
  DEPENDS ${vardex_headers} ${PROJECT_SOURCE_DIR}/tools/amalgamate.py
  COMMENT "Writing the single header single_include/vardex.h"
  VERBATIM)
add_custom_target(vardex_single_header ALL DEPENDS ${VARDEX_SINGLE_HEADER_DIR}/vardex.h)

# The single header as a library, for the programs the tests build on it.
add_library(vardex_single INTERFACE)
target_include_directories(vardex_single INTERFACE ${VARDEX_SINGLE_HEADER_DIR})
target_compile_features(vardex_single INTERFACE cxx_std_17)
add_dependencies(vardex_single vardex_single_header)

# vardex_single_header_twin(TARGET FOLDER): the program TARGET built again from
# the same sources with the same settings, on the single header instead of
# vardex/, into FOLDER under the same file name. The twin is named
# single_<TARGET>.
function(vardex_single_header_twin target folder)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(absolute_sources "")
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE source)
    list(APPEND absolute_sources ${source})
  endforeach()
  set(twin single_${target})
  add_executable(${twin} ${absolute_sources})
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_OPTIONS)
    get_target_property(value ${target} ${property})
    if(value)
      set_property(TARGET ${twin} PROPERTY ${property} ${value})
    endif()
  endforeach()
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(libraries)
    list(TRANSFORM libraries REPLACE "^vardex::vardex$" vardex_single)
    target_link_libraries(${twin} PRIVATE ${libraries})
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  set_target_properties(${twin} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${folder})
endfunction()
