#pragma once

// How executeAction reads an "Action": which handler the dispatch table chooses for a name, and
// which application an "Open in" action names.

#include <optional>
#include <string>
#include <string_view>

namespace menuvia {

// The handler chosen for the name, as its selector with the flag it passes ("sendFilesTo:isCopy:
// YES"); "executeAction:" for the commands the dispatcher carries out itself; nothing when no
// row matches.
std::optional<std::string> dispatchedHandler(std::string_view actionName);

// "openIn" or "openFileIn" followed by a name: that name, with the menus' short names spelled out
// ("VSCode" is "Visual Studio Code").
std::string openInApplicationName(std::string_view actionName);

}  // namespace menuvia
