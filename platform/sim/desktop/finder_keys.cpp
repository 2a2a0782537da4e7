#include "platform/sim/desktop/finder_keys.h"

#include <string>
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

constexpr const char* kGeneralPasteboard = "general";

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

// The selected items that still exist, as paths.
std::vector<std::string> selectedPaths(const FinderTarget& target) {
    std::vector<std::string> paths;
    for (const auto& name : *target.selection) {
        auto item = path::appendingComponent(target.folder, name);
        if (platform::fs::entryExists(item)) {
            paths.push_back(std::move(item));
        }
    }
    return paths;
}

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
        const auto placed =
            moves ? moveIntoFolder(item, target.folder) : copyIntoFolder(item, target.folder);
        if (!placed.empty()) {
            pasted.push_back(path::lastComponent(placed));
        }
    }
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
    const auto paths = selectedPaths(target);
    if (paths.empty()) {
        soundAlert(state, effects);
        return;
    }
    std::vector<std::string> urls;
    std::vector<std::string> names;
    for (const auto& item : paths) {
        urls.push_back(Url::fileUrl(item).string());
        names.push_back(path::lastComponent(item));
    }
    updatePasteboard(pasteboardFolder, kGeneralPasteboard, [&](PasteboardContents& contents) {
        replaceWithFileURLs(contents, urls);
        contents.items.front().put(pasteboard_type::String, bytesOf(joinLines(names)));
    });
}

}  // namespace

FinderKeyAction finderKeyAction(const Event& event) {
    if (event.type != EventType::KeyDown) {
        return FinderKeyAction::None;
    }
    const auto modifiers = event.flags & modifier::ShortcutMask;
    const auto commandOption = modifier::Command | modifier::Option;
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
            state.finder.showsHiddenFiles = !state.finder.showsHiddenFiles;
            break;
        case FinderKeyAction::None:
            break;
    }
}

}  // namespace platform::sim
