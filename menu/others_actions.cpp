/*
 * Turns each Others record into a menu entry through one constant table per menu. actionOf reads
 * the record's "Action", and rowFor picks the first row that matches it. holds tests that row's
 * condition against a Selection worked out once by Selection::of. titleOf picks the text, and
 * itemFor builds the entry through CustomMenu::getOthersMenuItemWithTitle; archive rows are built
 * by archiveItem with the archiveTitle text instead. Compile-time checks make every row name a
 * built-in command. They also make every open-in-application built-in start with the shared
 * prefix.
 */
#include "menu/others_actions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "app/constants.h"
#include "app/global/global.h"
#include "menu/custom_menu.h"
#include "menu/menu_records.h"
#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/types.h"
#include "platform/ui/menu.h"
#include "platform/workspace.h"
#include "rules/built_in_actions.h"

namespace menuvia::menus {
namespace {

// Shared by the prefix rows and the compile-time check on kBuiltInActions, so both agree on what
// an open-in action looks like.
constexpr std::string_view kOpenInPrefix = "Open in ";

// Each value is tested by holds against a Selection; the empty-space table uses only Always.
enum class Condition {
    Always,
    GlimpsaAndImage,
    Image,
    ImageUnlessOnlyItemIs,  // an image among the items, unless the only item has the extension
    NotOnlyAnArchive,
    AllArchives,
    OneExistingItem,
    OneExistingFolder,
    OneExistingFile,
};

// How titleOf picks an entry's text: from the record, a fixed localized string, the open-in
// display name, or archiveTitle for archives.
enum class Title { Record, OpenIn, Paste, Decompress, Archive };

struct Row {
    std::string_view action;     // with anyOpenIn: the prefix of the other actions it takes
    std::string_view handler{};  // empty: the entry carries the File Information submenu
    Condition condition = Condition::Always;
    Title title = Title::Record;
    std::string_view icon{};  // empty: the action itself
    bool tagged = false;      // the record's index becomes the item's tag
    bool anyOpenIn = false;
    std::array<std::string_view, 2> onlyItemExtensions{};  // for ImageUnlessOnlyItemIs
    std::string_view archiveExtension{};                   // for Title::Archive
};

// Order matters because rowFor takes the first match. "Open in Terminal" and "Open in iTerm2" sit
// before the prefix row, so they get their own handlers instead of openInNoSelectedFile. The Cut
// row shows as "Paste", and only while a cut is pending.
constexpr std::array kEmptySpaceRows{
    Row{.action = "Cut", .handler = "pasteSelectedFiles", .title = Title::Paste, .icon = "Paste"},
    Row{.action = "Copy Path", .handler = "CopyPathToPaste"},
    Row{.action = "Add to common path", .handler = "addToCommonPath"},
    Row{.action = "Open in Terminal", .handler = "openDirectoryInDefaultTerminal", .tagged = true},
    Row{.action = "Open in iTerm2", .handler = "openDirectoryInDefaultiTerm2", .tagged = true},
    Row{.action = kOpenInPrefix,
        .handler = "openInNoSelectedFile",
        .title = Title::OpenIn,
        .tagged = true,
        .anyOpenIn = true},
    Row{.action = "Nohidden All Files in Path", .handler = "unhiddenAllFilesInPath"},
    Row{.action = "Hidden All Files in Path", .handler = "hiddenAllFilesInPath"},
    Row{.action = "Visible:Invisible Hidden Files", .handler = "visibleInvisibleHiddenFiles"},
    Row{.action = "Screenshots by Glimpsa",
        .handler = "tellGlimpsaToScreenshots",
        .icon = "Glimpsa"},
};

// Rows here carry conditions; an entry appears only when holds passes for the current selection.
// The "File Information" row has no handler, and selectionOthersItem gives it the File Information
// submenu instead.
constexpr std::array kSelectionRows{
    Row{.action = "Cut", .handler = "cutSelectedFiles"},
    Row{.action = "Pin\u3001Annotation by Glimpsa",
        .handler = "pinbyGlimpsa",
        .condition = Condition::GlimpsaAndImage,
        .icon = "Glimpsa"},
    Row{.action = "Convert to webp format image",
        .handler = "convertToWebp",
        .condition = Condition::ImageUnlessOnlyItemIs,
        .onlyItemExtensions = {"WEBP"}},
    Row{.action = "Convert to jpg format image",
        .handler = "convertToJPG",
        .condition = Condition::ImageUnlessOnlyItemIs,
        .onlyItemExtensions = {"JPG", "JPEG"}},
    Row{.action = "Convert to png format image",
        .handler = "convertToPNG",
        .condition = Condition::ImageUnlessOnlyItemIs,
        .onlyItemExtensions = {"PNG"}},
    Row{.action = "Compressed to 7z By Crateon",
        .handler = "compressedTo7z",
        .condition = Condition::NotOnlyAnArchive,
        .title = Title::Archive,
        .archiveExtension = ".7z"},
    Row{.action = "Compressed to zip By Crateon",
        .handler = "compressedToZip",
        .condition = Condition::NotOnlyAnArchive,
        .title = Title::Archive,
        .archiveExtension = ".zip"},
    Row{.action = "Decompress to the current folder By Crateon",
        .handler = "decompressToCurrentFolder",
        .condition = Condition::AllArchives,
        .title = Title::Decompress,
        .icon = "CrateonLogo"},
    Row{.action = "Copy Path", .handler = "CopyPathToPaste"},
    Row{.action = "Image to Icons for mac",
        .handler = "imageToIconSetForMac",
        .condition = Condition::Image},
    Row{.action = "Image to Icns for mac",
        .handler = "imageToIcnsForMac",
        .condition = Condition::Image},
    Row{.action = "Image to Icons for iOS",
        .handler = "imageToIconSetForiOS",
        .condition = Condition::Image},
    Row{.action = "Nohidden Selected Files", .handler = "unHiddenSelectedFiles"},
    Row{.action = "Hidden Selected Files", .handler = "hiddenSelectedFiles"},
    Row{.action = "Delete directly", .handler = "deleteDirectlySelectedFiles"},
    Row{.action = "Grant write permission to selected files",
        .handler = "writePermissionToSelectedFiles"},
    Row{.action = "Send Shortcut to Desktop", .handler = "sendShortcutToDesktop"},
    Row{.action = "Copy File(Folder) Name", .handler = "copyFileFolderName"},
    Row{.action = "Create Folder by File Name", .handler = "createFolderByFileName"},
    Row{.action = "AirDrop", .handler = "sendFileByAirDrop"},
    Row{.action = "Open in Terminal",
        .handler = "openSelectedDirectoryInDefaultTerminal",
        .condition = Condition::OneExistingFolder,
        .tagged = true},
    Row{.action = "Open in iTerm2",
        .handler = "openSelectedDirectoryInDefaultiTerm2",
        .condition = Condition::OneExistingFolder,
        .tagged = true},
    Row{.action = kOpenInPrefix,
        .handler = "openInSelectedFilesOrFolder",
        .condition = Condition::OneExistingItem,
        .title = Title::OpenIn,
        .tagged = true,
        .anyOpenIn = true},
    Row{.action = "File Information", .condition = Condition::OneExistingFile},
    Row{.action = "Add to common path",
        .handler = "addToCommonPath",
        .condition = Condition::OneExistingFolder},
};

// Every row names one of the application's commands, or takes the added applications by prefix.
template <std::size_t N>
constexpr bool namesBuiltInCommands(const std::array<Row, N>& rows) {
    // Runs at compile time: a row whose action is not a built-in command stops the build, unless
    // it is a prefix row.
    return std::ranges::all_of(
        rows, [](const Row& row) { return row.anyOpenIn || isBuiltInCommand(row.action); });
}
static_assert(namesBuiltInCommands(kEmptySpaceRows));
static_assert(namesBuiltInCommands(kSelectionRows));
// Guarantees the prefix rows can reach every open-in-application built-in action.
static_assert(std::ranges::all_of(kBuiltInActions, [](const BuiltInAction& action) {
    return action.kind != BuiltInAction::Kind::OpenInApplication ||
           action.name.starts_with(kOpenInPrefix);
}));

// Exact match for ordinary rows, prefix match for anyOpenIn rows; the first hit wins. No match
// returns nullptr, and the record makes no entry.
template <std::size_t N>
const Row* rowFor(const std::array<Row, N>& rows, const std::string& action) {
    for (const Row& row : rows) {
        if (row.anyOpenIn ? action.starts_with(row.action) : action == row.action) {
            return &row;
        }
    }
    return nullptr;
}

bool holds(const Row& row, const Selection& selection) {
    switch (row.condition) {
        case Condition::Always:
            return true;
        case Condition::GlimpsaAndImage:
            return selection.glimpsaRunning && selection.imageAmongItems;
        case Condition::Image:
            return selection.imageAmongItems;
        case Condition::ImageUnlessOnlyItemIs:
            // Hides a conversion whose target format the only item already has. A single
            // "photo.jpeg" selection has extension "JPEG", so the jpg row fails while the webp and
            // png rows still hold.
            return selection.imageAmongItems &&
                   !(selection.onlyItem &&
                     std::find(row.onlyItemExtensions.begin(), row.onlyItemExtensions.end(),
                               selection.onlyItemExtension) != row.onlyItemExtensions.end());
        case Condition::NotOnlyAnArchive:
            // front() is reached only when onlyItem is true, so an empty selection never indexes
            // into paths. Several archives together still pass.
            return !(selection.onlyItem && Global::isCompressionFile(selection.paths.front()));
        case Condition::AllArchives:
            return Global::allFileIsCompressionFile(selection.paths);
        case Condition::OneExistingItem:
            return selection.oneExistingItem;
        case Condition::OneExistingFolder:
            return selection.oneExistingFolder;
        case Condition::OneExistingFile:
            // A single existing item that is not a folder.
            return selection.oneExistingItem && !selection.oneExistingFolder;
    }
    // Reached only for a value outside the enumerators; such a row never holds.
    return false;
}

// Paste and Decompress ignore the record. For OpenIn, the record's "displayName" is used,
// unlocalized, only when "nameModified" is true; otherwise the display name comes from the action.
// Record rows get the record title rule, with "nameModified" as the keep-as-stored flag.
std::optional<std::string> titleOf(const Row& row, const platform::Value& record, std::size_t index,
                                   const RecordReader& reader, const std::string& action) {
    switch (row.title) {
        case Title::Paste:
            return platform::localizedString("Paste");
        case Title::Decompress:
            return platform::localizedString("Decompress to the current folder");
        case Title::OpenIn:
            if (!recordFlag(record, "nameModified")) {
                return Global::getOpenInDisplayNameWithAction(action);
            }
            return reader.title(record, index, "nameModified");
        case Title::Record:
        case Title::Archive:
            return reader.title(record, index, "nameModified");
    }
    return std::nullopt;
}

// The archive rows are made directly: their icon is the bundle's own image only.
std::shared_ptr<platform::ui::MenuItem> archiveItem(const std::string& title, const Row& row) {
    // Built without a tag or key equivalent; the icon is added only while the "enableIconOfOthers"
    // switch is on.
    auto item = std::make_shared<platform::ui::MenuItem>(title, std::string(row.handler), "");
    item->setTarget(&CustomMenu::target());
    if (groupSwitch("enableIconOfOthers")) {
        item->setImage(Global::getImageAppName("CrateonLogo"));
    }
    return item;
}

// A missing title (already logged by the reader) makes no entry. The icon name is the row's icon,
// or the action itself when that is empty. An empty handler becomes no selector. Untagged rows
// pass -1, which getOthersMenuItemWithTitle skips because it sets only tags of zero or more.
std::shared_ptr<platform::ui::MenuItem> itemFor(const Row& row, const platform::Value& record,
                                                std::size_t index, const RecordReader& reader,
                                                const std::string& action) {
    auto title = titleOf(row, record, index, reader, action);
    if (!title) {
        return nullptr;
    }
    const std::string icon(row.icon.empty() ? std::string_view(action) : row.icon);
    const std::optional<std::string> handler =
        row.handler.empty() ? std::nullopt : std::optional<std::string>(row.handler);
    const std::int64_t tag = row.tagged ? static_cast<std::int64_t>(index) : -1;
    return CustomMenu::getOthersMenuItemWithTitle(*title, handler, icon, tag);
}

// Returns nullopt for a non-dictionary or a wrong-typed "Action", each already logged. An absent
// or empty "Action" is logged here and also gives nullopt.
std::optional<std::string> actionOf(const platform::Value& entry, std::size_t index,
                                    const RecordReader& reader) {
    const platform::Value* record = reader.record(entry, index);
    if (record == nullptr) {
        return std::nullopt;
    }
    auto action = reader.text(*record, index, "Action");
    if (action && action->empty()) {
        reader.skip(index, "it has no \"Action\"");
        return std::nullopt;
    }
    return action;
}

}  // namespace

// Worked out once per menu, so every row's condition reuses these readings. The image test covers
// all paths. The existence, folder and extension facts are filled in only for exactly one path and
// otherwise stay false or "".
Selection Selection::of(const std::vector<std::string>& paths) {
    Selection selection;
    selection.paths = paths;
    selection.imageAmongItems =
        std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
            return Global::validateFileType(path, platform::types::kImage);
        });
    selection.onlyItem = paths.size() == 1;
    if (selection.onlyItem) {
        selection.oneExistingItem = platform::fs::exists(paths.front());
        selection.oneExistingFolder =
            selection.oneExistingItem && platform::fs::isDirectory(paths.front());
        selection.onlyItemExtension = platform::path::extension(paths.front());
        // Upper-cased so it compares with the tables' extension lists; the unsigned char cast
        // keeps toupper defined for bytes above 127.
        for (char& c : selection.onlyItemExtension) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    const auto running = platform::Workspace::shared().runningApplications();
    // True if either Glimpsa bundle identifier is among the running applications.
    selection.glimpsaRunning =
        std::any_of(running.begin(), running.end(), [](const auto& application) {
            return application.bundleIdentifier == kGlimpsaBundleIdentifier ||
                   application.bundleIdentifier == kGlimpsaProBundleIdentifier;
        });
    return selection;
}

// A "Cut" record matches the Paste-titled row, and it makes an entry only when cutPending is true.
// Otherwise it returns nullptr, like an unknown action.
std::shared_ptr<platform::ui::MenuItem> emptySpaceOthersItem(const platform::Value& record,
                                                             std::size_t index,
                                                             const RecordReader& reader,
                                                             bool cutPending) {
    const auto action = actionOf(record, index, reader);
    if (!action) {
        return nullptr;
    }
    const Row* row = rowFor(kEmptySpaceRows, *action);
    if (row == nullptr || (row->title == Title::Paste && !cutPending)) {
        return nullptr;
    }
    return itemFor(*row, record, index, reader, *action);
}

// The record's index stays the tag of tagged entries, so skipped records do not shift the tags of
// later ones.
std::shared_ptr<platform::ui::MenuItem> selectionOthersItem(const platform::Value& record,
                                                            std::size_t index,
                                                            const RecordReader& reader,
                                                            const Selection& selection) {
    const auto action = actionOf(record, index, reader);
    if (!action) {
        return nullptr;
    }
    const Row* row = rowFor(kSelectionRows, *action);
    if (row == nullptr || !holds(*row, selection)) {
        return nullptr;
    }
    // Archive rows take archiveTitle's text, not the record's. Its nullopt, when the only item is
    // itself an archive, makes no entry.
    if (row->title == Title::Archive) {
        auto title = archiveTitle(selection, std::string(row->archiveExtension));
        return title ? archiveItem(*title, *row) : nullptr;
    }
    auto item = itemFor(*row, record, index, reader, *action);
    // Only the File Information row has an empty handler; its entry opens the submenu instead of
    // sending an action.
    if (item && row->handler.empty()) {
        item->setSubmenu(CustomMenu::getFileInformationSubMenu());
    }
    return item;
}

}  // namespace menuvia::menus
