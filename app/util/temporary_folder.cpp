/*
 * Moves an archive job's output from its temporary folder up into the folder that holds it.
 * planMove checks the path and derives the temporary folder, the destination folder and the
 * target; moveOutOfTemporaryFolder lists the temporary folder recursively to count everything and
 * flat to get the top-level names. A single item replaces its namesake; several move entry by
 * entry unless a name is taken, when the whole temporary folder is renamed and opened instead.
 */
#include "app/util/temporary_folder.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/util/paths.h"
#include "platform/bundle.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/ui/alert.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr std::size_t kTemporaryNameLength = 10;
constexpr std::size_t kLoneItemLimit = 2;
constexpr const char* kKeptFolderName = "TuckboxTemp";
constexpr const char* kFirstPartSuffix = ".001";

// One planned move: item and target are full paths, temporaryFolder is the item's parent, and
// targetFolder is that folder's parent, where target is built.
struct Move {
    std::string item;
    std::string temporaryFolder;
    std::string target;
    std::string targetFolder;
};

// Characters, not bytes: the archiver's names may hold any letters.
std::size_t characterCount(std::string_view text) {
    // Counting every byte that is not a UTF-8 continuation byte (10xxxxxx) counts characters: "é"
    // in two bytes counts as 1, so a ten-letter name with accents still has length 10.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    }));
}

// The item one level up, out of the folder that holds it, when that folder is a temporary one:
// a ten-character name with a folder above it.
std::optional<Move> planMove(const std::string& itemPath) {
    // Only an absolute, standardized path without a trailing "/" is planned, so that dropping the
    // last component yields the folder that holds the item.
    if (!platform::path::isAbsolute(itemPath) || itemPath.ends_with('/') ||
        platform::path::standardized(itemPath) != itemPath) {
        return std::nullopt;
    }
    Move move;
    move.item = itemPath;
    move.temporaryFolder = platform::path::deletingLastComponent(itemPath);
    move.targetFolder = platform::path::deletingLastComponent(move.temporaryFolder);
    if (characterCount(platform::path::lastComponent(move.temporaryFolder)) !=
            kTemporaryNameLength ||
        move.targetFolder == move.temporaryFolder) {
        return std::nullopt;
    }
    move.target = platform::path::appendingComponent(move.targetFolder,
                                                     platform::path::lastComponent(itemPath));
    return move;
}

bool liesOnDesktop(const std::string& path) {
    return platform::path::deletingLastComponent(path) == platform::folders::home() + "/Desktop";
}

void revealUnlessOnDesktop(const std::string& path) {
    if (!liesOnDesktop(path)) {
        platform::Workspace::shared().selectFile(path, "");
    }
}

bool succeeded(const platform::fs::Status& status) {
    if (!status) {
        platform::log::error("{}", status.error().message);
    }
    return status.ok();
}

// The temporary folder goes only once everything in it has left: a move that failed leaves its
// item there, and deleting the folder would lose it.
void removeTemporaryFolder(const Move& move) {
    (void)succeeded(platform::fs::remove(move.temporaryFolder));
}

// The namesake above is replaced in one step, and only once the item is there to take its
// place: a move that fails leaves both where they were.
void moveLoneItem(const Move& move) {
    if (!platform::fs::entryExists(move.item)) {
        platform::log::error("{} is not there to move; nothing changes", move.item);
        return;
    }
    if (!succeeded(platform::fs::replace(move.item, move.target))) {
        return;
    }
    removeTemporaryFolder(move);
    revealUnlessOnDesktop(move.target);
}

bool anyNameTaken(const std::vector<std::string>& entries, const std::string& folder) {
    for (const auto& entry : entries) {
        if (platform::fs::entryExists(platform::path::appendingComponent(folder, entry))) {
            return true;
        }
    }
    return false;
}

void keepTemporaryFolder(const Move& move) {
    auto alert = std::make_shared<platform::ui::Alert>();
    alert->setMessageText(platform::localizedString("File(s) with the same name exists."));
    alert->setInformativeText(
        platform::localizedString("A temporary folder will be created for you and opened."));
    alert->addButton(platform::localizedString("OK"));
    alert->runModal();

    // The kept folder is named beside the temporary folder, in the destination: "TuckboxTemp", or
    // "TuckboxTemp 2" and onwards when that is taken.
    const std::string kept = uniquePathForPath(platform::path::appendingComponent(
        platform::path::deletingLastComponent(move.temporaryFolder), kKeptFolderName));
    if (succeeded(platform::fs::move(move.temporaryFolder, kept))) {
        platform::Workspace::shared().openFile(kept);
    }
}

void moveEveryEntry(const Move& move, const std::vector<std::string>& entries) {
    bool allMoved = true;
    for (const auto& entry : entries) {
        // The &= keeps trying the remaining entries after a failure while remembering that one
        // failed.
        allMoved &= succeeded(
            platform::fs::move(platform::path::appendingComponent(move.temporaryFolder, entry),
                               platform::path::appendingComponent(move.targetFolder, entry)));
    }
    // The target name with ".001" appended is revealed whether or not every entry moved.
    revealUnlessOnDesktop(move.target + kFirstPartSuffix);
    if (allMoved) {
        removeTemporaryFolder(move);
    }
}

}  // namespace

void moveOutOfTemporaryFolder(const std::string& itemPath) {
    const auto move = planMove(itemPath);
    if (!move) {
        platform::log::error("{} does not lie in a temporary folder; it stays where it is",
                             itemPath);
        return;
    }
    const auto everything = platform::fs::subpaths(move->temporaryFolder);
    const auto entries = platform::fs::contentsOfDirectory(move->temporaryFolder);
    if (!everything || !entries) {
        // When both listings fail, the recursive listing's error is the one logged.
        const auto& failure = everything ? entries.error() : everything.error();
        platform::log::error("{}", failure.message);
        return;
    }
    // Nested entries count too: a lone file gives 1 and takes the single-item path, while a lone
    // folder with anything in it gives 2 or more and moves entry by entry. An empty temporary
    // folder gives 0 and reaches moveLoneItem, which finds no item and logs.
    if (everything->size() < kLoneItemLimit) {
        moveLoneItem(*move);
        return;
    }
    if (anyNameTaken(*entries, move->targetFolder)) {
        keepTemporaryFolder(*move);
        return;
    }
    moveEveryEntry(*move, *entries);
}

}  // namespace menuvia
