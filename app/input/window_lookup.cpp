#include "app/input/window_lookup.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/input/screen_geometry.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr std::int32_t kNormalWindowLayer = 0;
// Finder counts its folder windows by this backing store type only.
constexpr std::int32_t kCountedBackingStoreType = 1;

std::optional<std::int32_t> finderProcessIdentifier() {
    const auto finders =
        platform::Workspace::shared().runningApplications(platform::kFinderBundleIdentifier);
    if (finders.empty()) {
        return std::nullopt;
    }
    return finders.front().pid;
}

// An entry the lookup can judge: one of the two layers it looks at, with an owner and bounds.
// Entries missing any of these come from programs that describe their windows partly; they
// neither match nor count.
bool isJudgeable(const platform::WindowInfo& window) {
    if (!window.layer || !window.ownerPid || !window.bounds) {
        return false;
    }
    return *window.layer == kNormalWindowLayer || *window.layer == platform::kDesktopWindowLayer;
}

platform::Value desktopRecord(const platform::WindowInfo& window) {
    platform::Value record = platform::Dictionary{};
    record.set(kClickedPidKey, *window.ownerPid);
    record.set(kClickedWindowIdKey, window.number);
    record.set(kClickAtDesktopKey, "1");
    return record;
}

platform::Value finderWindowRecord(std::int32_t finderPid, const platform::WindowInfo& window,
                                   std::int64_t windowNumber) {
    platform::Value record = platform::Dictionary{};
    record.set(kClickedPidKey, finderPid);
    record.set(kClickedWindowIdKey, window.number);
    record.set(kClickAtDesktopKey, "0");
    record.set(kClickedWindowNumberKey, windowNumber);
    return record;
}

}  // namespace

std::optional<platform::Value> clickedWindowInfo() {
    const platform::Point cursor = platform::cursorPosition();
    const auto finderPid = finderProcessIdentifier();
    if (!finderPid) {
        platform::log::info("Finder does not run; no window to look up under the cursor");
        return std::nullopt;
    }
    // The point is flipped with the same height as the window bounds, so the test stays true to
    // event space whichever screen is the deepest.
    const platform::Point point{cursor.x, primaryScreenHeight() - cursor.y};

    std::int64_t finderWindowsInFront = 0;
    for (const auto& window : platform::onScreenWindows()) {
        if (!isJudgeable(window)) {
            continue;
        }
        const bool ownedByFinder = *window.ownerPid == *finderPid;
        if (cocoaRectFromQuartz(*window.bounds).contains(point)) {
            if (*window.layer == platform::kDesktopWindowLayer) {
                return desktopRecord(window);
            }
            if (!ownedByFinder) {
                return std::nullopt;
            }
            return finderWindowRecord(*finderPid, window, finderWindowsInFront + 1);
        }
        if (*window.layer == kNormalWindowLayer && ownedByFinder &&
            window.backingStoreType == kCountedBackingStoreType) {
            ++finderWindowsInFront;
        }
    }
    return std::nullopt;
}

}  // namespace menuvia
