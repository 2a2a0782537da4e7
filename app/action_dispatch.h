#pragma once

// How executeAction reads an "Action": which handler the dispatch table chooses for a name, and
// which application an "Open in" action names.

#include <optional>
#include <string>
#include <string_view>

#include "app/action_dictionary.h"

namespace menuvia {

class AppDelegate;

// The operation of the application delegate that carries out a command: one that takes the
// dictionary, or one that takes it with a flag, and the flag it is given.
struct DispatchedCommand {
    void (AppDelegate::*handler)(const ActionDictionary&) = nullptr;
    void (AppDelegate::*flaggedHandler)(const ActionDictionary&, bool) = nullptr;
    bool flag = false;

    bool operator==(const DispatchedCommand&) const = default;
};

// The operation the dispatch table chooses for the name; nothing when no row matches.
std::optional<DispatchedCommand> dispatchedCommand(std::string_view actionName);

// "openIn" or "openFileIn" followed by a name: that name, with the menus' short names spelled out
// ("VSCode" is "Visual Studio Code").
std::string openInApplicationName(std::string_view actionName);

}  // namespace menuvia
