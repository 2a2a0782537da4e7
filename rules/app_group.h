#pragma once

// The app group the application shares with the Finder extension and its service: the name of
// its store (which is also the name of its container), and the folders of the container that
// hold the create-new-file templates and the menu icons. The settings window fills those
// folders; the file commands and the menus read them.

namespace platform {
class Defaults;
}

namespace menuvia {

inline constexpr const char* kGroupSuite = "Q7RX2MZP9K.group.cn.orvane.Menuvia";

// Folders of the app-group container, relative to it.
inline constexpr const char* kCreateNewFileFolder = "Templates/CreateNewFile";
inline constexpr const char* kFunctionIconFolder = "Templates/FunctionIcon";
inline constexpr const char* kOthersMenuItemIconFolder = "Templates/OthersMenuItemIcon";

// The app-group store: the published rule lists and the switches the Finder extension reads.
platform::Defaults& groupStore();

}  // namespace menuvia
