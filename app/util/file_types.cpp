/*
 * Judges file types only from path extensions, through the platform's type identifiers, and
 * gathers the archive paths of a selection by looking inside its folders.
 */
#include "app/util/file_types.h"

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/types.h"

namespace menuvia {
namespace {

constexpr const char* kApplicationExtension = "app";
constexpr const char* kInsideApplication = ".app";

void collectArchivesInFolder(const std::string& folder, std::vector<std::string>& archives) {
    const auto entries = platform::fs::subpaths(folder);
    for (const auto& entry : entries.valueOr({})) {
        // Each entry is relative to the folder. One containing ".app" anywhere is skipped, which
        // leaves out archives inside application bundles.
        if (entry.find(kInsideApplication) == std::string::npos && isArchiveFile(entry)) {
            archives.push_back(platform::path::appendingComponent(folder, entry));
        }
    }
}

}  // namespace

bool fileConformsToType(const std::string& path, std::string_view typeIdentifier) {
    const auto type =
        platform::types::preferredIdentifierForExtension(platform::path::extension(path));
    // An extension for which no type is found gives false.
    return type && platform::types::conformsTo(*type, typeIdentifier);
}

bool isArchiveFile(const std::string& path) {
    return fileConformsToType(path, platform::types::kArchive) ||
           fileConformsToType(path, platform::types::kZipArchive);
}

std::vector<std::string> collectArchivePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> archives;
    for (const auto& path : paths) {
        // Folders are tested first, so a folder is never counted as an archive itself, and an
        // "app" folder is skipped whole. Results keep the selection's order, duplicates included.
        if (platform::fs::isDirectory(path)) {
            if (platform::path::extension(path) != kApplicationExtension) {
                collectArchivesInFolder(path, archives);
            }
        } else if (isArchiveFile(path)) {
            archives.push_back(path);
        }
    }
    return archives;
}

}  // namespace menuvia
