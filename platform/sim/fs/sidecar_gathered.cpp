/*
 * Reads and writes attribute sidecar files, and keeps a per-thread set of in-memory copies for an
 * open change batch. Edits made through a GatheredSidecar change its copy and log the edited key's
 * final record. write then replays that log onto the file as freshly read under the folder lock,
 * and writeGathered does this for every folder the batch touched.
 */
#include "platform/sim/fs/sidecar_gathered.h"

#include <unistd.h>

#include <cerrno>

#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/change_batch.h"
#include "platform/sim/fs/gathered_folders.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::sidecar {
namespace {

GatheredFolders<GatheredSidecar>& gathered() {
    // thread_local, so each thread's batch collects its own folders.
    thread_local GatheredFolders<GatheredSidecar> state("attribute sidecar");
    return state;
}

}  // namespace

std::string sidecarIn(const std::string& folder) {
    return path::appendingComponent(folder, attributes::kSidecarName);
}

Value readSidecar(const std::string& file) {
    Data bytes;
    // A missing, unreadable or empty file, or one that does not parse as a dictionary, all read as
    // an empty dictionary.
    if (readWhole(file, bytes) != 0 || bytes.empty()) {
        return Value(Dictionary{});
    }
    auto parsed = parsePropertyList(bytes);
    return parsed && parsed->isDictionary() ? *parsed : Value(Dictionary{});
}

int writeSidecar(const std::string& file, const Value& contents) {
    if (contents.size() == 0) {
        // An empty dictionary deletes the file. A file that is already gone counts as success.
        return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    const Data bytes = serializePropertyList(contents, PropertyListFormat::Binary);
    return writeAtomically(file, bytes.data(), bytes.size());
}

GatheredSidecar::GatheredSidecar(UniqueFd folder)
    : folder_(std::move(folder)), contents_(readSidecar(sidecarIn(heldPath()))) {}

std::string GatheredSidecar::heldPath() const {
    return descriptorPath(folder_.get());
}

// Logs the record as it is after the change, or nullopt when the change removed it. A key edited
// twice is logged twice, and write applies the log in order, so the later state wins.
void GatheredSidecar::remember(const std::string& key) {
    std::optional<Value> record;
    if (const Dictionary* records = contents_.dictionary()) {
        if (const auto found = records->find(key); found != records->end()) {
            record = found->second;
        }
    }
    edits_.emplace_back(key, std::move(record));
}

int GatheredSidecar::write() const {
    if (edits_.empty()) {
        return 0;
    }
    const std::string folder = heldPath();
    const FolderLock lock(folder);
    const std::string file = sidecarIn(folder);
    // Starts from the file as it is now, not from contents_, so records of keys this batch did not
    // edit keep what other programs wrote.
    Value current = readSidecar(file);
    for (const auto& [key, record] : edits_) {
        if (record) {
            current.set(key, *record);
        } else {
            current.remove(key);
        }
    }
    return writeSidecar(file, current);
}

GatheredSidecar* gatheredSidecar(const std::string& folder) {
    return gathered().forFolder(folder);
}

void writeGathered() {
    gathered().writeAll();
}

}  // namespace platform::sim::fs::sidecar
