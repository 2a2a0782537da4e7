// The pop-up road with MenuviaPro running as its own process: the person at the screen (the
// desktop stand-in) clicks or taps, MenuviaPro's event tap hears it over the session bus and
// drives the simulated Finder.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/locations.h"
#include "platform/pasteboard.h"
#include "platform/value.h"
#include "tests/app/support/app_processes.h"
#include "tests/app/support/pseudo_terminal.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using testing::kProcessTimeout;

constexpr std::uint64_t kCommandOption = 0x180000;

class PopUpProcessTest : public testing::AppProcessTest {
  protected:
    void SetUp() override {
        grantRoot();
        setStandardValue("MenuviaServiceProInstalled", true);
        photos_ = home() + "/Pictures";
        fs::create_directories(photos_);
        std::ofstream(photos_ + "/photo.png") << "x";
        ASSERT_EQ(desktop({"trust"}), 0);
        ASSERT_EQ(desktop({"open-window", photos_, "--bounds", "{{100, 100}, {600, 400}}"}), 0);
        ASSERT_EQ(desktop({"select", photos_ + "/photo.png"}), 0);
        ASSERT_EQ(desktop({"move-pointer", "--window", photos_}), 0);
    }

    // Runs the desktop stand-in; its exit status.
    static int desktop(const std::vector<std::string>& arguments) {
        testing::ChildProcess tool(std::string(MENUVIA_TOOLS_DIR) + "/desktop", arguments);
        tool.finish(kProcessTimeout);
        return tool.exitStatus();
    }

    // Whether the process posted Command-Option-C: the capture reached Finder.
    static bool copiedPathsBy(int pid) {
        for (const auto& posted : platform::desktop::postedEvents()) {
            const auto& event = posted.event;
            if (event.sourcePid == pid && event.type == platform::EventType::KeyDown &&
                event.keyCode == platform::keycode::C && event.flags == kCommandOption) {
                return true;
            }
        }
        return false;
    }

    static bool postedMiddlePressBy(int pid) {
        for (const auto& posted : platform::desktop::postedEvents()) {
            if (posted.event.sourcePid == pid &&
                posted.event.type == platform::EventType::OtherMouseDown) {
                return true;
            }
        }
        return false;
    }

    // Answers the launch's tip by typing "c", as a person would, then waits for the settings
    // window to ask for a command (it may have asked before the tip came, and asks again).
    static void answerLaunchAlerts(testing::PseudoTerminal& terminal) {
        ASSERT_TRUE(terminal.readUntil("Don't remind me next time", kProcessTimeout))
            << terminal.output();
        ASSERT_TRUE(terminal.readUntil("c cancels: ", kProcessTimeout)) << terminal.output();
        terminal.clear();
        ASSERT_TRUE(terminal.type("c"));
        ASSERT_TRUE(terminal.readUntil("show: ", kProcessTimeout)) << terminal.output();
        terminal.clear();
    }

    // A middle click from the person; the menu printed in the terminal and a typed choice
    // converts the photo.
    void clickAndChooseTheConversion(testing::PseudoTerminal& terminal) {
        fs::copy_file(fs::path(MENUVIA_BUNDLE_DIR) / "Contents/Resources/Blue Folder.png",
                      photos_ + "/photo.png", fs::copy_options::overwrite_existing);
        ASSERT_EQ(desktop({"middle-click"}), 0);
        ASSERT_TRUE(terminal.readUntil("(Return: none): ", kProcessTimeout)) << terminal.output();
        EXPECT_NE(terminal.output().find("Convert to webp format image"), std::string::npos);
        ASSERT_TRUE(terminal.type("Convert to webp format image"));
        EXPECT_TRUE(eventually([this] { return fs::exists(photos_ + "/photo.webp"); }));
    }

    std::string photos_;
};

TEST_F(PopUpProcessTest, AMiddleClickFromThePersonStartsTheCapture) {
    auto application = startMenuviaPro();
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    EXPECT_TRUE(eventually([pid] { return copiedPathsBy(pid); }));
}

// The whole road: a photo selected in Finder, a middle click, the menu, the chosen item.
TEST_F(PopUpProcessTest, TheMenusChoiceConvertsTheSelectedPhoto) {
    fs::copy_file(fs::path(MENUVIA_BUNDLE_DIR) / "Contents/Resources/Blue Folder.png",
                  photos_ + "/photo.png", fs::copy_options::overwrite_existing);
    const auto answers =
        session_.writeFile("answers", "menu -> pick \"Convert to webp format image\"\n");
    auto application = startMenuviaPro({"--answers", answers.string()});
    ASSERT_NE(waitUntilListening(), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    EXPECT_TRUE(eventually([this] { return fs::exists(photos_ + "/photo.webp"); }));
}

// Selected on the desktop with the person's tool, the icon is under the pointer: the middle click
// gives the selection's menu, not the desktop's empty-space menu.
TEST_F(PopUpProcessTest, ADesktopIconSelectedWithTheToolGetsTheSelectionMenu) {
    const std::string note = home() + "/Desktop/note.txt";
    fs::create_directories(home() + "/Desktop");
    std::ofstream(note) << "x";
    const auto answers = session_.writeFile("answers", "menu -> pick \"Copy Path\"\n");
    auto application = startMenuviaPro({"--answers", answers.string()});
    ASSERT_NE(waitUntilListening(), 0);
    ASSERT_EQ(desktop({"select", note}), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    EXPECT_TRUE(eventually(
        [&note] { return platform::Pasteboard::general().string().value_or("") == note; }));
}

// A pop-up over the desktop leaves Finder's keys with the desktop; a middle click over the front
// window afterwards is still for that window's selection, not the desktop's.
TEST_F(PopUpProcessTest, AfterADesktopPopUpTheFrontWindowGetsItsOwnSelectionsMenu) {
    const std::string note = home() + "/Desktop/note.txt";
    fs::create_directories(home() + "/Desktop");
    std::ofstream(note) << "x";
    const auto answers = session_.writeFile("answers", "menu times 2 -> pick \"Copy Path\"\n");
    auto application = startMenuviaPro({"--answers", answers.string()});
    ASSERT_NE(waitUntilListening(), 0);
    const auto copiedPath = [] { return platform::Pasteboard::general().string().value_or(""); };

    ASSERT_EQ(desktop({"select", note}), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    ASSERT_TRUE(eventually([&] { return copiedPath() == note; })) << copiedPath();
    ASSERT_EQ(desktop({"move-pointer", "--window", photos_}), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    EXPECT_TRUE(eventually([&] { return copiedPath() == photos_ + "/photo.png"; })) << copiedPath();
}

// Finder's answer holds one path a line, so a selected name with a line break reads as two
// lines; the first names another item, which the person did not choose.
TEST_F(PopUpProcessTest, ASelectedNameWithALineBreakOpensNoMenu) {
    const std::string odd = home() + "/Odd";
    fs::create_directories(odd);
    std::ofstream(odd + "/victim") << "x";
    std::ofstream(odd + "/victim\ntail.txt") << "x";
    const auto answers = session_.writeFile("answers", "menu -> pick \"Copy Path\"\n");
    auto application = startMenuviaPro({"--answers", answers.string()});
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    auto general = platform::Pasteboard::general();
    general.clearContents();
    general.setString("a note the person copied");

    ASSERT_EQ(desktop({"open-window", odd}), 0);
    ASSERT_EQ(desktop({"select", odd + "/victim\ntail.txt"}), 0);
    ASSERT_EQ(desktop({"move-pointer", "--window", odd}), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    EXPECT_TRUE(waitForLog("MenuviaPro", "cannot be captured", pid));
    EXPECT_EQ(general.string().value_or(""), "a note the person copied");
}

// Finder answers after the capture has given up: its late copies must not stay on the person's
// clipboard.
TEST_F(PopUpProcessTest, ASlowFindersLateAnswerLeavesThePersonsClipboardAsItWas) {
    auto application = startMenuviaPro();
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    auto general = platform::Pasteboard::general();
    general.clearContents();
    general.setString("a note the person copied");
    general.setData({1, 2, 3}, platform::pasteboard_type::PNG);
    general.writeURLs({"https://example.org/menu"});
    const auto before = general.items();
    ASSERT_EQ(before.size(), 2u);

    ASSERT_EQ(desktop({"slow-finder", "1000"}), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    ASSERT_TRUE(eventually([pid] { return copiedPathsBy(pid); }));
    ASSERT_TRUE(platform::desktop::waitForFinderActions(kProcessTimeout));
    EXPECT_TRUE(eventually([&] { return general.items() == before; }));
}

TEST_F(PopUpProcessTest, AThreeFingerTapBecomesMenuviaProsOwnMiddleClick) {
    auto application = startMenuviaPro();
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    ASSERT_EQ(desktop({"three-finger-tap"}), 0);
    EXPECT_TRUE(eventually([pid] { return postedMiddlePressBy(pid) && copiedPathsBy(pid); }));
}

// Revoking trust, as a person does with the desktop tool, times the running tap out; without trust
// the program switches its pop-up menu off.
TEST_F(PopUpProcessTest, RevokedTrustTimesTheTapOutAndSwitchesThePopUpMenuOff) {
    auto application = startMenuviaPro();
    const int pid = waitUntilListening();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(standardValue("enableMenuviaContextMenu").boolValue());
    ASSERT_EQ(desktop({"untrust"}), 0);
    EXPECT_TRUE(eventually([] {
        const auto value = standardValue("enableMenuviaContextMenu");
        return !value.isNull() && !value.boolValue();
    }));
    ASSERT_EQ(desktop({"trust"}), 0);
    ASSERT_EQ(desktop({"middle-click"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(copiedPathsBy(pid));
}

// A person at a terminal: the launch's prompts are answered by typing, while the program goes on
// hearing the session's mouse.
TEST_F(PopUpProcessTest, InATerminalTheMenuIsPrintedAndATypedChoiceConverts) {
    testing::PseudoTerminal terminal(menuviaProExecutable(), {});
    ASSERT_TRUE(terminal.started());
    answerLaunchAlerts(terminal);
    clickAndChooseTheConversion(terminal);
    EXPECT_EQ(terminal.finish(), 0) << terminal.output();
}

// Trust granted after the start: the launch switched the pop-up menu off and says so; turning
// it on in the settings window, typed in the terminal, starts the tap.
TEST_F(PopUpProcessTest, TrustGrantedAfterTheStartTakesThePopUpSwitch) {
    ASSERT_EQ(desktop({"untrust"}), 0);
    testing::PseudoTerminal terminal(menuviaProExecutable(), {});
    ASSERT_TRUE(terminal.started());
    answerLaunchAlerts(terminal);
    EXPECT_FALSE(standardValue("enableMenuviaContextMenu").boolValue());
    EXPECT_TRUE(findLog("MenuviaPro", "not trusted for Accessibility").has_value());
    ASSERT_EQ(desktop({"trust"}), 0);
    for (const char* command : {"tab General", "switch Open the Menuvia menu separately"}) {
        ASSERT_TRUE(terminal.type(command));
        ASSERT_TRUE(terminal.readUntil("show: ", kProcessTimeout)) << terminal.output();
        terminal.clear();
    }
    EXPECT_TRUE(standardValue("enableMenuviaContextMenu").boolValue());
    clickAndChooseTheConversion(terminal);
    EXPECT_EQ(terminal.finish(), 0) << terminal.output();
}

TEST_F(PopUpProcessTest, ThePersonsToolReportsWhatItDidAndRefusesBadInput) {
    EXPECT_NE(desktop({"open-window", "relative/folder"}), 0);
    EXPECT_NE(desktop({"select", photos_ + "/photo.png", home() + "/elsewhere.png"}), 0);
    EXPECT_NE(desktop({"alert-volume", "2"}), 0);
    EXPECT_NE(desktop({"move-pointer", "--window", home() + "/not-open"}), 0);
    ASSERT_EQ(desktop({"move-pointer", "250", "260"}), 0);
    EXPECT_EQ(platform::cursorPosition(), (platform::Point{250, 260}));
    testing::ChildProcess session(std::string(MENUVIA_TOOLS_DIR) + "/desktop", {"session"});
    const auto lines = session.finish(kProcessTimeout);
    bool showsSelection = false;
    for (const auto& line : lines) {
        showsSelection = showsSelection || line.find("selected: photo.png") != std::string::npos;
    }
    EXPECT_TRUE(showsSelection);
}

}  // namespace
}  // namespace menuvia
