/*
 * Provides static helpers for menu commands, and none of them keeps state. An archive is
 * recognised by three checks in turn: folders are rejected, then an exact extension deny list,
 * then type conformance. "Open in" titles are built from the action text after a fixed-length
 * prefix and the installed application's name. A folder is opened by running the system's open
 * tool.
 */
#include "app/global/global.h"

#include <algorithm>
#include <array>

#include "app/util/file_types.h"
#include "app/util/paths.h"
#include "platform/bundle.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "platform/task.h"
#include "platform/types.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

// Zip or image containers underneath, but documents and installers to the user: never offered
// for extraction.
constexpr std::array<std::string_view, 7> kNotArchives = {"xlsx", "docx", "pptx", "dmg",
                                                          "iso",  "pkg",  "apk"};

constexpr const char* kOpenInPrefix = "Open in ";
// This must equal the length of kOpenInPrefix, "Open in ", which is eight characters, because it
// is used to cut that prefix from actions.
constexpr std::size_t kOpenInPrefixLength = 8;
constexpr const char* kOpenTool = "/usr/bin/open";

}  // namespace

void Global::sentMessageToMenuvia(const platform::Value& object) {
    (void)object;
}

bool Global::validateFileType(const std::string& path, std::string_view type) {
    return fileConformsToType(path, type);
}

std::string Global::getNewNameIfExisted(const std::string& path) {
    return uniquePathForPath(path);
}

bool Global::isCompressionFile(const std::string& path) {
    // A folder never counts, whatever its name or type.
    if (platform::fs::isDirectory(path)) {
        return false;
    }
    const std::string extension = platform::path::extension(path);
    // The comparison is case-sensitive, so "DMG" is not caught here and falls through to the type
    // test.
    if (std::find(kNotArchives.begin(), kNotArchives.end(), extension) != kNotArchives.end()) {
        return false;
    }
    return validateFileType(path, platform::types::kArchive) ||
           validateFileType(path, platform::types::kZipArchive);
}

bool Global::allFileIsCompressionFile(const std::vector<std::string>& paths) {
    // True for an empty list.
    return std::all_of(paths.begin(), paths.end(), &Global::isCompressionFile);
}

std::string Global::getOpenInDisplayNameWithAction(const std::string& action) {
    // The first eight characters are dropped without checking what they are. "Open in Xcode" gives
    // "Xcode", and an action of eight characters or fewer gives an empty name.
    const std::string application =
        action.size() > kOpenInPrefixLength ? action.substr(kOpenInPrefixLength) : std::string();
    const std::string prefix = platform::localizedString(kOpenInPrefix);
    const auto path = platform::Workspace::shared().fullPathForApplication(application);
    if (!path) {
        return prefix + application;
    }
    // The installed application's file name without its extension, e.g. ".../Xcode.app" gives
    // "Xcode".
    return prefix + platform::path::deletingExtension(platform::path::lastComponent(*path));
}

void Global::openFinderWindowWithPath(const std::string& path) {
    // After "--" the path is an item whatever its first character: never an option.
    platform::runTask(kOpenTool, {"--", path});
}

}  // namespace menuvia
