#include "menu/pop_up_trigger.h"

#include <cmath>
#include <utility>

#include "app/app_delegate.h"
#include "app/input/alert_volume.h"
#include "app/input/synthetic_input.h"
#include "app/input/window_lookup.h"
#include "menu/custom_menu.h"
#include "menu/pop_up_constants.h"
#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/runloop.h"

namespace menuvia {
namespace {

// More fingers than any trackpad reports: an event claiming them is not a real gesture.
constexpr std::size_t kMaximumTouches = 20;
// Between the synthetic press and release of a three-finger tap.
constexpr platform::Seconds kTapClickPause{0.01};

bool isFinite(platform::Point point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool isVolume(double volume) {
    return std::isfinite(volume) && volume >= 0.0 && volume <= 1.0;
}

}  // namespace

bool isSoundGesture(const platform::Event& event) {
    if (!std::isfinite(event.timestamp)) {
        platform::log::warning("ignoring a gesture event with timestamp {}", event.timestamp);
        return false;
    }
    if (event.touches.size() > kMaximumTouches) {
        platform::log::warning("ignoring a gesture event with {} touches", event.touches.size());
        return false;
    }
    for (const auto& touch : event.touches) {
        if (touch.identity.empty() || !isFinite(touch.normalizedPosition)) {
            platform::log::warning(
                "ignoring a gesture event with a touch that has no identity "
                "or no finite position");
            return false;
        }
    }
    return true;
}

PopUpTrigger::PopUpTrigger(AppDelegate& delegate)
    : presentMenu(&CustomMenu::createCustomMenu), delegate_(delegate) {}

PopUpTrigger::~PopUpTrigger() = default;

void PopUpTrigger::startCGEvent() {
    if (tap_) {
        tap_->setEnabled(true);
        return;
    }
    // The callback runs on the main run loop, in every mode: modal runs and menu tracking too.
    tap_ = platform::EventTap::create(
        kPopUpEventMask, [this](const platform::Event& event) { eventTapCallback(event); });
}

void PopUpTrigger::stopCGEvent() {
    if (tap_) {
        tap_->setEnabled(false);
    }
}

void PopUpTrigger::eventTapCallback(const platform::Event& event) {
    switch (event.type) {
        case platform::EventType::OtherMouseUp:
            otherMouseUp(event);
            break;
        case platform::EventType::Gesture:
            gesture(event);
            break;
        case platform::EventType::TapDisabledByTimeout:
            disabledByTimeout();
            break;
        default:
            break;  // system-defined, the middle press, and a disable by user input
    }
}

void PopUpTrigger::otherMouseUp(const platform::Event& event) {
    if (event.buttonNumber != platform::mouse_button::Center) {
        return;
    }
    if (auto clicked = clickedWindowInfo()) {
        delegate_.willPopupMenu(*clicked);
    }
}

void PopUpTrigger::gesture(const platform::Event& event) {
    if (event.gestureKind == platform::EventType::Pressure) {
        return;
    }
    if (event.subtype > 0) {
        return;
    }
    if (!isSoundGesture(event)) {
        return;
    }
    if (touches_.track(event) == TouchTracker::Step::CheckForTap) {
        checkThreeFingerTap();
    }
}

void PopUpTrigger::checkThreeFingerTap() {
    if (!touches_.takeThreeFingerTap()) {
        return;
    }
    // The synthetic click would land in whatever lies under the pointer; only Finder's windows
    // and the desktop are meant to get it.
    if (!clickedWindowInfo()) {
        platform::log::info("three-finger tap away from Finder; no click posted");
        return;
    }
    postMouseEvent(kOtherMouseButton, kMouseActionDown, kAtCursor, kAtCursor);
    platform::sleepFor(kTapClickPause);
    postMouseEvent(kOtherMouseButton, kMouseActionUp, kAtCursor, kAtCursor);
}

void PopUpTrigger::disabledByTimeout() {
    if (platform::isProcessTrusted(false)) {
        tap_->setEnabled(true);
        return;
    }
    tap_->setEnabled(false);
    platform::log::warning(
        "the event tap timed out without Accessibility trust; the pop-up menu "
        "is switched off");
    delegate_.standardDefaults.set(kContextMenuSwitchKey, false);
    delegate_.standardDefaults.synchronize();
    // The mirrored switch, so the Finder extension sees the pop-up menu off at once.
    delegate_.groupDefaults.set(kContextMenuSwitchKey, false);
    delegate_.groupDefaults.synchronize();
}

void PopUpTrigger::distribute_notif(const platform::Notification& notification) {
    if (notification.name == platform::kSystemBeepNotification) {
        beepFlag = true;
    } else if (notification.name == platform::kAlertVolumeChangedNotification) {
        alertVolumeChanged();
    }
}

void PopUpTrigger::alertVolumeChanged() {
    const double volume = alertVolume();
    if (!isVolume(volume)) {
        return;  // a failed reading keeps what is saved
    }
    // At or below the lowered value the change is the capture's own only while a capture holds
    // the volume down; otherwise the user muted the alert, and that is kept.
    if (volume > kLoweredAlertVolume || !holdingVolumeLowered) {
        delegate_.savedAlertVolume = volume;
    }
}

std::optional<double> PopUpTrigger::knownSavedAlertVolume() {
    if (isVolume(delegate_.savedAlertVolume)) {
        return delegate_.savedAlertVolume;
    }
    const double live = alertVolume();
    if (!isVolume(live)) {
        platform::log::warning("the alert volume is unknown; the capture leaves it as it is");
        return std::nullopt;
    }
    delegate_.savedAlertVolume = live;
    return live;
}

}  // namespace menuvia
