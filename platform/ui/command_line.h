#pragma once

// The command line of an application program, read once at start, before anything else runs:
//
//   PROGRAM [--answers FILE] [--quit-when-done] [--user-agent terminal|cancel] [DOCUMENT...]
//
// "--help" and "--version" print to standard output and end the program with status 0; an
// unknown option, a missing value or a value that is not allowed prints the error (naming the
// word) to standard error and ends the program with status 2. Nothing is started before.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct CommandLine {
    std::vector<std::string> documents;    // as given; made absolute by the program
    std::optional<std::string> answers;    // an answer script
    std::optional<std::string> userAgent;  // "terminal" or "cancel"
    bool quitWhenDone = false;             // end once the answer script and its work are done
};

// description is the program's one-line summary shown by --help.
CommandLine parseCommandLine(int argc, const char* const* argv, std::string_view programName,
                             std::string_view description);

// For a program that takes no arguments (it is started by the system): "--help" and "--version"
// as above; anything else is an error.
void parseEmptyCommandLine(int argc, const char* const* argv, std::string_view programName,
                           std::string_view description);

}  // namespace platform::ui
