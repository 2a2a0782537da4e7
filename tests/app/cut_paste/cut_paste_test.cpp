/*
 * Tests cutting and pasting files through the application. Cut stores the selection's file-URL
 * list under filesUrlOfCutting in the group suite and hides the items when enableHideWhenCutting
 * reads as true. Paste clicks the Finder window under the saved mouse location, posts Finder's
 * paste keys and puts the items on the general pasteboard; the items end in the clicked window's
 * folder, visible again. CutPasteTest trusts accessibility and clears posted events on
 * construction. PasteTest adds two screens, two Finder windows and a grant for Source before any
 * test enters the sandbox.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/input/accessibility_alert.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "rules/app_group.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/app/send_files/finder_paste_checks.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace fsys = std::filesystem;

constexpr const char* kPendingCut = "filesUrlOfCutting";

platform::Defaults& groupStore() {
    return platform::Defaults::suite(kGroupSuite);
}

// One flag per path in the same order, so expected vectors line up with the items.
std::vector<bool> hiddenFlags(const std::vector<std::string>& paths) {
    std::vector<bool> flags;
    flags.reserve(paths.size());
    for (const auto& path : paths) {
        flags.push_back(platform::fs::isHidden(path));
    }
    return flags;
}

void setHidden(const std::vector<std::string>& paths, bool hidden) {
    for (const auto& path : paths) {
        // ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(platform::fs::setHidden(path, hidden)) << path;
    }
}

class CutPasteTest : public CommandTest {
  protected:
    CutPasteTest() {
        trustAccessibility(true);
        platform::desktop::clearPostedEvents();
    }

    void cut(const std::string& list) {
        app().cutSelectedFiles(selectionRequest("cutSelectedFiles", list));
    }
    static void hideWhenCutting(const Value& value) { setStandard("enableHideWhenCutting", value); }
};

TEST_F(CutPasteTest, CutRemembersTheListAndHidesItsItemsWhenAsked) {
    struct Case {
        std::string name;
        Value hiding;
        bool hides;
    };
    // Absent, false and the text "0" leave items visible; true, "YES" and 1 hide them. The third
    // item was hidden beforehand and stays hidden in every case.
    const Case cases[] = {
        {"absent", Value(), false}, {"NO", Value(false), false},         {"0", Value("0"), false},
        {"YES", Value(true), true}, {"YES as text", Value("YES"), true}, {"1", Value(1), true}};
    std::vector<std::vector<std::string>> itemsOfCase;
    for (const auto& c : cases) {
        const std::string folder = "Hiding " + c.name;
        itemsOfCase.push_back({writeFile(folder + "/a.txt"), makeFolder(folder + "/b"),
                               writeFile(folder + "/was hidden.txt")});
        setHidden({itemsOfCase.back()[2]}, true);
    }
    grant(home());
    enterSandbox();
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        const auto& items = itemsOfCase[index];
        SCOPED_TRACE(c.name);
        // Cleared each round, so the check sees only this round's list.
        groupStore().remove(kPendingCut);
        hideWhenCutting(c.hiding);
        const std::string list = fileUrlList(items, true);

        cut(list);

        EXPECT_EQ(groupStore().string(kPendingCut), list);
        EXPECT_EQ(hiddenFlags(items), (std::vector<bool>{c.hides, c.hides, true}));
    }
    // Cutting alone posts no keys, fills no pasteboard and plays no sound.
    EXPECT_TRUE(postedKeys().empty());
    EXPECT_TRUE(generalPasteboardFileUrls().empty());
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(CutPasteTest, ASecondCutShowsTheFirstItemsBeforeHidingItsOwn) {
    const std::string first = writeFile("Work/first.txt");
    const std::string shared = writeFile("Work/in both.txt");
    const std::string second = writeFile("Other/second.txt");
    grant(inHome("Work"));
    grant(inHome("Other"));
    enterSandbox();
    hideWhenCutting(true);
    cut(fileUrlList({first, shared}, true));
    EXPECT_EQ(hiddenFlags({first, shared, second}), (std::vector<bool>{true, true, false}));

    const std::string secondList = fileUrlList({shared, second}, true);
    cut(secondList);

    // The item in both cuts ends hidden only when showing comes before hiding.
    EXPECT_EQ(hiddenFlags({first, shared, second}), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(groupStore().string(kPendingCut), secondList);
}

TEST_F(CutPasteTest, TurningHidingOffLeavesTheEarlierCutHidden) {
    const std::string first = writeFile("Work/first.txt");
    const std::string second = writeFile("Work/second.txt");
    grant(inHome("Work"));
    enterSandbox();
    hideWhenCutting(true);
    // Hiding is switched off between the cuts. The second cut shows no earlier item again, unlike
    // the hiding case above.
    cut(fileUrlList({first}));
    hideWhenCutting(false);
    cut(fileUrlList({second}));
    EXPECT_EQ(hiddenFlags({first, second}), (std::vector<bool>{true, false}));
}

TEST_F(CutPasteTest, CutAsksForTheFoldersThatHoldTheItems) {
    const std::vector<std::string> items{writeFile("A/one.txt"), writeFile("A/two.txt"),
                                         writeFile("B/three.txt"), writeFile("C/refused.txt")};
    hideWhenCutting(true);
    enterSandbox();
    // Each access panel offers only what was asked for and its parents: the items themselves
    // are refused when their folder was asked for.
    user().expectOpenPanel().chooseRefused({items[0]}).choose(inHome("A"));
    user().expectOpenPanel().chooseRefused({items[2]}).choose(inHome("B"));
    user().expectOpenPanel().cancel();

    cut(fileUrlList(items, true));

    EXPECT_EQ(hiddenFlags(items), (std::vector<bool>{true, true, true, false}));
}

TEST_F(CutPasteTest, BadRequestsChangeNothingAndSayWhy) {
    struct Case {
        std::string name;
        Value list;
        std::string logged;
    };
    const Case cases[] = {
        {"missing", Value(), "is missing"},
        {"empty", Value(""), "is empty"},
        {"not a text", Value(platform::Array{Value("file:///a")}), "is not a text"}};
    const std::string item = writeFile("Work/a.txt");
    const std::string earlier = fileUrlList({item});
    grant(inHome("Work"));
    enterSandbox();
    hideWhenCutting(true);
    cut(earlier);
    // Accessibility is untrusted as well, yet the key's complaint is still the only logged line.
    trustAccessibility(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"SelectedFilesUrl", "CuttingFilesURL"}) {
            Value request;
            request.set("Action", key == std::string("SelectedFilesUrl") ? "cutSelectedFiles"
                                                                         : "pasteSelectedFiles");
            request.set(key, c.list);
            request.set("MouseLocation", "{500, 300}");
            platform::log::Capture log;
            app().executeAction(request);
            EXPECT_EQ(log.count(), 1u);
            EXPECT_TRUE(log.contains(std::string("\"") + key + "\" " + c.logged));
        }
    }
    // The earlier cut's list and hidden item survive every bad request, and no events are posted.
    EXPECT_EQ(groupStore().string(kPendingCut), earlier);
    EXPECT_TRUE(platform::fs::isHidden(item));
    EXPECT_TRUE(platform::desktop::postedEvents().empty());
}

// Two Finder windows, the target behind another one; screens whose primary is lower than the
// deepest, so a flip with the wrong height misses the target.
class PasteTest : public CutPasteTest {
  protected:
    PasteTest() {
        // A saved y is flipped with the deepest screen's height, 1080: {500, 300} becomes y = 780.
        // That lies inside the target window's bounds, y 700 to 900, while the primary's 900 would
        // give 600.
        platform::desktop::setScreens({{{0, 0, 1440, 900}, 24}, {{1440, 0, 1920, 1080}, 32}});
        const auto targetWindow = platform::desktop::openFinderWindow(target);
        platform::desktop::setFinderWindowBounds(targetWindow, {400, 700, 300, 200});
        const auto otherWindow = platform::desktop::openFinderWindow(other);
        platform::desktop::setFinderWindowBounds(otherWindow, {0, 0, 300, 200});
        grant(source);
        hideWhenCutting(true);
    }

    Value pasteRequest(const std::string& list, Value mouseLocation,
                       const char* fromToolbar = "0") {
        Value request;
        request.set("Action", "pasteSelectedFiles");
        request.set("CuttingFilesURL", list);
        request.set("MouseLocation", std::move(mouseLocation));
        request.set("FromToolbar", fromToolbar);
        request.set("PasteInPath", other);
        return request;
    }

    // Where the mouse went down and up, in order.
    static std::vector<std::pair<platform::EventType, platform::Point>> clicks() {
        // Each posted mouse event must have no target pid.
        std::vector<std::pair<platform::EventType, platform::Point>> found;
        for (const auto& posted : postedMouseEvents()) {
            EXPECT_FALSE(posted.targetPid.has_value());
            found.emplace_back(posted.event.type, posted.event.location);
        }
        return found;
    }
    static std::vector<std::pair<platform::EventType, platform::Point>> clickAt(
        platform::Point at) {
        return {{platform::EventType::LeftMouseDown, at}, {platform::EventType::LeftMouseUp, at}};
    }

    // Members are initialised before the constructor body runs, so these folders exist when the
    // constructor opens windows on them.
    const std::string source = makeFolder("Source");
    const std::string target = makeFolder("Target");
    const std::string other = makeFolder("Other");
};

TEST_F(PasteTest, CutItemsAreShownAgainAndMovedIntoTheClickedWindow) {
    // Names with spaces, quotes and a non-ASCII character check that the URLs and the moved names
    // come through intact.
    const std::vector<std::string> items{writeFile("Source/one.txt", "first"),
                                         makeFolder("Source/two words"),
                                         writeFile("Source/\xc3\xbc 'q'.txt")};
    enterSandbox();
    const std::string list = fileUrlList(items, true);
    cut(list);
    ASSERT_EQ(hiddenFlags(items), (std::vector<bool>(3, true)));
    const auto fileUrls = fileUrlsOf(items);
    const double start = now();

    // The paste goes to target, not the request's PasteInPath, and every moved item is visible
    // again.
    app().executeAction(pasteRequest(list, "{500, 300}"));

    EXPECT_EQ(clicks(), clickAt({500, 780}));
    EXPECT_DOUBLE_EQ(now() - start, 0.01) << "the pause between the button going down and up";
    EXPECT_EQ(postedKeys(), findersPaste(false));
    EXPECT_EQ(generalPasteboardFileUrls(), fileUrls);
    EXPECT_EQ(entriesOf(target),
              (std::vector<std::string>{"one.txt", "two words", "\xc3\xbc 'q'.txt"}));
    EXPECT_TRUE(entriesOf(other).empty());
    EXPECT_TRUE(entriesOf(inHome("Source")).empty());
    EXPECT_EQ(readFile(target + "/one.txt"), "first");
    for (const auto& name : entriesOf(target)) {
        EXPECT_FALSE(platform::fs::isHidden(target + "/" + name)) << name;
    }
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(PasteTest, SavedLocationIsFlippedWithTheDeepestScreen) {
    struct Case {
        std::string saved;
        platform::Point posted;
    };
    // "{500.5, 300.25}" flips to 779.75. Spaces around " -10 ,1080 " are tolerated and 1080 flips
    // to 0. "1e2" reads as 100 and flips to 980, at x 2000 on the second screen.
    const Case cases[] = {{"{500, 300}", {500, 780}},
                          {"{500.5, 300.25}", {500.5, 779.75}},
                          {"{ -10 ,1080 }", {-10, 0}},
                          {"{2000, 1e2}", {2000, 980}}};
    enterSandbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const std::string item = writeFile("Source/" + c.saved + ".txt");
        platform::desktop::clearPostedEvents();
        app().pasteSelectedFiles(pasteRequest(fileUrlList({item}), c.saved));
        EXPECT_EQ(clicks(), clickAt(c.posted));
        EXPECT_EQ(postedKeys(), findersPaste(false));
    }
}

TEST_F(PasteTest, FromTheToolbarThereIsNoClick) {
    const std::string item = writeFile("Source/a.txt");
    enterSandbox();
    const double start = now();
    // With FromToolbar "1" there is no click and no time passes; the item goes to PasteInPath.
    app().pasteSelectedFiles(pasteRequest(fileUrlList({item}), "{500, 300}", "1"));
    EXPECT_TRUE(clicks().empty());
    EXPECT_EQ(now(), start);
    EXPECT_EQ(postedKeys(), findersPaste(false));
    EXPECT_EQ(entriesOf(other), std::vector<std::string>{"a.txt"});
}

// A location that cannot be read must not become a click somewhere else; the paste goes to the
// window in front.
TEST_F(PasteTest, ALocationThatIsNoPointSkipsTheClick) {
    const Value locations[] = {Value(),
                               Value(""),
                               Value("garbage"),
                               Value("{500}"),
                               Value("{500, 300"),
                               Value("{a, b}"),
                               Value("{nan, 300}"),
                               Value("{500, 300} {1, 2}"),
                               Value(500)};
    enterSandbox();
    int round = 0;
    for (const auto& location : locations) {
        SCOPED_TRACE(location.describe());
        // A fresh file per round, since each paste moves the previous one away.
        const std::string item = writeFile("Source/item " + std::to_string(++round) + ".txt");
        platform::desktop::clearPostedEvents();
        platform::log::Capture log;
        app().pasteSelectedFiles(pasteRequest(fileUrlList({item}), location));
        EXPECT_TRUE(clicks().empty());
        EXPECT_TRUE(log.contains("\"MouseLocation\""));
        EXPECT_EQ(postedKeys(), findersPaste(false));
        EXPECT_TRUE(fsys::exists(other + "/" + fsys::path(item).filename().string()));
    }
}

TEST_F(PasteTest, RefusedAccessStopsAfterTheClick) {
    const std::vector<std::string> items{writeFile("Elsewhere/a.txt"),
                                         writeFile("Elsewhere/b.txt")};
    setHidden(items, true);
    enterSandbox();
    // Elsewhere was never granted. The click happens before access is asked, and the refusal then
    // stops the keys and the pasteboard, leaving the items hidden.
    user().expectOpenPanel().cancel();
    app().pasteSelectedFiles(pasteRequest(fileUrlList(items, true), "{500, 300}"));
    EXPECT_EQ(clicks(), clickAt({500, 780}));
    EXPECT_TRUE(postedKeys().empty());
    EXPECT_TRUE(generalPasteboardFileUrls().empty());
    EXPECT_EQ(hiddenFlags(items), (std::vector<bool>{true, true}));
}

TEST_F(PasteTest, WithoutAccessibilityOnlyTheReminderShows) {
    const std::vector<std::string> items{writeFile("Source/a.txt")};
    setHidden(items, true);
    enterSandbox();
    trustAccessibility(false);
    user()
        .expectAlert("Warm reminder")
        .withInformativeText(kFileCommandsNeedAccessibilityMessage)
        .press("OK");
    const double start = now();
    app().pasteSelectedFiles(pasteRequest(fileUrlList(items), "{500, 300}"));
    // The accessibility settings open half a second after the paste, not before.
    runUntil(start + 0.49);
    EXPECT_EQ(accessibilitySettingsOpenings(), 0u);
    runUntil(start + 0.5);
    EXPECT_EQ(accessibilitySettingsOpenings(), 1u);
    for (const auto& posted : platform::desktop::postedEvents()) {
        // Only the nudge of the cursor that the reminder makes.
        EXPECT_EQ(posted.event.type, platform::EventType::MouseMoved);
    }
    EXPECT_TRUE(platform::fs::isHidden(items[0]));
    EXPECT_TRUE(entriesOf(target).empty());
}

TEST_F(PasteTest, ItemsThatHaveGoneAreLeftOut) {
    const std::string gone = writeFile("Source/gone.txt");
    const std::string kept = writeFile("Source/kept.txt");
    const std::string list = fileUrlList({gone, kept}, true);
    fsys::remove(gone);
    enterSandbox();
    platform::log::Capture log;
    // The missing first item is logged and only kept.txt is moved.
    app().pasteSelectedFiles(pasteRequest(list, "{500, 300}"));
    EXPECT_EQ(entriesOf(target), std::vector<std::string>{"kept.txt"});
    EXPECT_TRUE(log.contains("item 1 of the list names nothing that exists"));

    fsys::remove(target + "/kept.txt");
    platform::desktop::clearPostedEvents();
    // Now both items have moved away or are gone, so the paste posts no events at all.
    app().pasteSelectedFiles(pasteRequest(list, "{500, 300}"));
    EXPECT_TRUE(platform::desktop::postedEvents().empty());
}

}  // namespace
}  // namespace menuvia::testing
