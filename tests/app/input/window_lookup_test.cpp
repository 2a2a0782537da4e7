/*
 * Checks clickedWindowInfo against a simulated desktop. Each case arranges Finder windows, other
 * programs' windows or partial Finder entries, places the cursor, and compares the answer with the
 * record it should equal. Every helper inserts its window in front of the existing ones, so the
 * last window made in a case lies frontmost. A hit on a Finder window gives that window's ID and
 * its one-based position among the counted Finder windows, from the front. A hit on bare desktop
 * gives the first desktop window. A covering window of another program, or a Finder that is not
 * running, gives nothing.
 */
#include "app/input/window_lookup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "platform/input.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using platform::Rect;
using testing::UtilTest;

// The constructor sets up one 1000 by 800 screen at depth 24. The case loop sets the same screen
// again before each case, because a case may replace the screens.
class WindowLookup : public UtilTest {
  public:
    // Public: the arranging steps of the case table call them.
    WindowLookup() { platform::desktop::setScreens({{Rect{0, 0, 1000, 800}, 24}}); }

    // A Finder window on a new folder, in front of the others.
    std::uint32_t finderWindow(const std::string& folder, Rect bounds) {
        // A fresh folder per call gives each call its own window, and the returned number is what
        // finderRecord must carry as WindowID.
        const auto number = platform::desktop::openFinderWindow(makeFolder(folder));
        // The bounds are set after opening, so the case decides whether the window lies under the
        // cursor.
        platform::desktop::setFinderWindowBounds(number, bounds);
        return number;
    }

    // Another program's window, in front of everything.
    static std::uint32_t foreignWindow(std::optional<std::int32_t> layer, Rect bounds) {
        // The layer decides whether the window blocks the point. With layer 0 it hides whatever
        // lies beneath it. With layer 3 the case expects it to be passed over.
        platform::WindowInfo window;
        window.layer = layer;
        window.ownerPid =
            platform::desktop::addSimulatedApplication("com.example.editor", "Editor");
        window.bounds = bounds;
        // Type 1 is the store type the count accepts; a Finder window switched to type 2 drops out
        // of the count.
        window.backingStoreType = 1;
        // Index 0 puts the window at the front of the list, above every window already there.
        return platform::desktop::insertWindow(window, 0);
    }

    // A window entry of Finder's as a program describing it partly would list it.
    static std::uint32_t partialFinderEntry(std::optional<std::int32_t> layer,
                                            std::optional<Rect> bounds) {
        // Finder owns the entry, so the lookup would otherwise consider it. A nullopt layer or
        // bounds models an entry that lacks that key.
        platform::WindowInfo window;
        window.layer = layer;
        window.ownerPid = platform::desktop::finderPid();
        window.bounds = bounds;
        window.backingStoreType = 1;
        return platform::desktop::insertWindow(window, 0);
    }

    // ClickAtDesktop is the string "0", not a boolean, and the record must match field for field.
    // WindowNumber is the expected one-based count, not the window ID.
    static platform::Value finderRecord(std::uint32_t window, std::int64_t windowNumber) {
        platform::Value record = platform::Dictionary{};
        record.set("Pid", *platform::desktop::finderPid());
        record.set("WindowID", window);
        record.set("ClickAtDesktop", "0");
        record.set("WindowNumber", windowNumber);
        return record;
    }

    // A desktop hit carries no WindowNumber. at(0) throws if the simulated desktop has no desktop
    // window.
    static platform::Value desktopRecord() {
        platform::Value record = platform::Dictionary{};
        record.set("Pid", *platform::desktop::finderPid());
        record.set("WindowID", platform::desktop::desktopWindowNumbers().at(0));
        record.set("ClickAtDesktop", "1");
        return record;
    }
};

// arrange builds the windows and returns the record expected, or nullopt when the lookup must
// answer nothing. The name labels failures through SCOPED_TRACE.
struct LookupCase {
    const char* name;
    platform::Point cursor;  // event space
    // Arranges the desktop and says what the lookup must answer.
    std::function<std::optional<platform::Value>(WindowLookup&)> arrange;
};

TEST_F(WindowLookup, FindsTheFinderWindowOrDesktopUnderTheCursor) {
    const LookupCase cases[] = {
        {"the frontmost Finder window",
         {150, 150},
         [](WindowLookup& t) {
             // The window at 400..600 is behind and away from the cursor. The cursor at (150,150)
             // lies inside only the front window, which spans 100..300, so the answer is number 1.
             t.finderWindow("back", Rect{400, 400, 200, 200});
             const auto front = t.finderWindow("front", Rect{100, 100, 200, 200});
             return finderRecord(front, 1);
         }},
        {"the third Finder window behind two counted ones",
         {150, 150},
         [](WindowLookup& t) {
             // Made first, this window ends up behind the other two. They do not contain
             // (150,150), yet both are counted because they lie in front, which gives number 3.
             const auto third = t.finderWindow("third", Rect{100, 100, 200, 200});
             t.finderWindow("second", Rect{500, 100, 100, 100});
             t.finderWindow("first", Rect{500, 400, 100, 100});
             return finderRecord(third, 3);
         }},
        {"a Finder window of another store type in front does not count",
         {150, 150},
         [](WindowLookup& t) {
             const auto third = t.finderWindow("third", Rect{100, 100, 200, 200});
             const auto uncounted = t.finderWindow("second", Rect{500, 100, 100, 100});
             // Switching the middle window to store type 2 leaves two counted windows in front of
             // the target's position, so the target becomes number 2 rather than 3.
             platform::desktop::setWindowBackingStoreType(uncounted, 2);
             t.finderWindow("first", Rect{500, 400, 100, 100});
             return finderRecord(third, 2);
         }},
        {"another application's window in front of a Finder window",
         {150, 150},
         [](WindowLookup& t) -> std::optional<platform::Value> {
             t.finderWindow("folder", Rect{100, 100, 200, 200});
             // The foreign window spans 120..220 and covers (150,150) above the Finder window, so
             // the lookup must stop there with no answer.
             foreignWindow(0, Rect{120, 120, 100, 100});
             return std::nullopt;
         }},
        {"another application's window elsewhere is passed over",
         {150, 150},
         [](WindowLookup& t) {
             const auto folder = t.finderWindow("folder", Rect{100, 100, 200, 200});
             // This window spans 600..700 and misses the cursor, so the walk goes on to the Finder
             // window behind it.
             foreignWindow(0, Rect{600, 600, 100, 100});
             return finderRecord(folder, 1);
         }},
        {"a floating window above a Finder window is ignored",
         {150, 150},
         [](WindowLookup& t) {
             const auto folder = t.finderWindow("folder", Rect{100, 100, 200, 200});
             foreignWindow(3, Rect{120, 120, 100, 100});
             return finderRecord(folder, 1);
         }},
        {"the desktop",
         {900, 700},
         [](WindowLookup& t) {
             // (900,700) lies outside the window at 100..300, so the hit falls through to the
             // desktop.
             t.finderWindow("folder", Rect{100, 100, 200, 200});
             return desktopRecord();
         }},
        {"another application's window over the desktop",
         {900, 700},
         [](WindowLookup&) -> std::optional<platform::Value> {
             // The foreign window spans 850..950 by 650..750 and covers (900,700), so it hides the
             // desktop and the answer is nothing.
             foreignWindow(0, Rect{850, 650, 100, 100});
             return std::nullopt;
         }},
        {"an entry without bounds is skipped, not counted",
         {150, 150},
         [](WindowLookup& t) {
             const auto folder = t.finderWindow("folder", Rect{100, 100, 200, 200});
             // The boundless entry lies in front, yet the folder still gets number 1, so the entry
             // was neither matched nor counted.
             partialFinderEntry(0, std::nullopt);
             return finderRecord(folder, 1);
         }},
        {"an entry without a layer is skipped",
         {150, 150},
         [](WindowLookup& t) {
             const auto folder = t.finderWindow("folder", Rect{100, 100, 200, 200});
             // The bounds cover the cursor, but the entry has no layer, so it is still passed
             // over.
             partialFinderEntry(std::nullopt, Rect{120, 120, 100, 100});
             return finderRecord(folder, 1);
         }},
        {"Finder does not run",
         {150, 150},
         [](WindowLookup& t) -> std::optional<platform::Value> {
             t.finderWindow("folder", Rect{100, 100, 200, 200});
             // The window exists, but once Finder has quit the lookup has no Finder to match, and
             // it answers nothing.
             platform::desktop::quitFinder();
             return std::nullopt;
         }},
        {"the left and bottom edges belong to the window",
         {100, 300},
         [](WindowLookup& t) {
             const auto folder = t.finderWindow("folder", Rect{100, 100, 200, 200});
             return finderRecord(folder, 1);
         }},
        {"the top edge belongs to what lies behind",
         {150, 100},
         [](WindowLookup& t) {
             t.finderWindow("folder", Rect{100, 100, 200, 200});
             return desktopRecord();
         }},
        {"a deeper second screen does not move the point",
         {150, 150},
         [](WindowLookup& t) {
             // A larger, deeper screen to the right must not change where the cursor point lands;
             // the folder window still gets the hit.
             platform::desktop::setScreens(
                 {{Rect{0, 0, 1000, 800}, 24}, {Rect{1000, 0, 1280, 1024}, 30}});
             const auto folder = t.finderWindow("folder", Rect{100, 100, 200, 200});
             return finderRecord(folder, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each iteration gets its own session object, so windows from one case do not stay in
        // front for the next.
        testing::TempSession fresh;
        platform::desktop::setScreens({{Rect{0, 0, 1000, 800}, 24}});
        // Arranging comes before the cursor is set, so the cursor position is the last thing that
        // changes before the lookup.
        const auto expected = c.arrange(*this);
        platform::desktop::setCursorPosition(c.cursor);
        const auto found = clickedWindowInfo();
        // Comparing presence first stops the dereferences below when only one side has a value.
        // The message describes what was found.
        ASSERT_EQ(found.has_value(), expected.has_value())
            << (found ? found->describe() : std::string("nothing"));
        if (expected) {
            EXPECT_EQ(*found, *expected) << found->describe();
        }
    }
}

// With no screens and no windows, the lookup must return an empty optional rather than fail.
TEST_F(WindowLookup, AnEmptyWindowListAnswersNothing) {
    platform::desktop::setScreens({});
    platform::desktop::setCursorPosition({10, 10});
    EXPECT_FALSE(clickedWindowInfo().has_value());
}

}  // namespace
}  // namespace menuvia
