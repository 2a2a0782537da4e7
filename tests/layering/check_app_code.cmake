# Fails, naming each file and line, when the code under SOURCE_DIR calls past the platform layer.
# Text after "//" is not looked at.
# Each entry: a regular expression, "|", and what to use instead.
set(_forbidden
    "#include <(unistd|fcntl|dirent|signal|filesystem|sys/[a-z_]+)\\.?h?>|the platform's fs, task or program modules"
    "#include <(sdbus-c\\+\\+|dbus|systemd|webp|openssl|plist|libheif|stb)/|the platform's notify, media, value or system modules"
    "#include <(png|jpeglib|tiffio|qrencode|sndfile|dlfcn|poll|spawn)\\.h>|the platform's media, task or program modules"
    "std::(_Exit|exit|quick_exit)[ (]|platform::exitImmediately or the application's termination"
    "fmt::(print|printf|fprintf|sprintf|format)[ (]|platform::log, platform::writeStandardError or the formatting helpers"
    "(^|[^a-zA-Z_:])(std::)?(printf|fprintf|sprintf|snprintf|puts)[ (]|platform::log or the formatting helpers"
    "(^|[^a-zA-Z_])(std::)?(strto[a-z]+|atoi|atol|atoll|atof)[ (]|platform::Value's number readers"
    "std::(getenv|system)[ (]|the platform's modules")

file(GLOB_RECURSE _files "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(_found "")
foreach(_file IN LISTS _files)
    # One list element per line: the characters that CMake lists give a meaning are masked.
    file(READ "${_file}" _text)
    string(REPLACE ";" "<semicolon>" _text "${_text}")
    string(REPLACE "[" "<" _text "${_text}")
    string(REPLACE "]" ">" _text "${_text}")
    string(REPLACE "\n" ";" _lines "${_text}")
    set(_number 0)
    foreach(_line IN LISTS _lines)
        math(EXPR _number "${_number} + 1")
        # A comment may name what the code must not call ("puts it back").
        string(REGEX REPLACE "//.*$" "" _code "${_line}")
        foreach(_entry IN LISTS _forbidden)
            string(REGEX MATCH "^(.*)\\|([^|]*)$" _split "${_entry}")
            set(_pattern "${CMAKE_MATCH_1}")
            set(_instead "${CMAKE_MATCH_2}")
            if(_code MATCHES "${_pattern}")
                file(RELATIVE_PATH _relative "${SOURCE_DIR}/.." "${_file}")
                string(APPEND _found "${_relative}:${_number}: ${_line}\n    use ${_instead}\n")
            endif()
        endforeach()
    endforeach()
endforeach()

if(_found)
    message(FATAL_ERROR "the application's code goes past the platform layer:\n${_found}")
endif()
