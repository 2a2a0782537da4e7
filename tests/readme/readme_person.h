#pragma once

// A person at a terminal running MenuviaPro who answers as the README tells: the first start's
// reminders cancelled, the "Allow Access" panel chosen with Return, the menu answered with the
// README's sample answer, and `quit` once the example's work is done.

#include <chrono>
#include <functional>
#include <string>

#include "tests/app/support/pseudo_terminal.h"

namespace menuvia::testing {

class TerminalPerson {
  public:
    TerminalPerson(PseudoTerminal& terminal, std::string menuAnswer)
        : terminal_(terminal), menuAnswer_(std::move(menuAnswer)) {}

    // Reads for up to slice and answers the prompt shown last, if any; types `quit` once done
    // holds (once only).
    void attend(std::chrono::milliseconds slice, const std::function<bool()>& done);
    // Attends until the shell prints the status line that typed blocks end with; the status, or
    // -1 when the time is up.
    int attendUntilStatus(std::chrono::milliseconds timeout, const std::function<bool()>& done);

    // What a typed block ends with: prints its status as "BLOCK STATUS N ." (the typed line
    // itself echoes in lower case, so it is never mistaken for the result).
    static std::string statusSuffix() { return "; echo \"block status $? .\" | tr a-z A-Z"; }

    // Whether the settings window asks for a command and no prompt waits before it.
    bool atTheWindow() const { return seen_.find("show: ") != std::string::npos; }
    // Everything the terminal printed so far.
    const std::string& transcript() const { return transcript_; }

  private:
    int statusShown() const;

    PseudoTerminal& terminal_;
    std::string menuAnswer_;
    std::string seen_;
    std::string transcript_;
    bool quitTyped_ = false;
};

}  // namespace menuvia::testing
