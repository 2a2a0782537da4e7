/*
 * Maps Finder's key-down events to actions and carries them out on the session state.
 * finderKeyAction reads the key code and the shortcut modifiers. performFinderKeyAction holds a
 * sandbox exemption and dispatches to paste, copyItems or copyPathNames, each of which first asks
 * finderKeyTarget for the folder and selection the keys act on and returns when that target has no
 * selection. Pasting reads file URLs from the general pasteboard, copies or moves them into the
 * target folder and makes the placed names the new selection; the copy actions write the selected
 * items back to that pasteboard. A large selection is checked against one directory listing, a
 * small one name by name.
 */
#include "platform/sim/desktop/finder_keys.h"

#include <dirent.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fs.h"
#include "platform/pasteboard.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/sim/desktop/alert_state.h"
#include "platform/sim/desktop/finder_files.h"
#include "platform/sim/desktop/finder_model.h"
#include "platform/sim/desktop/pasteboard_store.h"
#include "platform/url.h"

namespace platform::sim {
namespace {

// The pasteboard that every action here reads and writes.
constexpr const char* kGeneralPasteboard = "general";

// Puts a newline between lines and none after the last: {"a", "b"} gives "a\nb", and an empty
// vector gives an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        if (!text.empty()) {
            text += '\n';
        }
        text += line;
    }
    return text;
}

// A selected item that still exists, and whether it is a folder (following a link) where the
// folder's listing told.
struct SelectedItem {
    std::string path;
    // Empty when the item was found by an existence check, or was listed as unknown or as a link;
    // copyItems then builds its URL without a directory flag.
    std::optional<bool> isDirectory;
};

// The folder's entries by name with their types, read in one listing.
std::unordered_map<std::string, unsigned char> listedEntries(const std::string& folder) {
    std::unordered_map<std::string, unsigned char> entries;
    DIR* listing = ::opendir(folder.c_str());
    // A folder that cannot be opened yields an empty map, so every name falls back to the
    // existence check in selectedItems.
    if (listing == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(listing)) {
        entries.emplace(entry->d_name, entry->d_type);
    }
    ::closedir(listing);
    return entries;
}

// A selection this large is looked up in one listing of its folder rather than an item at a
// time: a person may select every item of a folder of 100 000.
constexpr std::size_t kListedSelection = 64;

// The selected items that still exist, in the selection's order. A name the listing lacks is
// looked at on its own, as every name of a small selection is.
std::vector<SelectedItem> selectedItems(const FinderTarget& target) {
    // Callers must have checked that target.selection is non-null, and each caller here does so
    // before calling.
    const auto& selection = *target.selection;
    // Below 64 names the map stays empty, so every lookup misses and each name gets its own
    // entryExists call; at 64 or more, one readdir pass answers the names it lists.
    const auto listed = selection.size() >= kListedSelection
                            ? listedEntries(target.folder)
                            : std::unordered_map<std::string, unsigned char>();
    std::vector<SelectedItem> items;
    items.reserve(selection.size());
    for (const auto& name : selection) {
        auto item = path::appendingComponent(target.folder, name);
        // A name holding a slash points below a subfolder, which this folder's listing cannot
        // answer, so it skips the map and goes to the existence check.
        const auto found = name.find('/') == std::string::npos ? listed.find(name) : listed.end();
        if (found != listed.end()) {
            const unsigned char type = found->second;
            // d_type is DT_UNKNOWN on file systems that don't fill it in, and DT_LNK says nothing
            // about what the link points to, so both leave isDirectory empty.
            const bool known = type != DT_UNKNOWN && type != DT_LNK;
            items.push_back(
                {std::move(item), known ? std::optional(type == DT_DIR) : std::nullopt});
        } else if (platform::fs::entryExists(item)) {
            items.push_back({std::move(item), std::nullopt});
        }
    }
    return items;
}

std::vector<std::string> selectedPaths(const FinderTarget& target) {
    std::vector<std::string> paths;
    for (auto& item : selectedItems(target)) {
        paths.push_back(std::move(item.path));
    }
    return paths;
}

// Only pasteboard items that carry a file URL with a non-empty parsed path count; items with text
// alone are skipped.
std::vector<std::string> pastedItems(const std::filesystem::path& pasteboardFolder) {
    std::vector<std::string> items;
    for (const auto& item : readPasteboard(pasteboardFolder, kGeneralPasteboard).items) {
        if (const auto* url = item.find(pasteboard_type::FileURL)) {
            if (auto itemPath = Url::parse(textOf(*url)).path(); !itemPath.empty()) {
                items.push_back(std::move(itemPath));
            }
        }
    }
    return items;
}

// Finder selects what it has just pasted.
void paste(SessionState& state, bool moves, const std::filesystem::path& pasteboardFolder) {
    auto target = finderKeyTarget(state);
    if (target.selection == nullptr || target.folder.empty()) {
        return;
    }
    std::vector<std::string> pasted;
    for (const auto& item : pastedItems(pasteboardFolder)) {
        // Each item is placed on its own: one that fails gives an empty path and is left out
        // without stopping the rest.
        const auto placed =
            moves ? moveIntoFolder(item, target.folder) : copyIntoFolder(item, target.folder);
        if (!placed.empty()) {
            // Only the last component is kept because the selection holds names inside
            // target.folder, so a renamed copy such as "a 2.txt" is the name that gets selected.
            pasted.push_back(path::lastComponent(placed));
        }
    }
    // When nothing was placed, the old selection stays as it was.
    if (!pasted.empty()) {
        *target.selection = std::move(pasted);
    }
}

void copyPathNames(SessionState& state, const std::filesystem::path& pasteboardFolder) {
    auto target = finderKeyTarget(state);
    if (target.selection == nullptr) {
        return;
    }
    auto paths = selectedPaths(target);
    // When no selected item exists, the folder's own path is copied; otherwise each full path goes
    // on its own line.
    const auto text = paths.empty() ? target.folder : joinLines(paths);
    updatePasteboard(pasteboardFolder, kGeneralPasteboard,
                     [&](PasteboardContents& contents) { replaceWithString(contents, text); });
}

// Finder puts the items and, as text, their names on the pasteboard; with nothing selected
// there is nothing to copy and the alert sounds.
void copyItems(SessionState& state, SessionEffects& effects,
               const std::filesystem::path& pasteboardFolder) {
    auto target = finderKeyTarget(state);
    if (target.selection == nullptr) {
        return;
    }
    const auto items = selectedItems(target);
    // When no selected item still exists, the pasteboard is left untouched.
    if (items.empty()) {
        soundAlert(state, effects);
        return;
    }
    std::vector<std::string> urls;
    std::vector<std::string> names;
    urls.reserve(items.size());
    names.reserve(items.size());
    for (const auto& item : items) {
        // A known directory flag is passed on; otherwise the one-argument form of fileUrl is used.
        urls.push_back((item.isDirectory ? Url::fileUrl(item.path, *item.isDirectory)
                                         : Url::fileUrl(item.path))
                           .string());
        names.push_back(path::lastComponent(item.path));
    }
    updatePasteboard(pasteboardFolder, kGeneralPasteboard, [&](PasteboardContents& contents) {
        replaceWithFileURLs(contents, urls);
        // front() needs replaceWithFileURLs to have left at least one item, and urls is never
        // empty here; pasting as text then gives one name per line.
        contents.items.front().put(pasteboard_type::String, bytesOf(joinLines(names)));
    });
}

}  // namespace

FinderKeyAction finderKeyAction(const Event& event) {
    if (event.type != EventType::KeyDown) {
        return FinderKeyAction::None;
    }
    // Only the shortcut modifiers are compared, so flag bits outside ShortcutMask don't affect the
    // match.
    const auto modifiers = event.flags & modifier::ShortcutMask;
    const auto commandOption = modifier::Command | modifier::Option;
    // Each shortcut must match its modifier set exactly: Command-Shift-V, for example, gives None.
    switch (event.keyCode) {
        case keycode::V:
            return modifiers == modifier::Command ? FinderKeyAction::PasteCopies
                   : modifiers == commandOption   ? FinderKeyAction::PasteMoves
                                                  : FinderKeyAction::None;
        case keycode::C:
            return modifiers == modifier::Command ? FinderKeyAction::CopyItems
                   : modifiers == commandOption   ? FinderKeyAction::CopyPathNames
                                                  : FinderKeyAction::None;
        case keycode::Period:
            return modifiers == (modifier::Command | modifier::Shift)
                       ? FinderKeyAction::ToggleHiddenFiles
                       : FinderKeyAction::None;
        default:
            return FinderKeyAction::None;
    }
}

void performFinderKeyAction(SessionState& state, SessionEffects& effects, FinderKeyAction action,
                            const std::filesystem::path& pasteboardFolder) {
    // Finder is no sandboxed program, whichever process hands it the key.
    const SandboxExemption finderIsNotSandboxed;
    switch (action) {
        case FinderKeyAction::PasteCopies:
            paste(state, false, pasteboardFolder);
            break;
        case FinderKeyAction::PasteMoves:
            paste(state, true, pasteboardFolder);
            break;
        case FinderKeyAction::CopyPathNames:
            copyPathNames(state, pasteboardFolder);
            break;
        case FinderKeyAction::CopyItems:
            copyItems(state, effects, pasteboardFolder);
            break;
        case FinderKeyAction::ToggleHiddenFiles:
            // This only flips the flag; no file and no pasteboard is touched.
            state.finder.showsHiddenFiles = !state.finder.showsHiddenFiles;
            break;
        case FinderKeyAction::None:
            break;
    }
}

}  // namespace platform::sim
