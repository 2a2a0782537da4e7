/*
 * Checks the simulated desktop's window list and screens through the platform calls, using the
 * desktop test fixture's session. Each test changes the desktop with desktop:: helpers: it opens
 * Finder folder windows, inserts raw WindowInfo entries at an index, adds or removes applications,
 * or sets screens. It then reads the list back with onScreenWindows or allWindows. The two helpers
 * below reduce a list to its window numbers in list order, or pick one entry by number. Stacking
 * is checked by comparing whole number lists, with the front window first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/desktop.h"
#include "platform/input.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;

// Keeps the list's front-to-back order, so comparing the result with a vector such as {b, a,
// desktopWindow} checks the stacking as well as which windows are present.
std::vector<std::uint32_t> numbers(const std::vector<WindowInfo>& windows) {
    std::vector<std::uint32_t> result;
    result.reserve(windows.size());
    for (const auto& window : windows) {
        result.push_back(window.number);
    }
    return result;
}

// The window with that number must be in the list: the find_if result is dereferenced with no end
// check.
const WindowInfo& windowNumbered(const std::vector<WindowInfo>& windows, std::uint32_t number) {
    return *std::find_if(windows.begin(), windows.end(),
                         [number](const WindowInfo& w) { return w.number == number; });
}

class WindowList : public DesktopTest {};

// With no setup, the session has one 1920x1080 screen of depth 24. The only on-screen window is
// the desktop window Finder owns, on the desktop layer, covering that whole screen.
TEST_F(WindowList, AFreshSessionHasOneScreenAndFindersDesktop) {
    const auto all = screens();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].frame, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(all[0].depth, 24);
    EXPECT_EQ(mainScreen(), all[0]);

    const auto windows = onScreenWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].layer, kDesktopWindowLayer);
    EXPECT_EQ(windows[0].ownerPid, desktop::finderPid());
    EXPECT_EQ(windows[0].ownerName, "Finder");
    EXPECT_EQ(windows[0].bounds, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(desktop::desktopWindowNumbers(), numbers(windows));
}

// One desktop window is listed per screen. Their order is not fixed, so each expected rectangle is
// searched for rather than compared by index.
TEST_F(WindowList, EachScreenHasADesktopWindowInEventSpace) {
    desktop::setScreens({{Rect{0, 0, 1440, 900}, 24}, {Rect{1440, 100, 1280, 800}, 30}});
    const auto windows = onScreenWindows();
    ASSERT_EQ(windows.size(), 2u);
    std::vector<Rect> bounds{*windows[0].bounds, *windows[1].bounds};
    EXPECT_NE(std::find(bounds.begin(), bounds.end(), Rect{0, 0, 1440, 900}), bounds.end());
    // 900 - 100 - 800: the top of the second screen lies level with the primary's top.
    EXPECT_NE(std::find(bounds.begin(), bounds.end(), Rect{1440, 0, 1280, 800}), bounds.end());
}

// Each newly opened folder window goes in front of the ones before it. All of them stay in front
// of the desktop window, so opening home then root gives {b, a, desktop}.
TEST_F(WindowList, FolderWindowsStackFrontToBackAboveTheDesktop) {
    const auto a = desktop::openFinderWindow(session_.home());
    const auto b = desktop::openFinderWindow(session_.root());
    const auto desktopWindow = desktop::desktopWindowNumbers().at(0);
    EXPECT_EQ(numbers(onScreenWindows()), (std::vector{b, a, desktopWindow}));

    const auto windows = onScreenWindows();
    const auto& front = windowNumbered(windows, b);
    EXPECT_EQ(front.layer, 0);
    EXPECT_EQ(front.ownerPid, desktop::finderPid());
    EXPECT_EQ(front.backingStoreType, 1);
    EXPECT_TRUE(front.onScreen);
    EXPECT_EQ(front.name, session_.root().filename().string());
    ASSERT_TRUE(front.bounds.has_value());
    EXPECT_GT(front.bounds->size.width, 0);

    EXPECT_EQ(desktop::openFinderWindow(session_.home()), a);  // raised, not opened twice
    // Asking again for an already open folder raises its window to the front, which swaps the
    // first two entries.
    EXPECT_EQ(numbers(onScreenWindows()), (std::vector{a, b, desktopWindow}));
}

// The palette is inserted at index 0 before the folder opens. It still stays first because layer 3
// is above the folder's layer 0, while the folder goes ahead of everything on its own layer.
TEST_F(WindowList, HigherLayersStayInFront) {
    WindowInfo floating;
    floating.layer = 3;
    floating.ownerPid = desktop::addSimulatedApplication("com.example.palette", "Palette");
    floating.bounds = Rect{0, 0, 50, 50};
    const auto palette = desktop::insertWindow(floating, 0);
    const auto folder = desktop::openFinderWindow(session_.home());
    const auto order = numbers(onScreenWindows());
    EXPECT_EQ(order.at(0), palette);
    EXPECT_EQ(order.at(1), folder);
}

TEST_F(WindowList, EntriesKeepTheirMissingFieldsAndCannotBeClicked) {
    const auto folder = desktop::openFinderWindow(session_.home());
    const auto under = desktop::finderWindows().at(0).bounds;
    const auto other = desktop::openFinderWindow(session_.root());

    WindowInfo noLayer;
    noLayer.ownerPid = 1;
    noLayer.bounds = under;
    WindowInfo noBounds;
    noBounds.layer = 0;
    noBounds.ownerPid = 1;
    // Both entries go in at index 0, in front of the two folder windows. The noLayer entry even
    // covers the first folder window's bounds exactly, so a click there would land on it if
    // layerless entries could take clicks.
    const auto first = desktop::insertWindow(noLayer, 0);
    const auto second = desktop::insertWindow(noBounds, 0);

    const auto windows = onScreenWindows();
    EXPECT_FALSE(windowNumbered(windows, first).layer.has_value());
    EXPECT_FALSE(windowNumbered(windows, second).bounds.has_value());

    // Both entries lie in front; the click goes through them to the Finder window below.
    const Point inside{under.origin.x + 5, under.origin.y + 5};
    postEvent(Event::mouse(EventType::LeftMouseDown, inside, mouse_button::Left));
    // Before the click, the root window opened last was frontmost. The click at 5,5 inside the
    // home window's bounds must raise that window, and the next line makes sure the two windows
    // really are different.
    EXPECT_EQ(desktop::finderWindows().at(0).number, folder);
    EXPECT_NE(folder, other);
}

// An entry inserted with onScreen false appears in allWindows but is filtered out of
// onScreenWindows.
TEST_F(WindowList, WindowsOffScreenAreNotListedAsOnScreen) {
    WindowInfo hidden;
    hidden.layer = 0;
    hidden.ownerPid = 1;
    hidden.bounds = Rect{0, 0, 10, 10};
    hidden.onScreen = false;
    const auto number = desktop::insertWindow(hidden, 0);
    const auto shown = numbers(onScreenWindows());
    const auto all = numbers(desktop::allWindows());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), number), shown.end());
    EXPECT_NE(std::find(all.begin(), all.end(), number), all.end());
}

// Removing a running application also removes every window whose ownerPid is that application's,
// even from allWindows.
TEST_F(WindowList, AnApplicationsWindowsGoWithIt) {
    WindowInfo window;
    window.layer = 0;
    window.ownerPid = desktop::addSimulatedApplication("com.example.editor", "Editor");
    window.bounds = Rect{0, 0, 10, 10};
    const auto number = desktop::insertWindow(window, 0);
    ASSERT_TRUE(desktop::removeRunningApplication(*window.ownerPid));
    const auto all = numbers(desktop::allWindows());
    EXPECT_EQ(std::find(all.begin(), all.end(), number), all.end());
}

// The backing store type can be set to a value or cleared with nullopt. An unknown window number
// is refused with false.
TEST_F(WindowList, BackingStoreTypesCanBeChanged) {
    const auto folder = desktop::openFinderWindow(session_.home());
    ASSERT_TRUE(desktop::setWindowBackingStoreType(folder, 2));
    EXPECT_EQ(windowNumbered(onScreenWindows(), folder).backingStoreType, 2);
    ASSERT_TRUE(desktop::setWindowBackingStoreType(folder, std::nullopt));
    EXPECT_FALSE(windowNumbered(onScreenWindows(), folder).backingStoreType.has_value());
    EXPECT_FALSE(desktop::setWindowBackingStoreType(999999, 1));
}

}  // namespace
