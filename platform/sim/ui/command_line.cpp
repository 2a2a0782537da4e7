/*
 * Reads program arguments with CLI11: every program gets a version flag, parseCommandLine adds the
 * answer-script, quit and user-agent options and the documents into a CommandLine, and any help,
 * version or parse error prints its text and ends the process. parseEmptyCommandLine serves
 * programs that take no arguments but still answer to help and version.
 */
#include "platform/ui/command_line.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sim/core/version_flag.h"

namespace platform::ui {
namespace {

[[noreturn]] void finish(int status) {
    // Flushes every C output stream and ends the process with the given status; it never returns.
    std::fflush(nullptr);
    std::exit(status);
}

std::unique_ptr<CLI::App> programApp(std::string_view programName, std::string_view description) {
    auto app = std::make_unique<CLI::App>(std::string(description), std::string(programName));
    sim::addVersionFlag(*app, programName);
    return app;
}

// Help and version end the program with 0, a parse error with 2, as the tools do.
void parseOrExit(CLI::App& app, int argc, const char* const* argv, std::string_view programName) {
    // On success control returns to the caller with the bound fields filled.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        finish(0);
    } catch (const CLI::CallForVersion&) {
        std::fputs((app.version() + "\n").c_str(), stdout);
        finish(0);
    } catch (const CLI::ParseError& error) {
        // The precision argument prints exactly the view's characters, since a string_view need
        // not end in a null character.
        std::fprintf(stderr, "%.*s: %s\nRun with --help for more information.\n",
                     static_cast<int>(programName.size()), programName.data(), error.what());
        finish(2);
    }
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, std::string_view programName,
                             std::string_view description) {
    CommandLine line;
    const auto app = programApp(programName, description);
    app->add_option("--answers", line.answers,
                    "answer the program's prompts from this script (docs/user-agent.md)")
        ->option_text("FILE");
    app->add_flag("--quit-when-done", line.quitWhenDone,
                  "quit once every line of the answer script is carried out and its work is done");
    // Only terminal or cancel pass the check; any other value is a parse error and exits with 2.
    app->add_option("--user-agent", line.userAgent,
                    "who answers the prompts when no script does: terminal or cancel")
        ->check(CLI::IsMember({"terminal", "cancel"}));
    // The positional option collects every remaining argument in the order given.
    app->add_option("documents", line.documents, "files to open with the program")
        ->option_text("DOCUMENT...");
    parseOrExit(*app, argc, argv, programName);
    return line;
}

void parseEmptyCommandLine(int argc, const char* const* argv, std::string_view programName,
                           std::string_view description) {
    const auto app = programApp(programName, description);
    // With no options declared, any argument other than help or version is a parse error.
    parseOrExit(*app, argc, argv, programName);
}

}  // namespace platform::ui
