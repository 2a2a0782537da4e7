/*
 * Tests the copy-to and move-to commands inside the process. A command gets access to the
 * destination and the items, brings the destination to the front in Finder, and puts the items'
 * file URLs on the general pasteboard. It then posts V with Command (copy) or Command-Option
 * (move) for the simulated Finder to paste. Mode pairs each direction with its rule action and its
 * custom action. The cases cover grant order, vanished items, bad requests, the Accessibility
 * reminder and the folder panel of the custom actions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/input/accessibility_alert.h"
#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/runloop.h"
#include "platform/ui/panels.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/app/send_files/finder_paste_checks.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace fsys = std::filesystem;
namespace ui = platform::ui;

// One direction of the command: the action whose destination comes from the request, the action
// that asks for the destination with a panel, and whether the items stay where they were.
struct Mode {
    const char* ruleAction;
    const char* customAction;
    bool isCopy;
};
const Mode kCopy{"copyFilesTo", "copyFilesToCustom", true};
const Mode kMove{"moveFilesTo", "moveFilesToCustom", false};

// Gives the parameter the name copy or move in failure messages.
void PrintTo(const Mode& mode, std::ostream* out) {
    *out << (mode.isCopy ? "copy" : "move");
}

// Returns the folder of the first window that finderWindows lists, or "" when none is open; the
// tests treat that window as the front one.
std::string frontFinderFolder() {
    const auto windows = platform::desktop::finderWindows();
    return windows.empty() ? std::string() : windows.front().folder.string();
}

class SendFilesTest : public CommandTest {
  protected:
    // Every test starts trusted and with an empty event record, so postedKeys sees only the events
    // of this test.
    SendFilesTest() {
        trustAccessibility(true);
        platform::desktop::clearPostedEvents();
    }

    // Three items of one folder, with names that need care on their way through URLs and
    // argument vectors.
    std::vector<std::string> makeItems(const std::string& folder) {
        return {writeFile(folder + "/one.txt", "first"), writeFile(folder + "/two words.txt"),
                writeFile(folder + "/na\xc3\xafve \"q\" 'x'.md")};
    }
    // Returns the sorted file names, so lists built in any order compare equal. For example,
    // {"/h/B/x", "/h/A/a"} gives {"a", "x"}.
    static std::vector<std::string> namesOf(const std::vector<std::string>& paths) {
        std::vector<std::string> names;
        names.reserve(paths.size());
        for (const auto& path : paths) {
            names.push_back(fsys::path(path).filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The destination may be given relative to the home, as in "~/Documents", or as an absolute
    // path.
    static Value request(const char* action, const std::string& list, const std::string& toPath) {
        Value request;
        request.set("Action", action);
        request.set("SelectedFilesUrl", list);
        request.set("ToPath", toPath);
        return request;
    }
    // Nothing pasted means two things: no key event was posted and the general pasteboard holds no
    // file URLs.
    static void expectNothingPasted() {
        EXPECT_TRUE(postedKeys().empty());
        EXPECT_TRUE(generalPasteboardFileUrls().empty());
    }
};

class CopyOrMoveToRuleFolder : public SendFilesTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(CopyOrMoveToRuleFolder, FinderPastesTheItemsIntoTheRealDocumentsFolder) {
    const Mode mode = GetParam();
    const auto items = makeItems("Source");
    const std::string documents = makeFolder("Documents");
    grant(documents);
    grant(inHome("Source"));
    enterSandbox();
    // What was on the pasteboard before is replaced, not added to.
    auto pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    // The pasteboard is seeded with the Documents URL, which must be gone after the command.
    pasteboard.writeURLs(fileUrlsOf({documents}));

    app().executeAction(request(mode.ruleAction, fileUrlList(items, true), "~/Documents"));

    EXPECT_EQ(frontFinderFolder(), documents);
    EXPECT_EQ(generalPasteboardFileUrls(), fileUrlsOf(items));
    EXPECT_EQ(postedKeys(), findersPaste(mode.isCopy));
    // The same names, and one.txt still holds "first", so the paste carried the real files.
    EXPECT_EQ(entriesOf(documents), namesOf(items));
    EXPECT_EQ(readFile(documents + "/one.txt"), "first");
    // A copy keeps every source item; a move removes every one.
    for (const auto& item : items) {
        EXPECT_EQ(fsys::exists(item), mode.isCopy) << item;
    }
    EXPECT_TRUE(soundsPlayed().empty());
}

// Each instance is named after its rule action, for example copyFilesTo.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, CopyOrMoveToRuleFolder, ::testing::Values(kCopy, kMove),
                         [](const auto& param) { return std::string(param.param.ruleAction); });

TEST_F(SendFilesTest, DestinationIsGrantedBeforeTheFolderOfTheItems) {
    const auto items = makeItems("Source");
    const std::string documents = makeFolder("Documents");
    enterSandbox();
    // Each access panel offers only the item asked for and its parents, so granting in the
    // wrong order fails.
    user().expectOpenPanel().chooseRefused({inHome("Source")}).choose(documents);
    user().expectOpenPanel().chooseRefused({documents}).choose(inHome("Source"));

    // The second argument is the copy flag: true here with kCopy, false with kMove in the other
    // tests, as sendFilesToCustom takes mode.isCopy.
    app().sendFilesTo(request(kCopy.ruleAction, fileUrlList(items), "~/Documents"), true);

    EXPECT_EQ(entriesOf(documents), namesOf(items));
}

TEST_F(SendFilesTest, ItemsOfTwoFoldersAskOnlyForTheFolderOfTheFirst) {
    const std::string first = writeFile("A/first.txt");
    const std::string second = writeFile("B/second.txt");
    const std::string documents = makeFolder("Documents");
    grant(documents);
    // Only A is granted. B is never granted, yet the test expects no prompt.
    grant(inHome("A"));
    enterSandbox();

    app().sendFilesTo(request(kCopy.ruleAction, fileUrlList({first, second}, true), "~/Documents"),
                      true);

    EXPECT_EQ(entriesOf(documents), (std::vector<std::string>{"first.txt", "second.txt"}));
    // shown() being empty means no prompt came up, even for the second item's folder.
    EXPECT_TRUE(user().shown().empty()) << user().report();
}

TEST_F(SendFilesTest, ItemsThatHaveGoneAreLeftOut) {
    const std::string gone = writeFile("A/gone.txt");
    const auto items = makeItems("B");
    const std::string documents = makeFolder("Documents");
    // The vanished item goes first in the list, and the log names it as item 1, so the log counts
    // items from one.
    std::vector<std::string> listed{gone};
    listed.insert(listed.end(), items.begin(), items.end());
    const std::string list = fileUrlList(listed, true);
    fsys::remove(gone);
    grant(documents);
    grant(inHome("B"));
    enterSandbox();
    platform::log::Capture log;

    // Here the destination is an absolute path, not one starting with "~".
    app().sendFilesTo(request(kMove.ruleAction, list, documents), false);

    EXPECT_EQ(entriesOf(documents), namesOf(items));
    // Only the three remaining items reach the pasteboard.
    EXPECT_EQ(generalPasteboardFileUrls(), fileUrlsOf(items));
    EXPECT_TRUE(log.contains("item 1 of the list names nothing that exists"));
}

// Finder pastes into its front window, so without the destination there nothing is pasted at
// all rather than into a folder nobody chose.
TEST_F(SendFilesTest, WithoutTheDestinationInFrontNothingIsPasted) {
    enum class Access { Refused, GrantedHome, AlreadyGranted };
    struct Case {
        std::string name;
        std::string toPath;
        Access access;
    };
    // In this order: the home granted in the second case covers the third.
    const Case cases[] = {{"refused grant", "~/Documents", Access::Refused},
                          {"missing folder", "~/Nowhere", Access::GrantedHome},
                          {"file", "~/Other/note.txt", Access::AlreadyGranted}};
    const auto items = makeItems("Source");
    const std::string other = makeFolder("Other");
    writeFile("Other/note.txt");
    makeFolder("Documents");
    grant(inHome("Source"));
    grant(other);
    enterSandbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Other is put in front before each case, so the check below shows that the command never
        // switched the front window.
        platform::desktop::openFinderWindow(other);
        if (c.access == Access::Refused) {
            user().expectOpenPanel().cancel();
        } else if (c.access == Access::GrantedHome) {
            user().expectOpenPanel().choose(home());
        }
        app().sendFilesTo(request(kMove.ruleAction, fileUrlList(items), c.toPath), false);
        expectNothingPasted();
        EXPECT_EQ(frontFinderFolder(), other);
        // Other still holds only note.txt, and every source item stays in place.
        EXPECT_EQ(entriesOf(other), std::vector<std::string>{"note.txt"});
        for (const auto& item : items) {
            EXPECT_TRUE(fsys::exists(item)) << item;
        }
    }
}

TEST_F(SendFilesTest, WithoutAccessibilityTheReminderLeadsToThePrivacySettings) {
    const auto items = makeItems("Source");
    const std::string documents = makeFolder("Documents");
    trustAccessibility(false);
    std::size_t openings = 0;
    // Four runs in all: the rule action and the custom action of copy and of move.
    for (const Mode& mode : {kCopy, kMove}) {
        for (const auto* action : {mode.ruleAction, mode.customAction}) {
            SCOPED_TRACE(action);
            user()
                .expectAlert("Warm reminder")
                .withInformativeText(kFileCommandsNeedAccessibilityMessage)
                .press("OK");
            const double start = now();
            app().executeAction(request(action, fileUrlList(items), "~/Documents"));
            // The settings page opens half a second after the action starts. At start + 0.49 it is
            // still unopened; at start + 0.5 it opens once more, so openings reaches 4 after the
            // last run.
            runUntil(start + 0.49);
            EXPECT_EQ(accessibilitySettingsOpenings(), openings);
            runUntil(start + 0.5);
            EXPECT_EQ(accessibilitySettingsOpenings(), ++openings);
        }
    }
    expectNothingPasted();
    // The destination stays empty and no Finder window was opened.
    EXPECT_TRUE(entriesOf(documents).empty());
    EXPECT_TRUE(platform::desktop::finderWindows().empty());
}

TEST_F(SendFilesTest, BadRequestsDoNothingAndSayWhy) {
    struct Case {
        std::string name;
        Value request;
        std::string logged;
    };
    const std::string list = fileUrlList(makeItems("Source"));
    // Builds a valid copy request and then removes one key from it.
    auto without = [&](const char* key) {
        Value r = request(kCopy.ruleAction, list, "~/Documents");
        r.remove(key);
        return r;
    };
    const Case cases[] = {
        {"no list", without("SelectedFilesUrl"), "\"SelectedFilesUrl\" is missing"},
        {"empty list", request(kCopy.ruleAction, "", "~/Documents"),
         "\"SelectedFilesUrl\" is empty"},
        {"no destination", without("ToPath"), "\"ToPath\" is missing"},
        {"empty destination", request(kCopy.ruleAction, list, ""), "\"ToPath\" is empty"},
        {"list of another type",
         [&] {
             Value r = request(kCopy.ruleAction, list, "~/Documents");
             // A number stands where the list's text should be.
             r.set("SelectedFilesUrl", 7);
             return r;
         }(),
         "\"SelectedFilesUrl\" is not a text"},
    };
    makeFolder("Documents");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::log::Capture log;
        app().sendFilesTo(c.request, true);
        // Each bad request logs exactly one line, and that line names its reason.
        EXPECT_EQ(log.count(), 1u);
        EXPECT_TRUE(log.contains(c.logged));
    }
    // The custom actions also reject a request that lacks the list, logging once each.
    for (const Mode& mode : {kCopy, kMove}) {
        platform::log::Capture log;
        app().sendFilesToCustom(without("SelectedFilesUrl"), mode.isCopy);
        EXPECT_EQ(log.count(), 1u);
    }
    expectNothingPasted();
    EXPECT_TRUE(platform::desktop::finderWindows().empty());
}

class CopyOrMoveToChosenFolder : public SendFilesTest,
                                 public ::testing::WithParamInterface<Mode> {};

TEST_P(CopyOrMoveToChosenFolder, TheChosenFolderReceivesTheItems) {
    const Mode mode = GetParam();
    const auto items = makeItems("Source");
    // The folder name holds quotes and bytes above ASCII, so it must survive the panel and the
    // path handling.
    const std::string target = makeFolder("Chosen \xc3\xa9t\xc3\xa9 'one'");
    grant(inHome("Source"));
    enterSandbox();
    user()
        .expectOpenPanel("")
        .then([](ui::Prompt& prompt) {
            const auto& panel = dynamic_cast<ui::OpenPanel&>(prompt);
            EXPECT_TRUE(panel.canChooseDirectories());
            EXPECT_FALSE(panel.canChooseFiles());
            EXPECT_FALSE(panel.allowsMultipleSelection());
            EXPECT_EQ(panel.prompt(), "OK");
            // The panel offers folders only and a single selection, and it runs asynchronously.
            EXPECT_EQ(panel.presentation(), ui::Presentation::Asynchronous);
        })
        .choose(target);
    // The folder panel opens the folder for now; a lasting grant is asked as for every folder.
    expectAccessPanelChoosing(target);

    // ToPath is empty because the destination comes from the panel.
    app().executeAction(request(mode.customAction, fileUrlList(items, true), ""));
    EXPECT_TRUE(postedKeys().empty()) << "the command goes on once the panel is answered";
    // Draining answers the panel and the access prompt, and then the paste happens.
    platform::RunLoop::main().drain();

    EXPECT_EQ(frontFinderFolder(), target);
    EXPECT_EQ(postedKeys(), findersPaste(mode.isCopy));
    EXPECT_EQ(entriesOf(target), namesOf(items));
    for (const auto& item : items) {
        EXPECT_EQ(fsys::exists(item), mode.isCopy) << item;
    }
}

TEST_P(CopyOrMoveToChosenFolder, CancelEndsTheCommand) {
    const Mode mode = GetParam();
    const auto items = makeItems("Source");
    enterSandbox();
    user().expectOpenPanel("").cancel();

    app().sendFilesToCustom(request(mode.customAction, fileUrlList(items), ""), mode.isCopy);
    platform::RunLoop::main().drain();

    expectNothingPasted();
    EXPECT_TRUE(platform::desktop::finderWindows().empty());
    // Exactly one prompt is shown: the folder panel. No access panel follows a cancel.
    EXPECT_EQ(user().shown().size(), 1u) << user().report();
}

// Each instance is named after its custom action, for example copyFilesToCustom.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, CopyOrMoveToChosenFolder, ::testing::Values(kCopy, kMove),
                         [](const auto& param) { return std::string(param.param.customAction); });

}  // namespace
}  // namespace menuvia::testing
