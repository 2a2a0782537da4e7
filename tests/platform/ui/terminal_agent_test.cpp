// The terminal agent: prompts printed and answered from lines of input, in process through a
// pipe, and in a separate program run in a pseudo-terminal or with its input piped.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/runloop.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"
#include "platform/ui/terminal_user_agent.h"
#include "platform/ui/window.h"
#include "tests/support/temp_session.h"

namespace {

using namespace platform::ui;

// Each test gets an agent that reads answers from a pipe and prints into out_. It is installed as
// the user agent for the test's length, and type writes into the pipe as a person would. Two
// folders under the session home give panel tests something to choose.
class TerminalAgentTest : public menuvia::testing::SessionTest {
  protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        readFd_ = fds[0];
        writeFd_ = fds[1];
        // printed() returns everything the agent has written so far.
        agent_ = TerminalUserAgent::create(readFd_, out_);
        installed_ = std::make_unique<ScopedUserAgent>(agent_);
        session_.writeFile("top/wanted/file.txt", "x");
        session_.writeFile("top/other/file.txt", "y");
    }
    void TearDown() override {
        // Closing the write end first gives the reader end of input, so stopping it does not wait
        // on a line that never comes. The installation is dropped before the agent it holds.
        endInput();
        // The agent joins its reading thread as it goes, so the read end can be closed after it.
        installed_.reset();
        agent_.reset();
        ::close(readFd_);
    }

    void type(const std::string& text) {
        // The whole text goes in one write; the test fails if the pipe takes fewer bytes.
        ASSERT_EQ(::write(writeFd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void endInput() {
        // endInput can run twice, once in a test and again in TearDown; -1 marks the end as
        // already closed.
        if (writeFd_ >= 0) {
            ::close(writeFd_);
            writeFd_ = -1;
        }
    }
    // An absolute path under the session home, as typed answers and expected URLs need.
    std::string path(const std::string& relative) const {
        return (session_.home() / relative).string();
    }
    std::string printed() const { return out_.str(); }

    std::ostringstream out_;
    int readFd_ = -1;
    int writeFd_ = -1;
    std::shared_ptr<TerminalUserAgent> agent_;
    std::unique_ptr<ScopedUserAgent> installed_;
};

TEST_F(TerminalAgentTest, AlertIsPrintedAndAnsweredLineByLine) {
    Alert alert;
    alert.setMessageText("Please give this directory a name:");
    alert.setInformativeText("It shows in the menu.");
    alert.setShowsSuppressionButton(true);
    alert.suppressionButton().setTitle("Don't remind me next time");
    alert.addButton("OK");
    alert.addButton("Cancel");
    auto field = std::make_shared<TextField>(Rect{0, 0, 220, 20});
    field->setStringValue("~/Projects");
    alert.setAccessoryView(field);

    // "what" is not understood, "s" ticks the suppression box, "t My Projects" replaces the
    // field's text, "7" names no button, and "1" presses OK and ends the alert. All answers are
    // queued before runModal starts.
    type("what\ns\nt My Projects\n7\n1\n");
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    EXPECT_TRUE(alert.suppressionButton().isOn());
    EXPECT_EQ(field->stringValue(), "My Projects");
    const std::string out = printed();
    for (const char* expected :
         {"[alert] Please give this directory a name:", "It shows in the menu.", "(1) OK",
          "(2) Cancel", "[ ] Don't remind me next time",
          "text field (t TEXT types): \"~/Projects\"", "Return: OK", "not understood: what",
          "ticked", "there is no button 7"}) {
        // Prints the missing line and the whole output, so a failure shows what the agent wrote.
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
    }
}

TEST_F(TerminalAgentTest, ReturnPressesTheFirstButton) {
    Alert alert;
    alert.setMessageText("Warm reminder");
    alert.addButton("OK");
    alert.addButton("Cancel");
    // An empty line is Return.
    type("\n");
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
}

TEST_F(TerminalAgentTest, OpenPanelTakesPathsAndTellsWhyOneIsRefused) {
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setTitle("Allow Access");
    panel->setDirectory(path("top"));
    // The first line names a file, which this panel refuses and gives a reason for. The second,
    // "wanted", is taken relative to the panel's directory "top" and chosen.
    type("~/top/wanted/file.txt\nwanted\n");
    EXPECT_EQ(panel->runModal(), kModalResponseOK);
    EXPECT_EQ(panel->url(), path("top/wanted"));
    const std::string out = printed();
    EXPECT_NE(out.find("[open panel] Allow Access"), std::string::npos) << out;
    EXPECT_NE(out.find("choose: folders, one"), std::string::npos) << out;
    EXPECT_NE(out.find("does not let you choose files"), std::string::npos) << out;
}

// A typed line is one path, whatever it holds (a name with a newline cannot be typed).
TEST_F(TerminalAgentTest, TypedPathsKeepSpacesQuotesPipesAndOtherScripts) {
    const std::vector<std::string> names = {"with space", "double\"quote", "single'quote",
                                            "pipe|name", "Résumé 日本語"};
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    std::vector<std::string> paths;
    for (const auto& name : names) {
        session_.writeFile(name + "/file.txt", "x");
        paths.push_back(path(name));
        // Each path is written as one line with no quoting or escaping.
        type(paths.back() + "\n");
    }
    // The empty line ends the list of paths.
    type("\n");
    EXPECT_EQ(panel->runModal(), kModalResponseOK);
    EXPECT_EQ(panel->urls(), paths) << printed();
}

TEST_F(TerminalAgentTest, SeveralPathsEndWithAnEmptyLine) {
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(true);
    // The expected URLs keep the order in which the paths were typed.
    type(path("top/wanted") + "\n" + path("top/other") + "\n\n");
    EXPECT_EQ(panel->runModal(), kModalResponseOK);
    EXPECT_EQ(panel->urls(), (std::vector<std::string>{path("top/wanted"), path("top/other")}));
}

TEST_F(TerminalAgentTest, AccessoryButtonAndCancel) {
    auto panel = std::make_shared<OpenPanel>();
    auto accessory = std::make_shared<View>(Rect{0, 0, 650, 70});
    auto root = std::make_shared<Button>(Rect{10, 12, 100, 22}, "Authority Root");
    bool clicked = false;
    // The handler cancels the panel from inside its modal run, and that ends runModal with Cancel.
    root->setHandler([&](UiObject&) {
        clicked = true;
        panel->cancel();
    });
    accessory->addSubview(root);
    panel->setAccessoryView(accessory);
    // "b2" names no button; "b1" clicks the accessory view's only button.
    type("b2\nb1\n");
    EXPECT_EQ(panel->runModal(), kModalResponseCancel);
    EXPECT_TRUE(clicked);
    EXPECT_NE(printed().find("button b1: Authority Root"), std::string::npos) << printed();
    EXPECT_NE(printed().find("there is no button b2"), std::string::npos) << printed();

    // A second run of the same panel, ended with "c".
    type("c\n");
    EXPECT_EQ(panel->runModal(), kModalResponseCancel);
}

TEST_F(TerminalAgentTest, SavePanelWithFormatPopUp) {
    auto panel = std::make_shared<SavePanel>();
    panel->setDirectory(path("top"));
    panel->setNameFieldStringValue("untitled");
    panel->setAllowedFileTypes({"txt"});
    auto popUp = std::make_shared<PopUpButton>();
    popUp->addItems({"txt", "png"});
    // Choosing a pop-up item makes its title the panel's only allowed file type.
    popUp->setHandler(
        [&](UiObject&) { panel->setAllowedFileTypes({popUp->titleOfSelectedItem()}); });
    panel->setAccessoryView(popUp);
    // "p png" picks png, and the pop-up's handler switches the allowed type. The empty line then
    // accepts the shown name, so the file becomes untitled.png in top.
    type("p png\n\n");
    EXPECT_EQ(panel->runModal(), kModalResponseOK);
    EXPECT_EQ(panel->url(), path("top/untitled.png"));
}

TEST_F(TerminalAgentTest, MenuItemsByNumberOrTitles) {
    std::vector<std::string> picked;
    Menu menu;
    auto copyTo = std::make_shared<Menu>();
    for (const char* folder : {"Documents", "Downloads"}) {
        copyTo->addItem(folder).setHandler(
            [&picked, folder](UiObject&) { picked.push_back(folder); });
    }
    menu.addItem("Copy Files To ...").setSubmenu(copyTo);
    menu.addItem(MenuItem::separator());
    menu.addItem("Copy Path").setHandler([&picked](UiObject&) { picked.emplace_back("path"); });

    // "1.2" is the second item of item 1's submenu, Downloads. For the second popUp, "9" names no
    // item, so it asks again and takes "Copy Path" by title. The empty line makes the third popUp
    // return false with nothing picked.
    type("1.2\n9\nCopy Path\n\n");
    EXPECT_TRUE(menu.popUp(nullptr, Point{}));
    EXPECT_TRUE(menu.popUp(nullptr, Point{}));
    EXPECT_FALSE(menu.popUp(nullptr, Point{}));
    EXPECT_EQ(picked, (std::vector<std::string>{"Downloads", "path"}));
    EXPECT_NE(printed().find("    1.1 Documents"), std::string::npos) << printed();
    EXPECT_NE(printed().find("there is no item 9"), std::string::npos) << printed();
}

TEST_F(TerminalAgentTest, EndOfInputCancelsWhatIsOpenAndWhatComes) {
    // Input ends before any prompt, so both alerts get the second button, Cancel, and the output
    // reports the alert as cancelled.
    endInput();
    for (int i = 0; i < 2; ++i) {
        Alert alert;
        alert.setMessageText("Warm reminder");
        alert.addButton("OK");
        alert.addButton("Cancel");
        EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
    }
    EXPECT_NE(printed().find("(no more input) cancelled: alert \"Warm reminder\""),
              std::string::npos);
}

TEST_F(TerminalAgentTest, SheetWaitsForItsTurnAndCompletesFromTheRunLoop) {
    Window window(Rect{0, 0, 400, 300});
    auto sheet = std::make_shared<Alert>();
    sheet->setMessageText("sheet");
    std::optional<ModalResponse> answer;
    // The completion is reached only while the main run loop below turns, up to 10 seconds.
    sheet->beginSheetModalForWindow(window, [&](ModalResponse response) { answer = response; });
    type("1\n");
    platform::RunLoop::main().runUntil([&] { return answer.has_value(); }, platform::Seconds(10));
    EXPECT_EQ(answer, kAlertFirstButtonReturn);
}

// A window that a panel's completion changes is printed as the completion left it: the person
// sees the row an add made, not the window from before the panel closed.
TEST_F(TerminalAgentTest, TheWindowIsPrintedAgainAfterThePanelsCompletion) {
    Window window(Rect{0, 0, 400, 300});
    window.setTitle("before the add");
    window.makeKeyAndOrderFront();
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    bool completed = false;
    // The completion retitles the window, so the agent should print it again after the panel with
    // the new title.
    panel->begin([&](ModalResponse) {
        window.setTitle("after the add");
        completed = true;
    });
    type(path("top/wanted") + "\n");
    // Waits for the reprint as well as the completion, so the searches below see it.
    platform::RunLoop::main().runUntil(
        [&] { return completed && printed().find("[window] after the add") != std::string::npos; },
        platform::Seconds(10));
    const std::string out = printed();
    const auto panelShown = out.find("[open panel]");
    ASSERT_NE(panelShown, std::string::npos) << out;
    // Both searches start at the panel's prompt, so only window printings after it count.
    EXPECT_NE(out.find("[window] after the add", panelShown), std::string::npos) << out;
    EXPECT_EQ(out.find("[window] before the add", panelShown), std::string::npos) << out;
}

// As at start: one alert is shown at once and a reminder half a second later, in front of it.
// The reminder is answered first, so it is printed first; the other follows once it is gone.
TEST_F(TerminalAgentTest, PromptsQueuedTogetherArePrintedInTheOrderTheyAreAnswered) {
    Alert first;
    first.setMessageText("the request");
    first.addButton("OK");
    first.addButton("Cancel");
    Alert second;
    second.setMessageText("the reminder");
    second.addButton("OK");
    second.addButton("Cancel");
    std::optional<ModalResponse> secondAnswer;
    auto& loop = platform::RunLoop::main();
    // The reminder's runModal is started from the main run loop half a second in. The test
    // therefore relies on first.runModal turning that loop while it waits; the timer below also
    // fires only then.
    loop.postAfter(platform::Seconds(0.5), [&] { secondAnswer = second.runModal(); });
    // A person types what the terminal asks, once it asks: Cancel the reminder, OK the request.
    bool cancelledSecond = false;
    bool confirmedFirst = false;
    // A repeating 20 ms timer plays the person. It types each answer only after that prompt
    // appears in the output, so no answer is queued for the wrong alert.
    const auto person = loop.scheduleTimer(platform::Seconds(0.02), true, [&] {
        const std::string out = printed();
        if (!cancelledSecond && out.find("[alert] the reminder") != std::string::npos) {
            cancelledSecond = true;
            type("2\n");
        } else if (cancelledSecond && !confirmedFirst &&
                   out.find("[alert] the request", out.find("[alert] the reminder")) !=
                       std::string::npos) {
            confirmedFirst = true;
            type("1\n");
        }
    });
    // The request's answer is typed last, so this returns only after the reminder was cancelled.
    EXPECT_EQ(first.runModal(), kAlertFirstButtonReturn) << printed();
    loop.cancelTimer(person);
    EXPECT_EQ(secondAnswer, kAlertSecondButtonReturn) << printed();
    const std::string out = printed();
    const auto reminder = out.find("[alert] the reminder");
    ASSERT_NE(reminder, std::string::npos) << out;
    // Even the first printing of the request comes after the reminder: it was not shown before the
    // reminder came in front.
    EXPECT_GT(out.find("[alert] the request"), reminder) << out;
}

// Counts every starting position, stepping one past each match, so overlapping matches count too:
// "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The window is printed again only when it changed or the person asks ("show"); a prompt that
// left it as it was, or a command that could not be done, does not print it anew.
TEST_F(TerminalAgentTest, TheWindowIsPrintedAgainOnlyWhenItChanged) {
    Window window(Rect{0, 0, 400, 300});
    window.setTitle("kept");
    window.makeKeyAndOrderFront();
    // The trailing newline matches only a line that ends right after the title.
    const std::string shown = "[window] kept\n";
    ASSERT_EQ(occurrences(printed(), shown), 1u) << printed();

    Alert alert;
    alert.setMessageText("Warm reminder");
    alert.addButton("OK");
    type("\n");
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    // Names a control the window lacks. The command cannot be done, and the window must not be
    // printed anew.
    type("click Nothing\n");
    const auto sawAll = [&] {
        return printed().find("unchanged; show prints it") != std::string::npos &&
               printed().find("Nothing") != std::string::npos;
    };
    // Commands outside a modal run are handled while the main run loop turns, so the loop is
    // turned until both messages show.
    platform::RunLoop::main().runUntil(sawAll, platform::Seconds(10));
    EXPECT_TRUE(sawAll()) << printed();
    EXPECT_EQ(occurrences(printed(), shown), 1u) << printed();

    // "show" prints the window again although nothing changed.
    type("show\n");
    platform::RunLoop::main().runUntil([&] { return occurrences(printed(), shown) == 2; },
                                       platform::Seconds(10));
    window.setTitle("renamed");
    window.orderOut();
    // Renaming and showing the window again prints the new title once and never the old one.
    window.makeKeyAndOrderFront();
    EXPECT_EQ(occurrences(printed(), shown), 2u) << printed();
    EXPECT_EQ(occurrences(printed(), "[window] renamed\n"), 1u) << printed();
}

// The agent in a pseudo-terminal, in process: the test types on the terminal's master side and
// reads its slave side as the shell would once the program is gone.
class TerminalAgentInATerminalTest : public menuvia::testing::SessionTest {
  protected:
    void SetUp() override {
        // master_ is where the test types; slave_ is the terminal the agent reads.
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        // The shell's own opening of the terminal, read without blocking.
        shell_ = ::open(::ttyname(slave_), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(shell_, 0);
    }
    void TearDown() override {
        for (const int fd : {shell_, slave_, master_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    void type(const std::string& text) {
        ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // What the shell reads from the terminal until it holds text or the time is up.
    std::string shellReads(const std::string& text, std::chrono::milliseconds within) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (got.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            pollfd ready{shell_, POLLIN, 0};
            // The wait lasts at most the time left. A timeout or error loops back to the deadline
            // check, and a non-blocking read that finds nothing is skipped.
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[256];
            const ssize_t count = ::read(shell_, buffer, sizeof buffer);
            if (count > 0) {
                got.append(buffer, static_cast<std::size_t>(count));
            }
        }
        return got;
    }

    int master_ = -1;
    int slave_ = -1;
    int shell_ = -1;
};

// A person who reads "quitting" types the next command for the shell: the agent, still ending,
// must not take that line from the terminal.
TEST_F(TerminalAgentInATerminalTest, ALineTypedAfterQuittingIsLeftForTheShell) {
    std::ostringstream out;
    // The agent and the shell's descriptor read the same terminal, so a typed line goes to
    // whichever reads it first.
    auto agent = TerminalUserAgent::create(slave_, out);
    const ScopedUserAgent installed(agent);
    Window window(Rect{0, 0, 400, 300});
    window.makeKeyAndOrderFront();
    type("quit\n");
    const auto quitting = [&] { return out.str().find("quitting") != std::string::npos; };
    platform::RunLoop::main().runUntil(quitting, platform::Seconds(10));
    ASSERT_TRUE(quitting()) << out.str();

    // Typed after "quitting" is printed: only the shell's descriptor should get this line.
    type("echo next\n");
    EXPECT_NE(shellReads("echo next\n", std::chrono::seconds(5)).find("echo next"),
              std::string::npos);
}

// A program in a pseudo-terminal, as a person starts it.
struct Finished {
    // Everything the program wrote to standard output.
    std::string output;
    // The exit code from waitFor, or -1 if the program did not exit normally or never started.
    int status = -1;
};

std::string helperPath() {
    return UI_TERMINAL_HELPER;
}

// Reads from fd until the output holds text or the time is up.
bool readUntil(int fd, std::string& output, const std::string& text, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output.find(text) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd wanted{fd, POLLIN, 0};
        // A timeout or poll error loops back to the deadline check.
        if (::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[1024];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // End of file or a read error: the output can grow no further, so the result is whether
        // the text is already there.
        if (count <= 0) {
            return output.find(text) != std::string::npos;
        }
        output.append(buffer, static_cast<std::size_t>(count));
    }
    return true;
}

int waitFor(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code for a normal exit, or -1 when the child was ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the alert helper in a terminal of its own, answered by the test: no answer script, no
// forced agent, and the variables given set (a null value clears one). Its pid; master is the
// terminal's side the test reads and types on.
pid_t startHelperInATerminal(int& master,
                             std::initializer_list<std::pair<const char*, const char*>> setting) {
    // forkpty makes the new terminal the child's standard input, output, error and controlling
    // terminal, and gives the parent the master side. It returns -1 on failure, which callers
    // assert against.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::unsetenv("MENUVIA_ANSWERS");
        ::unsetenv("MENUVIA_USER_AGENT");
        for (const auto& [name, value] : setting) {
            if (value != nullptr) {
                ::setenv(name, value, 1);
            } else {
                ::unsetenv(name);
            }
        }
        // If exec fails, _exit(127) ends the child without running the test process's exit
        // handlers.
        const std::string program = helperPath();
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

TEST(TerminalProgramTest, ProgramInATerminalShowsTheAlertAndActsOnTheAnswer) {
    int master = -1;
    const pid_t child = startHelperInATerminal(master, {});
    ASSERT_GE(child, 0);
    std::string output;
    // "c cancels: " ends the prompt, so the whole alert has been printed by then.
    ASSERT_TRUE(readUntil(master, output, "c cancels: ")) << output;
    EXPECT_NE(output.find("[alert] Warm reminder"), std::string::npos) << output;
    EXPECT_NE(output.find("(2) Cancel"), std::string::npos) << output;
    EXPECT_NE(output.find("[ ] Don't remind me next time"), std::string::npos) << output;
    // Waits for "ticked" before sending Cancel with "2", so answers never run ahead of the
    // prompts.
    ASSERT_EQ(::write(master, "s\n", 2), 2);
    ASSERT_TRUE(readUntil(master, output, "ticked")) << output;
    ASSERT_EQ(::write(master, "2\n", 2), 2);
    // The helper prints its answer and whether suppression was ticked, then exits with 0.
    EXPECT_TRUE(readUntil(master, output, "suppressed: 1")) << output;
    EXPECT_NE(output.find("answer: 1001"), std::string::npos) << output;
    EXPECT_EQ(waitFor(child), 0);
    ::close(master);
}

// While the alert waits in the terminal, an ordinary log line goes to the log file only; a
// warning is printed on a line of its own and the question is asked again below it.
TEST(TerminalProgramTest, LogLinesDoNotCutThroughThePrompt) {
    const menuvia::testing::TempSession session;
    int master = -1;
    const pid_t child = startHelperInATerminal(
        master, {{"MENUVIA_LOG_FILE", nullptr}, {"HELPER_LOGS_WHILE_ASKING", "1"}});
    ASSERT_GE(child, 0);
    std::string output;
    ASSERT_TRUE(readUntil(master, output, "c cancels: ")) << output;
    // The output's length once the question was complete; the warning's line must start at or
    // after it.
    const auto asked = output.size();
    ASSERT_TRUE(readUntil(master, output, "a warning while asking")) << output;
    // The warning's line begins after the question, not on its line, and the question follows.
    const auto warning = output.find("a warning while asking");
    // The warning's line starts at the last newline before it.
    const auto lineStart = output.rfind('\n', warning);
    ASSERT_NE(lineStart, std::string::npos) << output;
    EXPECT_GE(lineStart, asked) << output;
    // The copy begins at the warning, so the next wait succeeds only on the question asked again
    // below it, not the first asking.
    std::string below = output.substr(warning);
    EXPECT_TRUE(readUntil(master, below, "c cancels: ", 5)) << below;
    output += below;
    // The ordinary log line must never reach the terminal.
    EXPECT_EQ(output.find("an ordinary line while asking"), std::string::npos) << output;
    ASSERT_EQ(::write(master, "1\n", 2), 2);
    EXPECT_TRUE(readUntil(master, output, "answer: 1000")) << output;
    EXPECT_EQ(waitFor(child), 0);
    ::close(master);
    // Both lines, with their levels, are looked for in the helper's log under the session root.
    const std::string logged = menuvia::testing::readFile(session.root() / "state" / "menuvia" /
                                                          "terminal_alert_helper.log");
    EXPECT_NE(logged.find("info: an ordinary line while asking"), std::string::npos) << logged;
    EXPECT_NE(logged.find("warning: a warning while asking"), std::string::npos) << logged;
}

// Runs the helper with standard input and output piped and no terminal. The input is written and
// closed, the output read to its end, and the exit status kept. Environment entries are NAME=VALUE
// strings; arguments follow the program name.
Finished runWithInput(const std::string& input, const std::vector<std::string>& environment,
                      const std::vector<std::string>& arguments) {
    int in[2];
    int out[2];
    Finished finished;
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
        // If a pipe cannot be made, the helper never runs, the output stays empty and the status
        // stays -1.
        return finished;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[1]);
        ::close(out[0]);
        ::unsetenv("MENUVIA_ANSWERS");
        ::unsetenv("MENUVIA_USER_AGENT");
        // putenv keeps the string itself, not a copy; the vector still holds it when exec runs.
        for (const auto& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        const std::string program = helperPath();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // All input is written before any output is read, then the write end is closed, so the helper
    // reaches end of input after the given lines.
    const ssize_t written = ::write(in[1], input.data(), input.size());
    (void)written;
    ::close(in[1]);
    // Reads until the helper closes its output or 20 seconds pass; waitFor then collects its
    // status.
    readUntil(out[0], finished.output, "\x04never");  // to the end of the output
    ::close(out[0]);
    finished.status = waitFor(child);
    return finished;
}

TEST(TerminalProgramTest, PipedInputWithTheTerminalAgentForced) {
    // MENUVIA_USER_AGENT=terminal makes the helper use the terminal agent on piped input, and "1"
    // answers with OK without suppression.
    const Finished forced = runWithInput("1\n", {"MENUVIA_USER_AGENT=terminal"}, {});
    EXPECT_EQ(forced.status, 0);
    EXPECT_NE(forced.output.find("[alert] Warm reminder"), std::string::npos) << forced.output;
    EXPECT_NE(forced.output.find("answer: 1000 suppressed: 0"), std::string::npos) << forced.output;

    // Piped input without a terminal and nothing forced: nobody answers, so it is cancelled.
    const Finished plain = runWithInput("1\n", {}, {});
    // No prompt is printed, and the helper reports the cancel.
    EXPECT_EQ(plain.output.find("[alert]"), std::string::npos) << plain.output;
    EXPECT_NE(plain.output.find("answer: 1001"), std::string::npos) << plain.output;
}

TEST(TerminalProgramTest, AnswerScriptOnTheCommandLine) {
    const menuvia::testing::TempSession session;
    const auto script =
        session.writeFile("answers.txt", "alert \"Warm reminder\" -> suppress button \"OK\"\n");
    const Finished finished = runWithInput("", {}, {"--answers", script.string()});
    EXPECT_NE(finished.output.find("answer: 1000 suppressed: 1"), std::string::npos)
        << finished.output;
}

}  // namespace
