# Shared target helpers: warnings, platform modules, tests.

function(menuvia_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wimplicit-fallthrough)
  # GCC 12 reports false -Wrestrict and -Wnull-dereference hits inside libstdc++'s own string
  # and stream code at -O2 and above (GCC bug 105329 and relatives); they say nothing about ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(MENUVIA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# menuvia_platform_module(NAME <module> SOURCES ... [DEPS ...])
# Declares one module of the Linux platform layer as a static library menuvia_<module>.
function(menuvia_platform_module)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  set(target menuvia_${ARG_NAME})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  menuvia_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY MENUVIA_PLATFORM_MODULES ${target})
endfunction()

# menuvia_test(NAME <name> SOURCES ... [LIBS ...])
# One GoogleTest executable registered with CTest case by case.
function(menuvia_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE menuvia_test_support ${ARG_LIBS} GTest::gtest
                                            GTest::gmock)
  menuvia_warnings(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "MENUVIA_BUILD_DIR=${CMAKE_BINARY_DIR}"
                                  TIMEOUT 300)
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
macro(menuvia_add_subfolders)
  file(GLOB _menuvia_children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _menuvia_children)
  foreach(_child ${_menuvia_children})
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()
