// The README's examples, taken from README.md itself and typed into shells on pseudo-terminals
// as a person copies them, on a fresh home and a fresh session bus. A section's outcome is
// checked where the README names one; every block must end with status 0.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/workspace.h"
#include "tests/app/support/pseudo_terminal.h"
#include "tests/platform/notify/session_bus.h"
#include "tests/readme/readme_blocks.h"
#include "tests/readme/readme_person.h"
#include "tests/support/temp_session.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::CodeBlock;
using testing::PseudoTerminal;
using testing::TerminalPerson;

// Each single block, and each wait of the two-terminal run, gets up to a minute before it counts
// as failed.
constexpr std::chrono::milliseconds kBlockTimeout{60000};

std::string readmePath() {
    return std::string(MENUVIA_SOURCE_DIR) + "/README.md";
}

// The README's menu sample ends with the answer a person types.
std::string sampleMenuAnswer(const std::vector<CodeBlock>& blocks) {
    // The first line anywhere in the page that contains the menu prompt gives the text after it;
    // if none does, the empty result fails runExamples' assertion.
    const std::string prompt = "(Return: none): ";
    for (const auto& block : blocks) {
        for (const auto& line : block.lines) {
            if (const auto at = line.find(prompt); at != std::string::npos) {
                return line.substr(at + prompt.size());
            }
        }
    }
    return {};
}

// Each test gets a temporary session root and a private session bus. The working directory moves
// to a fake checkout whose build/release and scripts entries link to the real build and sources,
// so the README's relative paths resolve.
class ReadmeExamplesTest : public ::testing::Test {
  protected:
    ReadmeExamplesTest() : checkout_(session_.root() / "checkout") {
        // The README's paths are those of a checkout built with the release preset.
        fs::create_directories(checkout_ / "build");
        fs::create_directory_symlink(MENUVIA_BUILD_DIR, checkout_ / "build/release");
        fs::create_directory_symlink(fs::path(MENUVIA_SOURCE_DIR) / "scripts",
                                     checkout_ / "scripts");
        // Saved so the destructor can restore the directory the test started in.
        previous_ = fs::current_path();
        fs::current_path(checkout_);
    }

    ~ReadmeExamplesTest() override {
        fs::current_path(previous_);
        // Every listed application with a positive pid other than this process is killed, so
        // nothing a block started outlives the test.
        for (const auto& application : platform::Workspace::shared().runningApplications()) {
            if (application.pid > 0 && application.pid != ::getpid()) {
                ::kill(application.pid, SIGKILL);
            }
        }
    }

    std::string home() const { return session_.home().string(); }

    // What the README says a section's example leaves behind.
    std::function<bool()> outcomeOf(const std::string& section) const {
        // Only these sections have a checked result, given as a path under the fresh home; any
        // other section gets an empty function, which callers test before calling.
        const std::map<std::string, std::string> made{
            {"What it does", "Pictures/photo.webp"},
            {"The pop-up menu by hand", "Documents/photo.png"},
            {"Services by hand", "qr.png"},
        };
        const auto found = made.find(section);
        if (found == made.end()) {
            return {};
        }
        const std::string path = home() + "/" + found->second;
        // The path is captured by value so the check can run after this call returns, each time a
        // person polls it.
        return [path] { return fs::exists(path); };
    }

    static std::unique_ptr<PseudoTerminal> openTerminal() {
        // --norc keeps a user's bash startup file out of the shell the lines are typed into.
        auto terminal =
            std::make_unique<PseudoTerminal>("/bin/bash", std::vector<std::string>{"--norc"});
        EXPECT_TRUE(terminal->started());
        return terminal;
    }

    static void typeLines(PseudoTerminal& terminal, const std::vector<std::string>& lines,
                          bool endWithStatus) {
        for (std::size_t index = 0; index < lines.size(); ++index) {
            std::string line = testing::withoutComment(lines[index]);
            if (endWithStatus && index + 1 == lines.size()) {
                line += TerminalPerson::statusSuffix();
            }
            // A failed assertion here returns from this helper only, not from the calling test.
            ASSERT_TRUE(terminal.type(line));
        }
    }

    // A block typed into a terminal of its own; its status.
    int runBlock(const CodeBlock& block, const std::string& menuAnswer) {
        auto terminal = openTerminal();
        TerminalPerson person(*terminal, menuAnswer);
        typeLines(*terminal, block.lines, true);
        // The section's outcome, if any, serves as the done check: once it holds, the person types
        // quit.
        const int status = person.attendUntilStatus(kBlockTimeout, outcomeOf(block.section));
        EXPECT_EQ(status, 0) << block.section << ":\n" << person.transcript();
        return status;
    }

    // The two-terminal section: the first block opens a shell on a bus of its own and leaves
    // MenuviaPro running there; the second runs in another terminal on the address it printed.
    void runTwoTerminals(const CodeBlock& first, const CodeBlock& second,
                         const std::string& menuAnswer) {
        // Requires at least two lines in first: the shell-opening line, then one that prints the
        // bus address.
        auto firstTerminal = openTerminal();
        TerminalPerson firstPerson(*firstTerminal, menuAnswer);
        typeLines(*firstTerminal, {first.lines.front()}, false);
        // Clearing here drops everything printed so far, so the search for "unix:" only sees what
        // the second line prints.
        firstTerminal->clear();
        typeLines(*firstTerminal, {first.lines[1]}, false);
        ASSERT_TRUE(firstTerminal->readUntil("unix:", kBlockTimeout)) << firstTerminal->output();
        ASSERT_TRUE(firstTerminal->readUntil("\r\n", std::chrono::seconds(5)));
        const std::string& printed = firstTerminal->output();
        // The address runs from "unix:" to the first CR or LF after it; for example,
        // "unix:path=/tmp/x\r\n" gives "unix:path=/tmp/x".
        const auto start = printed.find("unix:");
        const std::string address =
            printed.substr(start, printed.find_first_of("\r\n", start) - start);
        firstTerminal->clear();
        // The remaining lines run in the nested shell with no status suffix, since that shell
        // stays busy with the app.
        typeLines(*firstTerminal, {first.lines.begin() + 2, first.lines.end()}, false);

        // The person answers the start's prompts before turning to the second terminal.
        const auto settled = std::chrono::steady_clock::now() + kBlockTimeout;
        // Waits until a reminder prompt has shown and the window's "show: " prompt is still
        // unanswered, or until a minute passes; a timeout raises no failure here, and later checks
        // catch it.
        while (std::chrono::steady_clock::now() < settled &&
               !(firstPerson.transcript().find("Don't remind me next time") != std::string::npos &&
                 firstPerson.atTheWindow())) {
            firstPerson.attend(std::chrono::milliseconds(200), {});
        }
        auto secondTerminal = openTerminal();
        TerminalPerson secondPerson(*secondTerminal, menuAnswer);
        // The bus address is exported first so the second block talks to the bus of the first
        // terminal's nested shell.
        ASSERT_TRUE(secondTerminal->type("export DBUS_SESSION_BUS_ADDRESS=" + address));
        typeLines(*secondTerminal, second.lines, true);
        const auto done = outcomeOf(first.section);
        int status = -1;
        const auto deadline = std::chrono::steady_clock::now() + kBlockTimeout;
        // Alternates 100 ms slices between the two people, so prompts the second block causes in
        // the first terminal, such as the menu, are answered while the second block waits for its
        // status.
        while (status < 0 && std::chrono::steady_clock::now() < deadline) {
            firstPerson.attend(std::chrono::milliseconds(100), done);
            status = secondPerson.attendUntilStatus(std::chrono::milliseconds(100), {});
        }
        EXPECT_EQ(status, 0) << secondPerson.transcript();
        // The person quits MenuviaPro once the menu's choice is done; the first shell then ends
        // the block.
        std::string end = "true";
        // The first terminal's status can only be asked once the app has quit, so the code waits
        // for "quitting" and then types a trivial command whose status must be 0.
        end += TerminalPerson::statusSuffix();
        const auto waitForQuit = std::chrono::steady_clock::now() + kBlockTimeout;
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < waitForQuit) {
            firstPerson.attend(std::chrono::milliseconds(200), done);
            ended = firstPerson.transcript().find("quitting") != std::string::npos;
        }
        EXPECT_TRUE(ended) << firstPerson.transcript() << "\n--- second terminal:\n"
                           << secondPerson.transcript();
        ASSERT_TRUE(firstTerminal->type(end));
        EXPECT_EQ(firstPerson.attendUntilStatus(kBlockTimeout, {}), 0) << firstPerson.transcript();
    }

    // Each of the two tests below calls this with one mode.
    void runExamples(bool twoTerminalSections);

    // Declared before checkout_, so it already exists when the constructor builds checkout_ from
    // its root.
    testing::TempSession session_;
    // Set up with the fixture, so it exists before any terminal opens.
    testing::PrivateSessionBus bus_;
    fs::path checkout_;
    fs::path previous_;
};

// Checks the filter against the real README, which must have at least five runnable blocks, and
// against one-line samples: the setup script, cmake and non-sh blocks are left out, and a plain
// command is kept.
TEST(ReadmeBlocksTest, OnlyMachineSetUpBuildsAndTheSuiteItselfAreLeftOut) {
    const auto blocks = testing::readCodeBlocks(readmePath());
    int runnable = 0;
    for (const auto& block : blocks) {
        runnable += testing::runsInTheSuite(block) ? 1 : 0;
    }
    EXPECT_GE(runnable, 5);
    EXPECT_FALSE(testing::runsInTheSuite({"", "sh", {"scripts/install-deps.sh"}}));
    EXPECT_FALSE(testing::runsInTheSuite({"", "sh", {"cmake --preset fuzz"}}));
    EXPECT_FALSE(testing::runsInTheSuite({"", "", {"1 Copy Path"}}));
    EXPECT_TRUE(testing::runsInTheSuite({"", "sh", {"build/release/tools/desktop session"}}));
    EXPECT_EQ(testing::withoutComment("desktop trust     # trust"), "desktop trust");
}

// Runs the README's blocks in order: the single-terminal ones, or the two-terminal sections.
void ReadmeExamplesTest::runExamples(bool twoTerminalSections) {
    const auto blocks = testing::readCodeBlocks(readmePath());
    // The answer comes from the sample block, which the loop itself skips because it is not sh.
    const std::string menuAnswer = sampleMenuAnswer(blocks);
    ASSERT_FALSE(menuAnswer.empty());
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const auto& block = blocks[index];
        if (!testing::runsInTheSuite(block)) {
            continue;
        }
        SCOPED_TRACE(block.section);
        // A shell-opening block pairs with the next runnable block, which must exist and share its
        // section; index jumps to that block, so the pair never runs as two single blocks. For
        // example, blocks 4 (opens a shell), 5 (a sample) and 6 (sh) pair 4 with 6, and the loop
        // goes on at 7.
        if (testing::opensAShell(block)) {
            std::size_t next = index + 1;
            while (next < blocks.size() && !testing::runsInTheSuite(blocks[next])) {
                ++next;
            }
            ASSERT_LT(next, blocks.size());
            ASSERT_EQ(blocks[next].section, block.section);
            index = next;
            // The single-terminal run skips each pair and the two-terminal run skips everything
            // else, so the two tests split the runnable blocks between them.
            if (!twoTerminalSections) {
                continue;
            }
            runTwoTerminals(block, blocks[index], menuAnswer);
        } else if (!twoTerminalSections) {
            runBlock(block, menuAnswer);
        } else {
            continue;
        }
        // The outcome is checked again after the block ends; a section without one gets an empty
        // function, which is false here.
        if (const auto outcome = outcomeOf(block.section)) {
            EXPECT_TRUE(outcome()) << block.section;
        }
    }
}

TEST_F(ReadmeExamplesTest, EveryExampleRunsAsWrittenOnAFreshHome) {
    runExamples(false);
}

TEST_F(ReadmeExamplesTest, ThePopUpSectionRunsInTwoTerminals) {
    runExamples(true);
}

}  // namespace
}  // namespace menuvia
