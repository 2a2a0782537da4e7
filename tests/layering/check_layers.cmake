# Fails, naming each file and line, when a library includes the headers of one above it or of
# one beside it. ROOT is the source tree; LAYERS_DOC the page whose table of upward includes
# lists the only ones allowed (a row: | `including file` | `included header` | why |). A row
# that no file needs any more fails too, so the page stays true.

cmake_minimum_required(VERSION 3.20)

# Each entry: a library's folder, "|", the folders whose headers it may include.
set(_layers
    "rules|rules platform"
    "app|app rules platform"
    "menu|menu app rules platform"
    "settings|settings app rules platform"
    "service|service platform")

set(_allowed "")
file(STRINGS "${LAYERS_DOC}" _doc_rows REGEX "^\\| `[a-z_/]+\\.(cpp|h)` \\| `[a-z_/]+\\.h` \\|")
foreach(_row IN LISTS _doc_rows)
    string(REGEX MATCH "^\\| `([a-z_/]+\\.(cpp|h))` \\| `([a-z_/]+\\.h)` \\|" _match "${_row}")
    list(APPEND _allowed "${CMAKE_MATCH_1}>${CMAKE_MATCH_3}")
endforeach()
set(_used "")

set(_found "")
foreach(_layer IN LISTS _layers)
    string(REGEX MATCH "^([a-z_]+)\\|(.*)$" _split "${_layer}")
    set(_library "${CMAKE_MATCH_1}")
    set(_below_text "${CMAKE_MATCH_2}")
    string(REPLACE " " ";" _below "${_below_text}")
    file(GLOB_RECURSE _files "${ROOT}/${_library}/*.cpp" "${ROOT}/${_library}/*.h")
    foreach(_file IN LISTS _files)
        file(RELATIVE_PATH _relative "${ROOT}" "${_file}")
        file(READ "${_file}" _text)
        string(REPLACE ";" "<semicolon>" _text "${_text}")
        string(REPLACE "\n" ";" _lines "${_text}")
        set(_number 0)
        foreach(_line IN LISTS _lines)
            math(EXPR _number "${_number} + 1")
            if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"(([a-z_]+)/[^\"]*)\"")
                continue()
            endif()
            set(_header "${CMAKE_MATCH_1}")
            set(_folder "${CMAKE_MATCH_2}")
            if(_header MATCHES "^platform/sim/")
                string(APPEND _found "${_relative}:${_number}: ${_header}\n"
                       "    the simulated platform is reached through the platform/ interfaces\n")
            elseif(_folder IN_LIST _below OR NOT _folder MATCHES "^(rules|app|menu|settings|service|platform)$")
                # Tests' and tools' headers are no library of the program.
            elseif("${_relative}>${_header}" IN_LIST _allowed)
                list(APPEND _used "${_relative}>${_header}")
            else()
                string(APPEND _found "${_relative}:${_number}: ${_header}\n"
                       "    ${_library}/ may include only: ${_below_text}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

foreach(_pair IN LISTS _allowed)
    if(NOT _pair IN_LIST _used)
        string(REPLACE ">" " includes " _said "${_pair}")
        string(APPEND _found "${LAYERS_DOC}: says ${_said}, which no longer happens\n")
    endif()
endforeach()

if(_found)
    message(FATAL_ERROR "a library reaches past its layer:\n${_found}")
endif()
