/*
 * Helpers the item handlers share. execute passes an action dictionary to an installed receiver
 * when there is one, and otherwise to the application delegate; ScopedActionReceiver swaps that
 * receiver in for its lifetime. selectionAction reads CustomMenu::selectedFilesUrl as it stands at
 * the call. firstPath, firstImagePath and textOfRecordAtTag read the pop-up state or a list, and
 * log one warning naming the handler when the value is missing.
 */
#include "menu/custom_menu_handler_support.h"

#include <algorithm>
#include <utility>

#include "app/app_delegate.h"
#include "app/global/global.h"
#include "menu/custom_menu.h"
#include "platform/log.h"
#include "platform/types.h"

namespace menuvia::menu_handlers {
namespace {

// A function-local static, so it exists before any handler runs. An empty function means no
// receiver is installed, and execute falls back to the delegate.
std::function<void(const platform::Value&)>& receiver() {
    static std::function<void(const platform::Value&)> installed;
    return installed;
}

}  // namespace

platform::Value actionNamed(std::string_view name) {
    platform::Value action = platform::Dictionary{};
    action.set("Action", std::string(name));
    return action;
}

platform::Value selectionAction(std::string_view name) {
    auto action = actionNamed(name);
    action.set("SelectedFilesUrl", CustomMenu::selectedFilesUrl);
    return action;
}

void execute(const platform::Value& action) {
    if (receiver()) {
        receiver()(action);
        return;
    }
    AppDelegate::appDelegate().executeAction(action);
}

// std::exchange installs the new receiver and keeps the one it replaced, so scopes nest: each
// destructor puts back what was there before it, in reverse order.
ScopedActionReceiver::ScopedActionReceiver(std::function<void(const platform::Value&)> receiver)
    : previous_(std::exchange(menu_handlers::receiver(), std::move(receiver))) {}

ScopedActionReceiver::~ScopedActionReceiver() {
    receiver() = std::move(previous_);
}

platform::Defaults& groupDefaults() {
    return AppDelegate::appDelegate().groupDefaults;
}

std::optional<std::string> firstPath(std::string_view handler) {
    if (CustomMenu::selectedPaths.empty()) {
        platform::log::warning("{}: the menu was opened for no path; nothing done", handler);
        return std::nullopt;
    }
    return CustomMenu::selectedPaths.front();
}

std::optional<std::string> firstImagePath(std::string_view handler) {
    const auto& paths = CustomMenu::selectedPaths;
    const auto image = std::find_if(paths.begin(), paths.end(), [](const std::string& path) {
        return Global::validateFileType(path, platform::types::kImage);
    });
    if (image == paths.end()) {
        platform::log::warning("{}: the menu was opened for no picture; nothing done", handler);
        return std::nullopt;
    }
    return *image;
}

std::optional<std::string> textOfRecordAtTag(const platform::Value& list, std::int64_t tag,
                                             std::string_view key, std::string_view handler) {
    const std::size_t count = list.isArray() ? list.size() : 0;
    // Negative tags are turned away before the cast to unsigned. With 3 records, tag 2 passes and
    // tag 3 is rejected. A list that is not an array counts as empty, so every tag is rejected.
    if (tag < 0 || static_cast<std::uint64_t>(tag) >= count) {
        platform::log::warning("{}: the list holds no record {} (it has {}); nothing done", handler,
                               tag, count);
        return std::nullopt;
    }
    const auto& record = list.at(static_cast<std::size_t>(tag));
    // A record that is not a dictionary, or a key whose value is missing or not text, both give
    // nullptr and end in the same warning.
    const auto* text = record.isDictionary() ? record[key].string() : nullptr;
    if (text == nullptr) {
        platform::log::warning("{}: record {} has no text \"{}\"; nothing done", handler, tag, key);
        return std::nullopt;
    }
    return *text;
}

}  // namespace menuvia::menu_handlers
