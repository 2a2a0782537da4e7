// Cut and paste of items. The cut only remembers the items (in the app-group store, which the
// Finder extension shares) and, when the person wants it, hides them until they are pasted;
// the paste clicks into the window where the menu was opened and has Finder move the items
// there with its own shortcut.

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/action_dictionary.h"
#include "app/app_delegate.h"
#include "app/finder_paste.h"
#include "app/input/screen_geometry.h"
#include "app/input/synthetic_input.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/geometry.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/runloop.h"

namespace menuvia {
namespace {

constexpr const char* kPendingCutKey = "filesUrlOfCutting";
constexpr const char* kHideWhenCuttingKey = "enableHideWhenCutting";
constexpr std::string_view kPasteCommand = "paste";
constexpr platform::Seconds kClickPause{0.01};

void skipSpaces(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
}

bool takeCharacter(std::string_view& text, char expected) {
    skipSpaces(text);
    if (text.empty() || text.front() != expected) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

std::optional<double> takeNumber(std::string_view& text) {
    skipSpaces(text);
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || !std::isfinite(number)) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return number;
}

// A point in its standard text form, "{x, y}", and nothing else. The platform's own reader
// turns any text into a point, which would send the click to a place nobody chose.
std::optional<platform::Point> strictPoint(std::string_view text) {
    if (!takeCharacter(text, '{')) {
        return std::nullopt;
    }
    const auto x = takeNumber(text);
    if (!x || !takeCharacter(text, ',')) {
        return std::nullopt;
    }
    const auto y = takeNumber(text);
    if (!y || !takeCharacter(text, '}')) {
        return std::nullopt;
    }
    skipSpaces(text);
    if (!text.empty()) {
        return std::nullopt;
    }
    return platform::Point{*x, *y};
}

std::optional<platform::Point> savedMouseLocation(const ActionDictionary& action) {
    const auto& value = action["MouseLocation"];
    const auto* text = value.string();
    auto location = text != nullptr ? strictPoint(*text) : std::nullopt;
    if (!location) {
        platform::log::warning("paste: \"MouseLocation\" {} is no point; pasted without a click",
                               value.isNull() ? "(missing)" : value.describe());
    }
    return location;
}

// A left click where the menu was opened, so that the window there is in front when Finder
// gets the paste. The saved location is in screen space; the click is posted in event space.
void clickAt(platform::Point location) {
    const double screenHeight = deepestScreenHeight();
    const auto x = static_cast<float>(location.x);
    const auto y = static_cast<float>(screenHeight - location.y);
    postMouseEvent(kLeftMouseButton, kMouseActionDown, x, y);
    platform::sleepFor(kClickPause);
    postMouseEvent(kLeftMouseButton, kMouseActionUp, x, y);
}

}  // namespace

void AppDelegate::cutSelectedFiles(const ActionDictionary& action) {
    const auto newCut = readString(action, "SelectedFilesUrl");
    if (!newCut) {
        return;
    }
    const auto hideItems = [this](const std::string& list, bool isHidden) {
        const platform::fs::ChangeBatch batch;
        for (const auto& path : itemsStillPresent(pathsOfFileUrlList(list), "cut")) {
            sharedGrantKeeper->accessFilePath(
                platform::path::deletingLastComponent(path), true,
                [&] { (void)platform::fs::setHidden(path, isHidden); });
        }
    };
    const auto previousCut = groupDefaults.string(kPendingCutKey);
    if (previousCut && !previousCut->empty() && standardDefaults.boolean(kHideWhenCuttingKey)) {
        hideItems(*previousCut, false);
    }
    groupDefaults.set(kPendingCutKey, *newCut);
    if (standardDefaults.boolean(kHideWhenCuttingKey)) {
        hideItems(*newCut, true);
    }
}

void AppDelegate::pasteSelectedFiles(const ActionDictionary& action) {
    const auto listed = readFileUrlList(action, "CuttingFilesURL");
    if (!listed) {
        return;
    }
    const auto items = itemsStillPresent(*listed, kPasteCommand);
    if (items.empty()) {
        platform::log::warning("paste: none of the cut items exists any more; nothing done");
        return;
    }
    if (!mayDriveFinder()) {
        return;
    }
    if (!action["FromToolbar"].boolValue()) {
        if (const auto location = savedMouseLocation(action)) {
            clickAt(*location);
        }
    }
    sharedGrantKeeper->accessFilePath(items.front(), true, [&] {
        {
            // Written before Finder takes the items, so that they arrive shown.
            const platform::fs::ChangeBatch batch;
            for (const auto& path : items) {
                (void)platform::fs::setHidden(path, false);
            }
        }
        pasteItemsInFinder(items, false);
    });
}

}  // namespace menuvia
