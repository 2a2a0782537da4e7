/*
 * Keeps one binary property list per temporary folder, mapping archive keys to values. Both
 * functions normalize the key the same way and read the whole file; storing rewrites the whole
 * file with the one key changed.
 */
#include "app/util/archive_information.h"

#include <optional>
#include <utility>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"

namespace menuvia {
namespace {

constexpr std::string_view kTemporaryCompressSuffix = "_TuckboxTempCompressFile";
constexpr const char* kInformationFileSuffix = "information";

// The key an archive is known by: its name without the temporary marker, and, for an archive
// inside the temporary folder, its path one level up, where it ends up.
std::string normalizedKey(std::string key, const std::string& folderPath) {
    // Strips the temporary compression marker, so a working copy and the finished archive share
    // one key.
    if (key.ends_with(kTemporaryCompressSuffix)) {
        key.resize(key.size() - kTemporaryCompressSuffix.size());
    }
    if (!folderPath.empty() && key.starts_with(folderPath)) {
        // The folder's last separator stays with the rest: with folderPath "/a/tmp/", the key
        // "/a/tmp/x.zip" becomes the folder's parent followed by "/x.zip".
        key = platform::path::deletingLastComponent(folderPath) + key.substr(folderPath.size() - 1);
    }
    return key;
}

std::string informationFile(const std::string& folderPath) {
    // A plain concatenation, so folderPath must end with a separator for the file to sit inside
    // the folder.
    return folderPath + kInformationFileSuffix;
}

platform::Dictionary readInformation(const std::string& folderPath) {
    const auto bytes = platform::fs::readFile(informationFile(folderPath));
    // A missing, unreadable or non-dictionary file reads as an empty store, so the next store
    // starts a fresh file holding only its key.
    if (!bytes) {
        return {};
    }
    auto stored = platform::parsePropertyList(*bytes);
    if (!stored || !stored->isDictionary()) {
        return {};
    }
    return std::move(*stored->dictionary());
}

}  // namespace

void storeArchiveInformation(const platform::Value& value, const std::string& keyPath,
                             const std::string& folderPath) {
    platform::Value information = readInformation(folderPath);
    information.set(normalizedKey(keyPath, folderPath), value);
    const auto bytes =
        platform::serializePropertyList(information, platform::PropertyListFormat::Binary);
    if (const auto written = platform::fs::writeFile(informationFile(folderPath), bytes);
        !written) {
        platform::log::error("{}", written.error().message);
    }
}

platform::Value archiveInformationForPath(const std::string& keyPath,
                                          const std::string& folderPath) {
    const platform::Value information = readInformation(folderPath);
    const platform::Value& stored = information[normalizedKey(keyPath, folderPath)];
    return stored.isNull() ? platform::Value("") : stored;
}

}  // namespace menuvia
