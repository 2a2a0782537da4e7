#pragma once

// The pop-up trigger inside this process, against a fresh simulated session with the real
// clock (Finder's key delays and the capture's polling are real time): Finder runs, a grant of
// the user's Library folder is stored, the alert volume is 0.5, and the application's tap is on.
// The menu the capture would pop up is recorded instead of shown.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "menu/pop_up_trigger.h"
#include "platform/desktop.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "tests/app/support/app_fixture.h"

namespace menuvia::testing {

struct ShownMenu {
    std::vector<std::string> paths;
    bool atSpace = false;
};

class PopUpTest : public AppTest {
  protected:
    PopUpTest();
    ~PopUpTest() override;

    PopUpTrigger& trigger() { return delegate().popUpTrigger(); }

    // A Finder window on a new folder below the home holding the items, with the selection,
    // in front of the others; its window number.
    std::uint32_t openWindow(const std::string& folder, const std::vector<std::string>& items,
                             const std::vector<std::string>& selection, platform::Rect bounds);
    std::string folderPath(const std::string& folder) const { return home() + "/" + folder; }

    // A press and a release of the button at the point, as the person's mouse sends them.
    static void middleClick(platform::Point at,
                            std::int64_t button = platform::mouse_button::Center);

    // Turns the main run loop until the condition holds; false after the timeout.
    static bool runUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));
    static void runFor(std::chrono::milliseconds duration);
    // Runs until no capture is busy and its menu (if any) has had time to come.
    void finishCapture();

    // The session's posted events of one type, oldest first.
    static std::vector<platform::desktop::PostedEvent> posted(platform::EventType type);
    static std::size_t keyStrokes(std::uint64_t flags);
    static void drainReady();

    std::vector<ShownMenu> menus_;
};

}  // namespace menuvia::testing
