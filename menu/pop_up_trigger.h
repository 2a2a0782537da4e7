#pragma once

// The pop-up trigger: one listen-only event tap that catches a middle-button release, or a
// three-finger tap on the trackpad, over a Finder window or the desktop and hands the window
// under the pointer to the Finder-selection capture. It also keeps the small process-wide state
// the capture reads: the beep flag, the busy flag and whether the alert volume is held lowered.
//
// Owned by the application delegate; everything here runs on the main thread except the busy
// flag, which the capture's worker clears.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/touch_tracker.h"
#include "platform/input.h"

namespace platform {
struct Notification;
}

namespace menuvia {

class AppDelegate;

// The four kinds of event the tap listens to; its own notices need no bit.
inline constexpr platform::EventMask kPopUpEventMask = 0x26004000;

// The state that the capture's worker thread shares with the main thread.
struct CaptureFlags {
    std::atomic<bool> busy{false};
};

// Pops up the application's menu for paths copied from Finder (atSpace: a click on empty
// space, the first path being the clicked folder).
using MenuPresenter = std::function<void(const std::vector<std::string>& paths, bool atSpace)>;

class PopUpTrigger : public std::enable_shared_from_this<PopUpTrigger> {
  public:
    explicit PopUpTrigger(AppDelegate& delegate);
    ~PopUpTrigger();
    PopUpTrigger(const PopUpTrigger&) = delete;
    PopUpTrigger& operator=(const PopUpTrigger&) = delete;

    // startCGEvent: makes the tap once (nothing without Accessibility trust; a later call tries
    // again), afterwards only enables it. stopCGEvent: disables it.
    void startCGEvent();
    void stopCGEvent();
    bool tapExists() const { return tap_ != nullptr; }
    bool tapEnabled() const { return tap_ != nullptr && tap_->isEnabled(); }

    // The tap's callback; it never changes or swallows the event.
    void eventTapCallback(const platform::Event& event);
    // A three-finger tap becomes a middle click at the pointer, over Finder only.
    void checkThreeFingerTap();
    // "com.apple.systemBeep" and "com.apple.sound.alertVolumeChanged".
    void distribute_notif(const platform::Notification& notification);

    // The saved alert volume when it is a volume at all (finite, 0 to 1); otherwise the live
    // volume is read again and saved when it is one. Nothing when both are unknown.
    std::optional<double> knownSavedAlertVolume();

    const TouchTracker& touches() const { return touches_; }
    AppDelegate& delegate() { return delegate_; }

    // Set when the system alert sounds; cleared when a capture starts.
    bool beepFlag = false;
    // While a window capture keeps the alert volume at its lowered value.
    bool holdingVolumeLowered = false;
    std::shared_ptr<CaptureFlags> flags = std::make_shared<CaptureFlags>();
    // CustomMenu::createCustomMenu unless replaced.
    MenuPresenter presentMenu;

  private:
    void otherMouseUp(const platform::Event& event);
    void gesture(const platform::Event& event);
    void disabledByTimeout();
    void alertVolumeChanged();

    AppDelegate& delegate_;
    std::unique_ptr<platform::EventTap> tap_;
    TouchTracker touches_;
};

// Whether a gesture event can be trusted: a bounded number of touches, each with an identity,
// finite positions and a finite timestamp. Logs why when it cannot.
bool isSoundGesture(const platform::Event& event);

}  // namespace menuvia
