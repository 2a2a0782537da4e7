#pragma once

// A program started on a pseudo-terminal of its own, as a person starts it from a shell: what
// it prints is read back, and lines are typed into it.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace menuvia::testing {

class PseudoTerminal {
  public:
    // Starts program with the arguments; started() tells whether it ran.
    PseudoTerminal(const std::string& program, const std::vector<std::string>& arguments);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool started() const { return child_ > 0 && terminal_ >= 0; }
    // Reads until what was printed since the last clear() holds one of the texts; its index, or
    // -1 when the time is up or the program closed its terminal.
    int readUntilAny(const std::vector<std::string>& texts, std::chrono::milliseconds timeout);
    bool readUntil(const std::string& text, std::chrono::milliseconds timeout) {
        return readUntilAny({text}, timeout) == 0;
    }
    // Types the line and Return.
    bool type(const std::string& line);
    // Ctrl-D at the start of a line: the end of the terminal's input.
    bool endInput();
    // Waits for the program to end by itself, reading what it prints meanwhile; its exit status,
    // or -1 when it still runs after timeout (or was ended by a signal).
    int waitForExit(std::chrono::milliseconds timeout);
    const std::string& output() const { return output_; }
    void clear() { output_.clear(); }
    // Ends the program as its terminal's window closing would; its exit status, or -1.
    int finish();

  private:
    pid_t child_ = -1;
    int terminal_ = -1;
    std::string output_;
};

}  // namespace menuvia::testing
