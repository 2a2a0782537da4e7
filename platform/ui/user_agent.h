#pragma once

// The person at the desktop. Whenever the system shows something a person must answer (an
// alert, an open or save panel, a menu popped up), the installed user agent is asked. It
// answers by acting on the prompt as a person would: pressing a button, ticking the
// suppression box, typing into an accessory text field, choosing items in a panel, picking a
// menu item, or cancelling. It may answer at once or later (answersLater): a modal run then
// keeps the main run loop turning until the answer comes.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class Alert;
class Menu;
class OpenPanel;
class Prompt;
class SavePanel;
class Window;

class UserAgent {
  public:
    virtual ~UserAgent() = default;

    // Every kind of prompt, when the agent answers them alike.
    virtual void answerPrompt(Prompt& prompt) = 0;
    // One kind of prompt; each goes to answerPrompt unless the agent treats it apart.
    virtual void answerAlert(Alert& alert);
    virtual void answerOpenPanel(OpenPanel& panel);
    virtual void answerSavePanel(SavePanel& panel);
    virtual void answerMenu(Menu& menu);

    // True when the agent may leave a prompt showing and answer it later from the run loop.
    // A prompt that an agent without later answers leaves unanswered is dismissed.
    virtual bool answersLater() const { return false; }
    // The prompt stopped showing (answered, or ended by the program or by termination).
    virtual void promptClosed(const Prompt& prompt) { (void)prompt; }
    // An ordinary window (no alert or panel) came to the front, where a person can work in it
    // (platform/ui/window_commands.h).
    virtual void windowShown(Window& window) { (void)window; }
};

// Runs block from the main run loop once the completion of the prompt that is closing has run:
// what an agent does on promptClosed that must see what the completion did (a row an add made)
// waits with this, since that completion is queued only after promptClosed returns.
void afterClosedPromptCompletion(std::function<void()> block);

// The agent of the process: the one installed, else one that cancels everything.
std::shared_ptr<UserAgent> currentUserAgent();
// Installs an agent; nullptr installs the cancelling default again.
void installUserAgent(std::shared_ptr<UserAgent> agent);

// Installs an agent for a scope and restores the former one after it.
class ScopedUserAgent {
  public:
    explicit ScopedUserAgent(std::shared_ptr<UserAgent> agent);
    ~ScopedUserAgent();
    ScopedUserAgent(const ScopedUserAgent&) = delete;
    ScopedUserAgent& operator=(const ScopedUserAgent&) = delete;

  private:
    std::shared_ptr<UserAgent> former_;
};

// The agent a program should use, in this order: an answer script (answersFile, else
// $MENUVIA_ANSWERS): the script-file agent; kind "terminal" or "cancel" (else
// $MENUVIA_USER_AGENT with one of those words): that agent; standard input is a terminal: the
// terminal agent; otherwise the agent that cancels everything. An answer script that cannot be
// read is logged and everything is cancelled. The program's command line gives both
// (platform/ui/command_line.h).
std::shared_ptr<UserAgent> chooseDefaultUserAgent(const std::optional<std::string>& answersFile,
                                                  const std::optional<std::string>& kind);
// Chooses as above and installs the result.
void installDefaultUserAgent(const std::optional<std::string>& answersFile,
                             const std::optional<std::string>& kind);
// Once every line of the installed agent's answer script is carried out and the program has no
// work left (nothing waiting on the main run loop but repeating timers, no global work), the
// application terminates as it does when asked to quit. Without an answer script, says so in
// the log and does nothing.
void quitWhenAnswerScriptIsDone();

}  // namespace platform::ui
