#pragma once

// The agent of a person at a terminal: each prompt is printed (an alert's texts, its numbered
// buttons and suppression box; a panel's texts, options and folder; a menu's numbered items)
// and answered from lines read on the input, one command per line:
//   alerts  a button number (Return: the first button), "s" toggles the suppression box,
//           "t TEXT" types into the accessory's text field, "c" cancels;
//   panels  a path (absolute, "~/...", or a name in the shown folder) chooses or saves it;
//           with multiple selection one path per line and an empty line to confirm;
//           "b N" clicks the accessory's button N, "p TITLE" selects in its pop-up, "c" cancels;
//   menus   an item number such as 2 or 2.1, or titles joined by " > "; empty line: no pick.
// While no prompt waits and an ordinary window is in front (the settings window), lines are
// window commands (platform/ui/window_commands.h).
// While the agent lives it holds the terminal (platform/log.h): the program's log lines go to its
// log file only, except warnings and errors, which are printed on lines of their own before the
// question waiting is asked again.
// Lines are read on a thread of their own, which the agent ends and waits for when it goes, and
// are handled on the main run loop, so the program keeps running (notifications, timers) while a
// prompt waits. "quit", at any time, cancels what is open and ends the application, as Ctrl-C
// does; so does the end of the input (Ctrl-D) when the input is a terminal. Once the agent has
// said "quitting" it reads nothing more: what is typed next is the shell's. The end of any other
// input cancels what is open and everything shown later, and the program runs on.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {

class TerminalUserAgent : public UserAgent, public std::enable_shared_from_this<TerminalUserAgent> {
  public:
    // Reads from inputFd (not closed by the agent) and prints to out, which must outlive the
    // agent.
    static std::shared_ptr<TerminalUserAgent> create(int inputFd, std::ostream& out);
    // Standard input and standard output.
    static std::shared_ptr<TerminalUserAgent> create();
    ~TerminalUserAgent() override;

    void answerPrompt(Prompt& prompt) override;
    bool answersLater() const override { return true; }
    void promptClosed(const Prompt& prompt) override;
    // The window is printed; while no prompt waits, lines are window commands.
    void windowShown(Window& window) override;

  private:
    struct Input;
    struct HeldLines;
    TerminalUserAgent(int inputFd, std::ostream& out);
    void startReading();
    // Tells the reading thread to take nothing more from the input and waits for it to be done.
    void stopReading();
    static void readLines(Input& input, int fd, const std::function<void()>& wake);
    void handleInput();
    // Prints the prompt in front once the program has settled (see kSettleTime), or at once.
    void showCurrent();
    void showCurrentNow();
    void answerLine(Prompt& prompt, const std::string& line);
    void answerAlertLine(Alert& alert, const std::string& line);
    void answerPanelLine(SavePanel& panel, const std::string& line);
    void answerMenuLine(Menu& menu, const std::string& line);
    void say(const std::string& text);
    void holdTheTerminal();
    void releaseTheTerminal();
    std::string takeHeldLines();
    // Prints the warnings and errors logged since the last time, then asks again.
    void showHeldLines();
    // A line typed while no prompt waits: a command for the window in front.
    void answerWindowLine(const std::string& line);
    bool hasWindowAtHand() const;
    // Prints the window (after the problem a command met, if any) when it changed or always.
    void sayWindow(Window& window, const std::string& problem, bool always);
    // Prints the window once the run loop turns (after a closed prompt's completion ran).
    void showWindowLater();
    void cancelEverything(const std::string& why);
    // The input ended: on a terminal the person left, so the program ends too.
    void endOfInput();
    void quit();

    int inputFd_;
    std::ostream& out_;
    std::shared_ptr<Input> input_;
    std::vector<Prompt*> questions_;  // the current one first
    const Prompt* shownQuestion_ = nullptr;
    const Prompt* settling_ = nullptr;  // in front, waiting to be printed
    Seconds settlingSince_{0};
    bool settleCheckPending_ = false;
    std::vector<std::string> selection_;  // paths gathered for a multiple selection
    bool quitting_ = false;
    std::shared_ptr<HeldLines> held_;
    std::uint64_t holdToken_ = 0;
    std::string shownWindowText_;     // the window as last printed
    bool windowPrintedLast_ = false;  // nothing was printed after it
};

}  // namespace platform::ui
