#pragma once

// What the item handlers share: building an action dictionary from the pop-up state and handing
// it to the application, and reading the values a chosen item names (a record of a list by
// its tag, the first path) with one log line when they are missing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace platform {
class Defaults;
}

namespace menuvia::menu_handlers {

// {"Action": name}
platform::Value actionNamed(std::string_view name);
// {"Action": name, "SelectedFilesUrl": the pop-up's file-URL list}
platform::Value selectionAction(std::string_view name);
// Carries the command out with executeAction of the application delegate.
void execute(const platform::Value& action);

// Where execute sends actions while the object lives, in place of the application delegate:
// how the dictionaries the handlers build are read exactly as they leave the menu.
class ScopedActionReceiver {
  public:
    explicit ScopedActionReceiver(std::function<void(const platform::Value&)> receiver);
    ~ScopedActionReceiver();
    ScopedActionReceiver(const ScopedActionReceiver&) = delete;
    ScopedActionReceiver& operator=(const ScopedActionReceiver&) = delete;

  private:
    std::function<void(const platform::Value&)> previous_;
};

// The app-group store, which the Finder extension shares.
platform::Defaults& groupDefaults();

// The first path of the pop-up; nothing (logged) when the pop-up had none.
std::optional<std::string> firstPath(std::string_view handler);

// The first path of the pop-up that names a picture (by its extension, as the menu decided to
// offer the picture items); nothing (logged) when none does.
std::optional<std::string> firstImagePath(std::string_view handler);

// The text under key of the record at index tag of the list; nothing (logged) for a tag past
// the end, a record that is no dictionary or a value that is no text.
std::optional<std::string> textOfRecordAtTag(const platform::Value& list, std::int64_t tag,
                                             std::string_view key, std::string_view handler);

}  // namespace menuvia::menu_handlers
