#include "platform/ui/terminal_user_agent.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "accessory.h"
#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"
#include "terminal_render.h"

namespace platform::ui {
namespace {

// The longest a prompt waits to be printed for work due soon that may show one before it.
constexpr Seconds kSettleTime{1.0};
// How often the reader looks up from a quiet input to see whether it was told to stop: a read
// from a terminal cannot be interrupted portably, so it only reads what is already waiting.
constexpr int kStopCheckMilliseconds = 50;
// The longest an agent that goes waits for its reader to end: a read begun on a line that
// another reader of the terminal took first waits for the next line.
constexpr std::chrono::seconds kReaderEndWait{2};

std::string trimmed(const std::string& text) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), isSpace);
    return std::string(begin, end.base());
}

bool isNumber(const std::string& text) {
    return !text.empty() && text.size() < 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// "b3" or "b 3": the accessory button number; nullopt for other text.
std::optional<int> accessoryButtonNumber(const std::string& line) {
    if (line.size() < 2 || line[0] != 'b') {
        return std::nullopt;
    }
    const std::string rest = trimmed(line.substr(1));
    return isNumber(rest) ? std::optional<int>(std::stoi(rest)) : std::nullopt;
}

// "x TEXT" and "x" alone give TEXT (or ""); other lines nullopt.
std::optional<std::string> commandArgument(const std::string& line, char command) {
    if (line.empty() || line[0] != command || (line.size() > 1 && line[1] != ' ')) {
        return std::nullopt;
    }
    return line.size() > 2 ? line.substr(2) : std::string();
}

// The accessory commands every alert and panel takes: bN, p TITLE, t TEXT. Returns whether the
// line was one of them, with what happened in report.
bool answerAccessoryLine(Prompt& prompt, const std::string& line, std::string& report) {
    View* accessory = detail::accessoryOf(prompt);
    if (auto number = accessoryButtonNumber(line)) {
        const auto buttons = detail::accessoryButtons(accessory);
        if (*number < 1 || static_cast<std::size_t>(*number) > buttons.size()) {
            report = "there is no button b" + std::to_string(*number);
        } else if (!buttons[static_cast<std::size_t>(*number - 1)]->performClick()) {
            report = "that button is disabled";
        }
        return true;
    }
    if (auto title = commandArgument(line, 'p')) {
        auto* popUp = accessory != nullptr ? accessory->find<PopUpButton>() : nullptr;
        if (popUp == nullptr || !popUp->chooseItem(*title)) {
            report = "there is no pop-up item " + *title;
        }
        return true;
    }
    if (auto text = commandArgument(line, 't')) {
        auto* field = accessory != nullptr
                          ? accessory->find<TextField>(
                                [](const TextField& candidate) { return candidate.isEditable(); })
                          : nullptr;
        if (field == nullptr) {
            report = "there is no text field";
        } else {
            field->typeText(*text);
        }
        return true;
    }
    return false;
}

}  // namespace

struct TerminalUserAgent::Input {
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
    bool reading = false;
    // Set once the agent quits or goes: from then on the input belongs to whoever reads the
    // terminal next (the shell), so not a byte more is taken from it.
    std::atomic<bool> stopped = false;
    bool finished = false;  // the reading thread is done with the input
    std::condition_variable finishedChanged;
};

TerminalUserAgent::TerminalUserAgent(int inputFd, std::ostream& out)
    : inputFd_(inputFd), out_(out), input_(std::make_shared<Input>()) {}

TerminalUserAgent::~TerminalUserAgent() {
    stopReading();
    releaseTheTerminal();
}

std::shared_ptr<TerminalUserAgent> TerminalUserAgent::create(int inputFd, std::ostream& out) {
    std::shared_ptr<TerminalUserAgent> agent(new TerminalUserAgent(inputFd, out));
    agent->holdTheTerminal();
    return agent;
}

std::shared_ptr<TerminalUserAgent> TerminalUserAgent::create() {
    return create(STDIN_FILENO, std::cout);
}

void TerminalUserAgent::say(const std::string& text) {
    windowPrintedLast_ = false;
    out_ << text << std::flush;
}

void TerminalUserAgent::answerPrompt(Prompt& prompt) {
    // A modal prompt or a menu stops everything else, so it is answered first; sheets and
    // panels begun on their own wait for their turn.
    const bool blocks = prompt.presentation() == Presentation::Modal ||
                        prompt.presentation() == Presentation::PopUp;
    questions_.insert(blocks ? questions_.begin() : questions_.end(), &prompt);
    if (quitting_) {
        cancelEverything("(quitting) cancelled: ");
        return;
    }
    startReading();
    showCurrent();
    handleInput();
}

void TerminalUserAgent::promptClosed(const Prompt& prompt) {
    const bool wasCurrent = !questions_.empty() && questions_.front() == &prompt;
    std::erase(questions_, &prompt);
    if (shownQuestion_ == &prompt) {
        shownQuestion_ = nullptr;
    }
    if (settling_ == &prompt) {
        settling_ = nullptr;
    }
    if (wasCurrent) {
        selection_.clear();
    }
    if (questions_.empty()) {
        showWindowLater();
    }
}

void TerminalUserAgent::showCurrent() {
    if (questions_.empty() || questions_.front() == shownQuestion_) {
        return;
    }
    Prompt& current = *questions_.front();
    const Seconds now = platform::clock().now();
    if (settling_ != &current) {
        settling_ = &current;
        settlingSince_ = now;
    }
    // Work the program has scheduled for the next moments (a reminder half a second after
    // start) may show a modal prompt, which is answered before this one; waiting for it, bounded,
    // prints prompts in the order they are answered.
    const auto due = RunLoop::main().nextOneShotWorkIn();
    if (due && now + *due <= settlingSince_ + kSettleTime) {
        if (!settleCheckPending_) {
            settleCheckPending_ = true;
            const std::weak_ptr<TerminalUserAgent> agent = weak_from_this();
            RunLoop::main().postAfter(*due, [agent] {
                if (auto self = agent.lock()) {
                    self->settleCheckPending_ = false;
                    self->showCurrent();
                }
            });
        }
        return;
    }
    showCurrentNow();
}

void TerminalUserAgent::showCurrentNow() {
    if (questions_.empty() || questions_.front() == shownQuestion_) {
        return;
    }
    Prompt& current = *questions_.front();
    shownQuestion_ = &current;
    settling_ = nullptr;
    selection_.clear();
    say(detail::renderPrompt(current) + detail::renderHint(current));
}

void TerminalUserAgent::startReading() {
    {
        const std::lock_guard lock(input_->mutex);
        if (input_->reading) {
            return;
        }
        input_->reading = true;
    }
    if (::isatty(inputFd_) == 1) {
        say("(type quit, or press Ctrl-C, to end the program)\n");
    }
    const std::weak_ptr<TerminalUserAgent> agent = weak_from_this();
    const auto wake = [agent] {
        RunLoop::main().post([agent] {
            if (auto self = agent.lock()) {
                self->handleInput();
            }
        });
    };
    // The thread holds the input queue, not the agent. It is not joined: the installed agent
    // lives to the end of the program, where a reader that ended with its input would be left
    // unjoined; an agent that goes waits for it to be done with the input instead.
    std::thread([input = input_, fd = inputFd_, wake] {
        readLines(*input, fd, wake);
        const std::lock_guard lock(input->mutex);
        input->finished = true;
        input->finishedChanged.notify_all();
    }).detach();
}

void TerminalUserAgent::stopReading() {
    input_->stopped = true;
    std::unique_lock lock(input_->mutex);
    input_->finishedChanged.wait_for(lock, kReaderEndWait,
                                     [this] { return !input_->reading || input_->finished; });
}

// Waits for input while looking up for a stop, and reads only when something waits, so a read
// never sits blocked past the stop and takes a line typed for the next program.
void TerminalUserAgent::readLines(Input& input, int fd, const std::function<void()>& wake) {
    std::string pending;
    char buffer[4096];
    while (!input.stopped) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStopCheckMilliseconds);
        if (polled < 0 && errno != EINTR) {
            break;
        }
        if (polled <= 0 || input.stopped) {
            continue;
        }
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(count));
        bool gotLine = false;
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            pending.erase(0, end + 1);
            const std::lock_guard lock(input.mutex);
            input.lines.push_back(std::move(line));
            gotLine = true;
        }
        if (gotLine) {
            wake();
        }
    }
    if (input.stopped) {
        return;  // nobody waits for the rest
    }
    {
        const std::lock_guard lock(input.mutex);
        if (!pending.empty()) {
            input.lines.push_back(pending);
        }
        input.ended = true;
    }
    wake();
}

void TerminalUserAgent::handleInput() {
    while (!quitting_) {
        // Lines wait for a prompt or a window to answer, except "quit", which is taken at once.
        const bool wanted = !questions_.empty() || hasWindowAtHand();
        std::optional<std::string> line;
        bool ended = false;
        {
            const std::lock_guard lock(input_->mutex);
            if (!input_->lines.empty() && (wanted || trimmed(input_->lines.front()) == "quit")) {
                line = std::move(input_->lines.front());
                input_->lines.pop_front();
            }
            ended = input_->ended && input_->lines.empty();
        }
        if (!line) {
            if (ended) {
                endOfInput();
            }
            return;
        }
        const std::string text = trimmed(*line);
        if (text == "quit") {
            quit();
        } else if (questions_.empty()) {
            answerWindowLine(text);
        } else {
            // An answer typed ahead goes to the prompt it answers, printed first.
            showCurrentNow();
            answerLine(*questions_.front(), text);
            showCurrent();
        }
    }
}

void TerminalUserAgent::endOfInput() {
    if (::isatty(inputFd_) == 1) {
        quit();
    } else {
        cancelEverything("(no more input) cancelled: ");
    }
}

void TerminalUserAgent::quit() {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    // Before it is said: a person who reads it types to the shell, which must get every line.
    input_->stopped = true;
    say("\nquitting\n");
    cancelEverything("(quitting) cancelled: ");
    // From the run loop: the cancelled prompts' modal runs end first.
    RunLoop::main().post([] { Application::shared().terminate(); });
}

void TerminalUserAgent::cancelEverything(const std::string& why) {
    while (!questions_.empty()) {
        Prompt* prompt = questions_.front();
        say("\n" + why + prompt->describe() + "\n");
        prompt->dismiss();
        if (!questions_.empty() && questions_.front() == prompt) {
            questions_.erase(questions_.begin());
        }
    }
}

void TerminalUserAgent::answerLine(Prompt& prompt, const std::string& line) {
    if (line == "?") {
        shownQuestion_ = nullptr;
        return;
    }
    if (line == "c") {
        prompt.dismiss();
        return;
    }
    if (auto* alert = dynamic_cast<Alert*>(&prompt)) {
        answerAlertLine(*alert, line);
    } else if (auto* panel = dynamic_cast<SavePanel*>(&prompt)) {
        answerPanelLine(*panel, line);
    } else if (auto* menu = dynamic_cast<Menu*>(&prompt)) {
        answerMenuLine(*menu, line);
    }
}

void TerminalUserAgent::answerAlertLine(Alert& alert, const std::string& line) {
    std::string report;
    if (line.empty()) {
        alert.pressButton(std::size_t{0});
    } else if (isNumber(line)) {
        const int number = std::stoi(line);
        if (number < 1 || !alert.pressButton(static_cast<std::size_t>(number - 1))) {
            report = "there is no button " + line;
        }
    } else if (line == "s") {
        if (!alert.showsSuppressionButton()) {
            report = "there is no box to tick";
        } else {
            alert.suppressionButton().performClick();
            report = alert.suppressionButton().isOn() ? "ticked" : "unticked";
        }
    } else if (!answerAccessoryLine(alert, line, report)) {
        report = "not understood: " + line;
    }
    if (alert.isShowing()) {
        say((report.empty() ? "" : report + "\n") + detail::renderHint(alert));
    }
}

void TerminalUserAgent::answerPanelLine(SavePanel& panel, const std::string& line) {
    std::string report;
    auto* open = dynamic_cast<OpenPanel*>(&panel);
    if (answerAccessoryLine(panel, line, report)) {
        // done
    } else if (line.empty()) {
        report = open != nullptr && !selection_.empty() ? open->choose(selection_) : panel.ok();
        selection_.clear();
    } else if (open == nullptr) {
        report = panel.saveAs(line);
    } else if (!open->allowsMultipleSelection()) {
        report = open->choose({line});
    } else if (!open->isURLEnabled(line)) {
        report = "cannot choose " + line;
    } else {
        selection_.push_back(line);
        report = std::to_string(selection_.size()) + " chosen; an empty line confirms";
    }
    if (panel.isShowing()) {
        say((report.empty() ? "" : report + "\n") + detail::renderHint(panel));
    }
}

void TerminalUserAgent::answerMenuLine(Menu& menu, const std::string& line) {
    if (line.empty()) {
        menu.dismiss();
        return;
    }
    std::string reason;
    const MenuItem* item = nullptr;
    if (isNumber(line.substr(0, line.find('.')))) {
        // "2.1": the first item of the second item's submenu.
        const Menu* current = &menu;
        for (std::size_t start = 0; current != nullptr && start <= line.size();) {
            const std::size_t dot = std::min(line.find('.', start), line.size());
            const std::string part = line.substr(start, dot - start);
            item = isNumber(part) ? current->itemAt(std::stoi(part) - 1) : nullptr;
            if (item == nullptr) {
                break;
            }
            current = item->submenu().get();
            start = dot + 1;
        }
    } else {
        item = menu.itemAtTitlePath(splitTitlePath(line));
    }
    if (item == nullptr) {
        reason = "there is no item " + line;
    } else {
        menu.pick(*item, &reason);
    }
    if (menu.isShowing()) {
        say(reason + "\n" + detail::renderHint(menu));
    }
}

}  // namespace platform::ui
