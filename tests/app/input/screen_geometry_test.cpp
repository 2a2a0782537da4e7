/*
 * Tests the screen helpers against screen lists set on the simulated desktop. Each table case sets
 * the screens and main index, then reads the primary height (the last screen whose origin is at
 * 0,0, else the main screen) and the deepest height (highest depth, the first on ties). The later
 * tests flip rects between top-left and bottom-left coordinates with the primary height, and find
 * the frontmost window at a point.
 */
#include "app/input/screen_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using platform::Rect;
using platform::Screen;
using testing::UtilTest;

class ScreenGeometry : public UtilTest {};

struct HeightCase {
    const char* name;
    std::vector<Screen> screens;
    std::size_t mainScreen;
    double primary;
    double deepest;
};

TEST_F(ScreenGeometry, PrimaryAndDeepestHeightsFollowTheScreenList) {
    // The third case fits truncation toward zero: 0.7 and -0.4 both become 0, whereas rounding 0.7
    // gives 1 and flooring -0.4 gives -1, either of which would move that screen off the origin.
    const HeightCase cases[] = {
        {"one screen", {{Rect{0, 0, 1440, 900}, 24}}, 0, 900, 900},
        {"the last screen at the origin wins",
         {{Rect{0, 0, 1440, 900}, 24}, {Rect{0, 0, 1280, 800}, 24}},
         0,
         800,
         900},
        {"an origin is judged in whole points",
         {{Rect{1440, 0, 1920, 1080}, 24}, {Rect{0.7, -0.4, 1280, 720}, 24}},
         0,
         720,
         1080},
        {"no screen at the origin: the main screen",
         {{Rect{100, 0, 1440, 900}, 24}, {Rect{1540, 50, 1280, 1024}, 32}},
         1,
         1024,
         1024},
        {"the deepest screen need not be the primary one",
         {{Rect{0, 0, 1440, 900}, 24}, {Rect{1440, 0, 1280, 1024}, 30}},
         0,
         900,
         1024},
        {"equal depths: the first of them",
         {{Rect{0, 0, 1440, 900}, 24}, {Rect{1440, 0, 1280, 1024}, 24}},
         1,
         900,
         900},
        {"no screens", {}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::desktop::setScreens(c.screens);
        platform::desktop::setMainScreenIndex(c.mainScreen);
        EXPECT_EQ(primaryScreenHeight(), c.primary);
        EXPECT_EQ(deepestScreenHeight(), c.deepest);
    }
}

TEST_F(ScreenGeometry, WindowBoundsFlipIntoScreenSpaceWithThePrimaryHeight) {
    platform::desktop::setScreens({{Rect{0, 0, 1440, 900}, 24}});
    // The flip is primary height minus y minus height: 900 - 20 - 50 = 830; a rect filling the
    // screen maps onto itself.
    EXPECT_EQ(cocoaRectFromQuartz(Rect{10, 20, 100, 50}), (Rect{10, 830, 100, 50}));
    EXPECT_EQ(cocoaRectFromQuartz(Rect{0, 0, 1440, 900}), (Rect{0, 0, 1440, 900}));
    // The screen list is read at every call.
    platform::desktop::setScreens({{Rect{0, 0, 1920, 1200}, 24}});
    // 1200 - 20 - 50 = 1130, so the new screen height was used.
    EXPECT_EQ(cocoaRectFromQuartz(Rect{10, 20, 100, 50}), (Rect{10, 1130, 100, 50}));
}

TEST_F(ScreenGeometry, WindowNumberAtPointIsTheFrontmostWindowOfAnyLayerThere) {
    platform::desktop::setScreens({{Rect{0, 0, 1000, 800}, 24}});
    const auto desktopWindow = platform::desktop::desktopWindowNumbers().at(0);
    const auto folder = platform::desktop::openFinderWindow(home());
    platform::desktop::setFinderWindowBounds(folder, Rect{100, 100, 300, 200});
    platform::WindowInfo palette;
    palette.layer = 3;
    palette.ownerPid = platform::desktop::addSimulatedApplication("com.example.palette", "Palette");
    palette.bounds = Rect{150, 150, 20, 20};
    // The layer-3 palette goes to the front of the window list and covers 150 to 170 on both axes,
    // inside the folder window.
    const auto floating = platform::desktop::insertWindow(palette, 0);

    // Screen space: event y 160 is 800 - 160 = 640.
    EXPECT_EQ(windowNumberAtPoint(155, 640), static_cast<std::int32_t>(floating));
    EXPECT_EQ(windowNumberAtPoint(120, 640), static_cast<std::int32_t>(folder));
    // y 50 is 750 from the top, below the folder, so only the desktop window is there; x 5000 lies
    // past the 1000-wide screen and gives -1.
    EXPECT_EQ(windowNumberAtPoint(900, 50), static_cast<std::int32_t>(desktopWindow));
    EXPECT_EQ(windowNumberAtPoint(5000, 50), -1);
}

}  // namespace
}  // namespace menuvia
