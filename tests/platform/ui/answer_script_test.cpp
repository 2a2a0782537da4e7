// Answer scripts: their line format, the agent that answers from a script file, the agent that
// cancels everything, and the choice of a program's agent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/cancelling_user_agent.h"
#include "platform/ui/command_line.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"
#include "platform/ui/script_file_user_agent.h"
#include "platform/ui/terminal_user_agent.h"
#include "tests/platform/ui/agent_checks.h"

namespace {

using namespace platform::ui;
using menuvia::testing::agentSatisfied;

// Pairs one answer-script line with the one description the scripted agent must list as unmet
// after parsing it. The test compares whole strings, so the quoting, spacing and step order of the
// expectation text must match exactly.
struct ParsedCase {
    const char* line;
    const char* expectation;  // the parsed expectation's description
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ParsedCase& c, std::ostream* out) {
    *out << c.line;
}

class AnswerScriptLineTest : public ::testing::TestWithParam<ParsedCase> {};

// Parses one line into a fresh agent. No prompt is answered afterwards, so the parsed expectation
// is still unmet, and unmet() must hold exactly that one entry. ASSERT stops the check if parsing
// fails and prints the parser's error with it.
TEST_P(AnswerScriptLineTest, LineBecomesTheExpectation) {
    ScriptedUserAgent agent;
    std::string error;
    ASSERT_TRUE(parseAnswerScript(GetParam().line, agent, &error)) << error;
    EXPECT_EQ(agent.unmet(), std::vector<std::string>{GetParam().expectation});
}

// The cases cover a message match with a button number, "~" for a containment match, a sheet
// condition with several steps joined by "; ", an escaped quote inside quoted text, a trailing "#"
// comment that is dropped, and paths given bare, quoted with a space, or starting with "~". They
// also cover pop-up and save steps, a refused choose followed by a click, and a menu path that
// uses " > " between levels. Cases are named Line0, Line1 and so on by index, because the line
// text holds characters that gtest test names cannot take.
INSTANTIATE_TEST_SUITE_P(
    Lines, AnswerScriptLineTest,
    ::testing::Values(
        ParsedCase{"alert \"Warm reminder\" -> button 1",
                   "alert message \"Warm reminder\" -> press button 1"},
        ParsedCase{"alert ~\"Sonoma\" sheet -> suppress button \"OK\"",
                   "alert message containing \"Sonoma\" shown as sheet -> tick the suppression "
                   "box; press \"OK\""},
        ParsedCase{"alert * info \"e3\\\"b\" -> unsuppress text \"Pro jects\" button 2",
                   "alert informative \"e3\\\"b\" -> untick the suppression box; type \"Pro "
                   "jects\"; press button 2"},
        ParsedCase{"alert -> cancel  # comment", "alert -> cancel"},
        ParsedCase{"panel open title \"Allow Access\" -> choose /a/b \"/c d\" ~/e",
                   "open panel title \"Allow Access\" -> choose [/a/b, /c d, ~/e]"},
        ParsedCase{"panel save message ~\"x\" -> popup \"png\" save \"/t/untitled\"",
                   "save panel message containing \"x\" -> select \"png\" in the pop-up; save as "
                   "\"/t/untitled\""},
        ParsedCase{"panel prompt \"OK\" async -> refuse /a click \"Authority Root\"",
                   "panel prompt \"OK\" shown as asynchronous -> try to choose [/a] (refused); "
                   "click \"Authority Root\""},
        ParsedCase{"menu modal times 2 -> pick \"Copy Files To ... > Documents\"",
                   "menu shown as modal -> pick \"Copy Files To ... > Documents\""}),
    [](const auto& testCase) { return "Line" + std::to_string(testCase.index); });

// A script that must fail to parse, and a fragment its error message must contain. Fragments that
// start with "line N:" check that lines are counted from 1, with comment lines included in the
// count.
struct BadCase {
    const char* script;
    const char* error;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.script;
}

class AnswerScriptErrorTest : public ::testing::TestWithParam<BadCase> {};

// A failed parse must leave the agent with no expectations at all. In the last case the first line
// parses on its own, yet unmet() must still be empty.
TEST_P(AnswerScriptErrorTest, BadLineIsNamedAndNothingIsAdded) {
    ScriptedUserAgent agent;
    std::string error;
    EXPECT_FALSE(parseAnswerScript(GetParam().script, agent, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_TRUE(agent.unmet().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Errors, AnswerScriptErrorTest,
    ::testing::Values(BadCase{"dialog -> cancel", "line 1: unknown prompt kind dialog"},
                      BadCase{"window -> cancel", "line 1: unknown window command cancel"},
                      BadCase{"alert \"x\" button 1", "line 1: unknown condition button"},
                      BadCase{"# fine\nalert \"x\" ->", "line 2: no answer after \"->\""},
                      BadCase{"alert \"x -> button 1", "line 1: a quoted text is not closed"},
                      BadCase{"alert -> button 0", "must be a number from 1"},
                      BadCase{"alert -> press 1", "unknown step press"},
                      BadCase{"panel open -> choose", "missing a path"},
                      BadCase{"panel open colour red -> cancel", "unknown condition colour"},
                      BadCase{"alert -> cancel\nmenu -> pick ~\"x\"", "line 2:"}),
    [](const auto& testCase) { return "Script" + std::to_string(testCase.index); });

// Scripts and the files they name are written under the session fixture's home directory.
class ScriptFileTest : public menuvia::testing::SessionTest {};

// Each script line is used by the next prompt of its kind, in order. The alert line types into the
// accessory text field and then presses the first button. The panel line chooses the written
// directory. The menu line goes through "File Information" into its submenu and picks SHA1.
TEST_F(ScriptFileTest, ScriptFileAnswersPromptsInOrder) {
    // Writing a file inside the directory creates it, so the directory exists when the panel is
    // asked to choose it.
    session_.writeFile("folders/wanted/file.txt", "x");
    const std::string wanted = (session_.home() / "folders/wanted").string();
    const auto script = session_.writeFile("answers.txt",
                                           "# answers for one run\n"
                                           "alert \"Please give this directory a name:\" -> text "
                                           "\"Projects\" button 1\n"
                                           "panel open -> choose \"" +
                                               wanted +
                                               "\"\n"
                                               "menu -> pick \"File Information > SHA1\"\n");
    std::string error;
    // load returns a null pointer and fills error when it fails. ASSERT keeps the rest of the test
    // from using a null agent.
    auto agent = ScriptFileUserAgent::load(script, &error);
    ASSERT_TRUE(agent) << error;
    ScopedUserAgent installed(agent);

    Alert alert;
    alert.setMessageText("Please give this directory a name:");
    alert.addButton("OK");
    alert.addButton("Cancel");
    auto field = std::make_shared<TextField>(Rect{0, 0, 220, 20});
    alert.setAccessoryView(field);
    // The text step has already filled the accessory field by the time the first button press
    // returns kAlertFirstButtonReturn.
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    EXPECT_EQ(field->stringValue(), "Projects");

    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    EXPECT_EQ(panel->runModal(), kModalResponseOK);
    EXPECT_EQ(panel->url(), wanted);

    Menu menu;
    auto digests = std::make_shared<Menu>();
    std::string picked;
    for (const char* name : {"MD5", "SHA1"}) {
        digests->addItem(name).setHandler([&picked, name](UiObject&) { picked = name; });
    }
    menu.addItem("File Information").setSubmenu(digests);
    // popUp returns true only when an item was picked; the item's handler records which one.
    EXPECT_TRUE(menu.popUp(nullptr, Point{}));
    EXPECT_EQ(picked, "SHA1");
    // All three script lines have now been used, so the agent must report that it is satisfied.
    EXPECT_TRUE(agentSatisfied(*agent));

    // The script has run out: the next alert is cancelled and the log says why.
    platform::log::Capture log;
    // No script line is left, so this alert gets kModalResponseAbort instead of a button, and the
    // captured log names the unexpected alert.
    Alert extra;
    extra.setMessageText("Warm reminder");
    EXPECT_EQ(extra.runModal(), kModalResponseAbort);
    EXPECT_TRUE(log.contains("unexpected alert \"Warm reminder\""));
}

// A missing file gives a "cannot read" error. In a bad file, the error puts the file name before
// the line number, counting from the file's first line.
TEST_F(ScriptFileTest, UnreadableOrBadScriptIsReported) {
    std::string error;
    EXPECT_FALSE(ScriptFileUserAgent::load(session_.home() / "missing.txt", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    const auto bad = session_.writeFile("bad.txt", "alert -> button 1\nalert -> jump\n");
    EXPECT_FALSE(ScriptFileUserAgent::load(bad, &error));
    EXPECT_NE(error.find("bad.txt, line 2: unknown step jump"), std::string::npos) << error;
}

// Every test in this fixture runs with a CancellingUserAgent installed and a log capture. Both are
// fields, so they last for the whole test.
class CancellingAgentTest : public menuvia::testing::SessionTest {
  protected:
    ScopedUserAgent installed_{std::make_shared<CancellingUserAgent>()};
    platform::log::Capture log_;
};

// An OK/Cancel alert gets kAlertSecondButtonReturn and an OK-only alert gets kModalResponseAbort.
// Open and save panels are cancelled, no menu item is picked, and each prompt it could not answer
// is logged.
TEST_F(CancellingAgentTest, EverythingIsCancelledAndLogged) {
    Alert withCancel;
    withCancel.setMessageText("Warm reminder");
    withCancel.addButton("OK");
    withCancel.addButton("Cancel");
    EXPECT_EQ(withCancel.runModal(), kAlertSecondButtonReturn);

    Alert onlyOk;
    onlyOk.setMessageText("Done");
    onlyOk.addButton("OK");
    EXPECT_EQ(onlyOk.runModal(), kModalResponseAbort);  // no button means yes

    auto panel = std::make_shared<OpenPanel>();
    EXPECT_EQ(panel->runModal(), kModalResponseCancel);
    auto save = std::make_shared<SavePanel>();
    EXPECT_EQ(save->runModal(), kModalResponseCancel);
    Menu menu;
    // The handler fails the test if it ever runs, so popUp must return false without invoking any
    // item.
    menu.addItem("Copy Path").setHandler([](UiObject&) { FAIL() << "nothing may be picked"; });
    EXPECT_FALSE(menu.popUp(nullptr, Point{}));

    EXPECT_TRUE(log_.contains("nobody can answer alert \"Warm reminder\""));
    EXPECT_TRUE(log_.contains("nobody can answer open panel"));
    // The menu's log entry lists its item titles in brackets.
    EXPECT_TRUE(log_.contains("nobody can answer menu [Copy Path]"));
}

// Installing nullptr leaves a CancellingUserAgent as the current agent instead of no agent.
TEST_F(CancellingAgentTest, IsTheDefaultWhenNothingIsInstalled) {
    installUserAgent(nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<CancellingUserAgent>(currentUserAgent()));
}

// Both environment variables are cleared before and after each test. Values set here, or by the
// surrounding environment, then cannot change which agent is chosen.
class AgentChoiceTest : public menuvia::testing::SessionTest {
  protected:
    void SetUp() override {
        ::unsetenv("MENUVIA_ANSWERS");
        ::unsetenv("MENUVIA_USER_AGENT");
        // A valid one-line script, for the tests that need a readable answers file.
        script_ = session_.writeFile("answers.txt", "alert -> button 1\n").string();
    }
    void TearDown() override {
        ::unsetenv("MENUVIA_ANSWERS");
        ::unsetenv("MENUVIA_USER_AGENT");
    }
    // Builds argv with the program name first, parses it as the program's command line, and
    // reports whether chooseDefaultUserAgent returns the given agent type. For example,
    // {"--answers", path} becomes argv {"MenuviaPro", "--answers", path} with argc 3.
    template <typename Agent>
    static bool chooses(const std::vector<const char*>& arguments) {
        std::vector<const char*> argv;
        argv.reserve(arguments.size() + 1);
        argv.push_back("MenuviaPro");
        for (const char* argument : arguments) {
            argv.push_back(argument);
        }
        const auto line =
            parseCommandLine(static_cast<int>(argv.size()), argv.data(), "MenuviaPro", "test");
        const auto agent = chooseDefaultUserAgent(line.answers, line.userAgent);
        return std::dynamic_pointer_cast<Agent>(agent) != nullptr;
    }
    std::string script_;
};

// An answers file wins in three forms: a separate argument, the joined "--answers=" form even
// alongside "--user-agent=terminal", and the MENUVIA_ANSWERS variable with no arguments at all.
TEST_F(AgentChoiceTest, AnswersOptionOrEnvironmentChoosesTheScript) {
    EXPECT_TRUE(chooses<ScriptFileUserAgent>({"--answers", script_.c_str()}));
    const std::string joined = "--answers=" + script_;
    EXPECT_TRUE(chooses<ScriptFileUserAgent>({joined.c_str(), "--user-agent=terminal"}));
    ::setenv("MENUVIA_ANSWERS", script_.c_str(), 1);
    EXPECT_TRUE(chooses<ScriptFileUserAgent>({}));
}

// A script path that cannot be read falls back to the cancelling agent, not the terminal agent.
TEST_F(AgentChoiceTest, UnreadableScriptCancelsEverything) {
    EXPECT_TRUE(chooses<CancellingUserAgent>({"--answers", "/nonexistent/answers.txt"}));
}

// "--user-agent" takes "terminal" or "cancel", written joined or separate, and MENUVIA_USER_AGENT
// does the same. With neither set, an interactive standard input picks the terminal agent and any
// other input picks the cancelling agent.
TEST_F(AgentChoiceTest, ForcedKindsAndTheTerminalTest) {
    EXPECT_TRUE(chooses<TerminalUserAgent>({"--user-agent=terminal"}));
    EXPECT_TRUE(chooses<CancellingUserAgent>({"--user-agent", "cancel"}));
    ::setenv("MENUVIA_USER_AGENT", "terminal", 1);
    EXPECT_TRUE(chooses<TerminalUserAgent>({}));
    ::unsetenv("MENUVIA_USER_AGENT");
    // Otherwise the terminal decides.
    if (::isatty(STDIN_FILENO) == 1) {
        EXPECT_TRUE(chooses<TerminalUserAgent>({}));
    } else {
        EXPECT_TRUE(chooses<CancellingUserAgent>({}));
    }
}

}  // namespace
