/*
 * Sets up a simulated session with one screen, Accessibility trust for this program and a Library
 * grant. It launches the delegate and replaces the trigger's menu presentation with a recorder
 * into menus_ before starting the event tap. Tests then drive the main run loop by time or by
 * condition, post mouse events and read back the events the session recorded. The destructor waits
 * out any capture and Finder's actions, so none of them spills into the next test.
 */
#include "tests/menu/pop_up_fixture.h"

#include <filesystem>
#include <fstream>

#include "platform/runloop.h"

namespace menuvia::testing {

PopUpTest::PopUpTest() {
    platform::setClock(nullptr);
    platform::desktop::setScreens({{platform::Rect{0, 0, 1600, 1000}, 24}});
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), true);
    platform::setAlertVolume(0.5F);
    std::filesystem::create_directories(session_.home() / "Desktop");
    const auto library = makeFolder("Library");
    storeGrant(library);

    auto& app = makeDelegate();
    app.applicationDidFinishLaunching();
    app.realDesktopPath = home() + "/Desktop";
    // Set before the tap starts, so that every capture's menu is recorded.
    app.popUpTrigger().presentMenu = [this](const std::vector<std::string>& paths, bool atSpace) {
        menus_.push_back({paths, atSpace});
    };
    app.startCGEvent();
    // The launch registers its observers once the main queue turns.
    drainReady();
}

PopUpTest::~PopUpTest() {
    finishCapture();
    platform::desktop::waitForFinderActions(std::chrono::milliseconds(3000));
}

void PopUpTest::drainReady() {
    // A 1 ms turn of the main loop, enough to run work that is already queued.
    runFor(std::chrono::milliseconds(1));
}

std::uint32_t PopUpTest::openWindow(const std::string& folder,
                                    const std::vector<std::string>& items,
                                    const std::vector<std::string>& selection,
                                    platform::Rect bounds) {
    const auto path = makeFolder(folder);
    for (const auto& item : items) {
        std::ofstream(std::filesystem::path(path) / item) << "x";
    }
    const auto number = platform::desktop::openFinderWindow(path);
    platform::desktop::setFinderWindowBounds(number, bounds);
    platform::desktop::setFinderSelection(number, selection);
    return number;
}

void PopUpTest::middleClick(platform::Point at, std::int64_t button) {
    // Press, then release, at the same point with the same button.
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseDown, at, button));
    platform::postEvent(platform::Event::mouse(platform::EventType::OtherMouseUp, at, button));
}

bool PopUpTest::runUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) {
    return platform::RunLoop::main().runUntil(condition, timeout);
}

void PopUpTest::runFor(std::chrono::milliseconds duration) {
    // The condition never holds, so the loop runs for the whole duration.
    platform::RunLoop::main().runUntil([] { return false; }, duration);
}

void PopUpTest::finishCapture() {
    // Waits 20 ms to let a capture start, then until the busy flag clears (up to the 3 s default),
    // then 120 ms for a menu to arrive.
    runFor(std::chrono::milliseconds(20));
    runUntil([this] { return !trigger().flags->busy; });
    runFor(std::chrono::milliseconds(120));
}

std::vector<platform::desktop::PostedEvent> PopUpTest::posted(platform::EventType type) {
    std::vector<platform::desktop::PostedEvent> found;
    for (auto& event : platform::desktop::postedEvents()) {
        if (event.event.type == type) {
            found.push_back(std::move(event));
        }
    }
    return found;
}

std::size_t PopUpTest::keyStrokes(std::uint64_t flags) {
    std::size_t count = 0;
    for (const auto& event : posted(platform::EventType::KeyDown)) {
        // Only KeyDown events with key C and exactly these flags count, so a stroke with an extra
        // modifier is not counted.
        count += event.event.keyCode == platform::keycode::C && event.event.flags == flags ? 1 : 0;
    }
    return count;
}

}  // namespace menuvia::testing
