#pragma once

// A scripted person for tests: expectations are met in the order they were added, each
// matching a prompt by its kind and texts and answering it with steps ("press button 2",
// "tick the suppression box", "choose /a/b", "pick Copy Files To ... > Documents").
//
// Nothing here stops a test: a prompt that no expectation matches, or a step that cannot be
// carried out (no such button, an item the panel refuses, a missing menu item), is recorded
// as a failure naming what was shown, and the prompt is cancelled so the program goes on.
// A test asserts satisfied() and prints report(). Every prompt shown is recorded.

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {

// How an expectation matches a text: exactly (the default), by a part of it, or any text.
class TextMatch {
  public:
    TextMatch() = default;                                                         // any text
    TextMatch(std::string exact) : text_(std::move(exact)), mode_(Mode::Exact) {}  // NOLINT
    TextMatch(const char* exact) : TextMatch(std::string(exact)) {}                // NOLINT
    static TextMatch any() { return TextMatch(); }
    static TextMatch containing(std::string part);

    bool isAny() const { return mode_ == Mode::Any; }
    bool matches(std::string_view text) const;
    std::string describe() const;

  private:
    enum class Mode { Any, Exact, Contains };
    std::string text_;
    Mode mode_ = Mode::Any;
};

// What was shown and how the agent answered it.
struct PromptRecord {
    Prompt::Kind kind = Prompt::Kind::Alert;
    Presentation presentation = Presentation::Modal;
    std::string description;           // the prompt's own one-line description
    std::string messageText;           // an alert's message, a panel's message
    std::string informativeText;       // an alert's informative text
    std::string title;                 // a panel's title
    std::vector<std::string> buttons;  // an alert's buttons; a menu's title paths
    std::string menuTree;              // a menu's Menu::treeDescription()
    std::string answer;                // what was done, in words
};

class Expectation {
  public:
    // Further conditions on the prompt.
    Expectation& withInformativeText(TextMatch text);
    Expectation& withMessage(TextMatch text);  // a panel's message
    Expectation& withTitle(TextMatch text);    // a panel's title
    Expectation& withPrompt(TextMatch text);   // a panel's confirm button
    Expectation& shownAs(Presentation presentation);
    // Meets this many prompts in a row (1 by default).
    Expectation& times(int count);

    // Answer steps, carried out in order. Whatever is still showing after the last step is
    // cancelled (an expectation without steps just cancels).
    Expectation& press(int buttonNumber);  // 1 is the first button
    Expectation& press(std::string buttonTitle);
    Expectation& tickSuppression(bool ticked = true);
    Expectation& type(std::string text);                // into the accessory's text field
    Expectation& selectInPopUp(std::string itemTitle);  // in the accessory's pop-up button
    Expectation& clickAccessoryButton(std::string title);
    Expectation& choose(std::vector<std::string> paths);  // open panel
    Expectation& choose(std::string path) {
        return choose(std::vector<std::string>{std::move(path)});
    }
    // Tries to choose items that the panel must refuse; their acceptance is a failure.
    Expectation& chooseRefused(std::vector<std::string> paths);
    Expectation& saveAs(std::string path);     // save panel
    Expectation& pick(std::string titlePath);  // menu: "Copy Files To ... > Documents"
    Expectation& cancel();
    Expectation& then(std::function<void(Prompt&)> action);
    // For an expectation of a window (ScriptedUserAgent::expectWindow): one window command
    // (platform/ui/window_commands.h), carried out after the ones before it.
    Expectation& command(std::string line);

    std::string describe() const;

  private:
    friend class ScriptedUserAgent;
    struct Step {
        enum class Kind {
            Press,
            PressTitled,
            Suppress,
            Type,
            PopUp,
            Accessory,
            Choose,
            ChooseRefused,
            Save,
            Pick,
            Cancel,
            Custom
        };
        Kind kind;
        int number = 0;
        bool flag = false;
        std::string text;
        std::vector<std::string> paths;
        std::function<void(Prompt&)> custom;
        std::string describe() const;
    };
    Expectation(Prompt::Kind kind, TextMatch primary) : kind_(kind), primary_(std::move(primary)) {}
    bool matches(const Prompt& prompt) const;
    std::string describeWindowCommands() const;
    Expectation& add(Step step);

    Prompt::Kind kind_;
    bool anyPanel_ = false;
    TextMatch primary_;  // an alert's message text, a panel's message
    TextMatch informative_;
    TextMatch title_;
    TextMatch promptText_;
    bool checksPresentation_ = false;
    Presentation presentation_ = Presentation::Modal;
    int remaining_ = 1;
    std::vector<Step> steps_;
    // A window expectation matches no prompt: it waits for its window and acts on it.
    bool window_ = false;
    std::vector<std::string> windowCommands_;
};

class ScriptedUserAgent : public UserAgent {
  public:
    Expectation& expectAlert(TextMatch messageText = {});
    Expectation& expectOpenPanel(TextMatch message = {});
    Expectation& expectSavePanel(TextMatch message = {});
    // An open or a save panel.
    Expectation& expectPanel(TextMatch message = {});
    Expectation& expectMenu();

    // Commands for the ordinary window in front whose title matches: carried out from the run
    // loop once the expectations before this one were met and such a window shows.
    Expectation& expectWindow(TextMatch title = {});
    void answerPrompt(Prompt& prompt) override;
    void promptClosed(const Prompt& prompt) override;
    void windowShown(Window& window) override;

    // Moves the other agent's expectations to the end of this one's.
    void appendExpectationsOf(ScriptedUserAgent&& other);

    const std::vector<PromptRecord>& shown() const { return shown_; }
    const std::vector<std::string>& failures() const { return failures_; }
    // Expectations that prompts never met.
    std::vector<std::string> unmet() const;
    bool satisfied() const { return failures_.empty() && expectations_.empty(); }
    // The failures, the unmet expectations and what was shown, for a test's message.
    std::string report() const;

  protected:
    // Also writes each failure to the log (for programs answered from a script).
    void setLogsFailures(bool logs) { logsFailures_ = logs; }

  private:
    void fail(std::string message);
    std::string carryOut(const Expectation::Step& step, Prompt& prompt);
    // Posts the window commands at the front of the queue when their window shows.
    void scheduleWindowCommands();
    void carryOutWindowCommands();
    bool windowCommandsPosted_ = false;
    // Blocks posted to the run loop hold this weakly, so an agent gone stops them.
    std::shared_ptr<int> lifeToken_ = std::make_shared<int>(0);

    std::list<Expectation> expectations_;
    std::vector<PromptRecord> shown_;
    std::vector<std::string> failures_;
    bool logsFailures_ = false;
};

}  // namespace platform::ui
