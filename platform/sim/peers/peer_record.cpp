/*
 * Keeps each peer's records as an XML property-list array in its own file under the runtime root.
 * appendRecord reads the whole array, appends one record and writes the array back while holding a
 * sibling .lock file, so concurrent writers do not lose each other's records. readRecords treats a
 * missing, unreadable or non-array file as holding no records.
 */
#include "platform/sim/peers/peer_record.h"

#include <system_error>

#include "platform/locations.h"
#include "platform/log.h"
#include "platform/sim/defaults/file_lock.h"

namespace platform::sim::peers {

std::filesystem::path recordFile(const std::string& peer) {
    return locations::runtimeRoot() / "peers" / (peer + ".plist");
}

void appendRecord(const std::string& peer, Value record) {
    const auto file = recordFile(peer);
    std::error_code ignored;
    // A failure here is ignored; the later write then fails and is logged.
    std::filesystem::create_directories(file.parent_path(), ignored);
    // Stand-ins started side by side (detached terminals) append to one file.
    const FileLock lock(file.string() + ".lock");
    Value records = readRecords(peer);
    records.append(std::move(record));
    if (!writePropertyListFile(file, records, PropertyListFormat::Xml)) {
        log::error("cannot record what {} received in {}", peer, file.string());
    }
}

Array readRecords(const std::string& peer) {
    const auto file = recordFile(peer);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return {};
    }
    auto records = readPropertyListFile(file);
    if (!records || !records->isArray()) {
        return {};
    }
    return *records->array();
}

}  // namespace platform::sim::peers
