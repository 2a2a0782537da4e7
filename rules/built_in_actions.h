#pragma once

// The "others" actions the application ships, in one table: the commands an "others" record names
// by its "Action", the "Open in ..." applications whose icons come with it, and the icons the
// menus show without a record of their own. The menus make entries for these commands (and for
// any "Open in ..." record, by its prefix); the settings window seeds every icon the table ships
// into the folder of "others" icons.

#include <algorithm>
#include <array>
#include <string_view>

namespace menuvia {

struct BuiltInAction {
    enum class Kind {
        Command,            // a command of the application
        OpenInApplication,  // "Open in " and an application; its menu entry opens that application
        Icon,               // an icon alone, which no record names
    };
    std::string_view name;  // the "Action", and the icon's resource name (without ".png")
    Kind kind = Kind::Command;
    bool shipsIcon = true;  // the resources hold an icon of that name
};

inline constexpr std::array kBuiltInActions{
    BuiltInAction{"Cut"},
    BuiltInAction{.name = "Pin\u3001Annotation by Glimpsa", .shipsIcon = false},
    BuiltInAction{"Convert to webp format image"},
    BuiltInAction{"Convert to jpg format image"},
    BuiltInAction{"Convert to png format image"},
    BuiltInAction{.name = "Compressed to 7z By Crateon", .shipsIcon = false},
    BuiltInAction{.name = "Compressed to zip By Crateon", .shipsIcon = false},
    BuiltInAction{.name = "Decompress to the current folder By Crateon", .shipsIcon = false},
    BuiltInAction{"Copy Path"},
    BuiltInAction{"Image to Icons for mac"},
    BuiltInAction{"Image to Icns for mac"},
    BuiltInAction{"Image to Icons for iOS"},
    BuiltInAction{"Nohidden Selected Files"},
    BuiltInAction{"Hidden Selected Files"},
    BuiltInAction{"Delete directly"},
    BuiltInAction{"Grant write permission to selected files"},
    BuiltInAction{"Send Shortcut to Desktop"},
    BuiltInAction{"Copy File(Folder) Name"},
    BuiltInAction{"Create Folder by File Name"},
    BuiltInAction{"AirDrop"},
    BuiltInAction{"Open in Terminal"},
    BuiltInAction{"Open in iTerm2"},
    BuiltInAction{"Open in VSCode", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in IDEA", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Sublime Text", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Sublime Merge", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Warp", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Fleet", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in MarkText", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Obsidian", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Tabby", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Visual Studio", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Emacs", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in CLion", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in CotEditor", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in HBuilderX", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Hyper", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in PhpStorm", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in PyCharm", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Typora", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in WebStorm", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Android Studio", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in AppCode", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in DataGrip", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in GoLand", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in Rider", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"Open in RubyMine", BuiltInAction::Kind::OpenInApplication},
    BuiltInAction{"File Information"},
    BuiltInAction{"Add to common path"},
    BuiltInAction{"Nohidden All Files in Path"},
    BuiltInAction{"Hidden All Files in Path"},
    BuiltInAction{"Visible:Invisible Hidden Files"},
    BuiltInAction{.name = "Screenshots by Glimpsa", .shipsIcon = false},
    // The Services rows of the list: the menus make no entry for them.
    BuiltInAction{.name = "Change to QR Code", .shipsIcon = false},
    BuiltInAction{.name = "Translate by Google", .shipsIcon = false},
    BuiltInAction{.name = "Translate by Baidu", .shipsIcon = false},
    // The empty-space menu's "Paste" entry, made by a "Cut" record.
    BuiltInAction{"Paste", BuiltInAction::Kind::Icon},
    BuiltInAction{"Finder", BuiltInAction::Kind::Icon},
};

// Whether the name is the "Action" of one of the application's own commands.
constexpr bool isBuiltInCommand(std::string_view name) {
    return std::ranges::any_of(kBuiltInActions, [name](const BuiltInAction& action) {
        return action.kind == BuiltInAction::Kind::Command && action.name == name;
    });
}

}  // namespace menuvia
