cmake_minimum_required(VERSION 3.20)

# The layering checks themselves: a small tree under WORK_DIR with one allowed upward include
# and planted faults; both checks must fail, naming every planted line and only those.

file(REMOVE_RECURSE "${WORK_DIR}")
file(WRITE "${WORK_DIR}/docs/layers.md"
     "| file | includes | why |\n|---|---|---|\n"
     "| `app/entry.cpp` | `settings/settings_window.h` | allowed |\n"
     "| `app/gone.cpp` | `menu/custom_menu.h` | a row no file needs |\n")
file(WRITE "${WORK_DIR}/app/entry.cpp" "#include \"settings/settings_window.h\"\n")
file(WRITE "${WORK_DIR}/rules/planted.cpp"
     "#include \"platform/value.h\"\n#include \"app/app_delegate.h\"\n#include <unistd.h>\n")
file(WRITE "${WORK_DIR}/menu/planted.h"
     "#pragma once\n#include \"settings/settings_view_controller.h\"\n")
file(WRITE "${WORK_DIR}/settings/planted.cpp"
     "// puts it back\n#include \"platform/sim/desktop/desktop_state.h\"\n#include <webp/encode.h>\n")
file(WRITE "${WORK_DIR}/service/planted.cpp" "#include \"app/constants.h\"\n")

function(expect_failure name expected_lines unexpected)
    execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    # CMake wraps long message lines: compare with every run of white space as one space.
    string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
    if(result EQUAL 0)
        message(FATAL_ERROR "${name} passed a tree with planted faults:\n${out}")
    endif()
    foreach(line IN LISTS expected_lines)
        string(FIND "${out}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${name} did not name ${line}:\n${out}")
        endif()
    endforeach()
    string(FIND "${out}" "${unexpected}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "${name} named ${unexpected}, which is allowed:\n${out}")
    endif()
endfunction()

expect_failure(check_layers
    "rules/planted.cpp:2: app/app_delegate.h;menu/planted.h:2: settings/settings_view_controller.h;settings/planted.cpp:2: platform/sim/desktop/desktop_state.h;service/planted.cpp:1: app/constants.h;app/gone.cpp includes menu/custom_menu.h"
    "app/entry.cpp"
    -DROOT=${WORK_DIR} -DLAYERS_DOC=${WORK_DIR}/docs/layers.md -P ${SCRIPTS_DIR}/check_layers.cmake)

foreach(folder rules settings)
    set(expected "")
    if(folder STREQUAL "rules")
        set(expected "rules/planted.cpp:3:")
    else()
        set(expected "settings/planted.cpp:3:")
    endif()
    expect_failure(check_app_code "${expected}" "planted.cpp:1:"
        -DSOURCE_DIR=${WORK_DIR}/${folder} -P ${SCRIPTS_DIR}/check_app_code.cmake)
endforeach()
