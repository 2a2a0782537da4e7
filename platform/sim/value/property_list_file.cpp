/*
 * Reads and writes a property list as a whole file, logging each failure once together with the
 * path.
 */
#include <string>

#include "platform/log.h"
#include "platform/sim/value/atomic_file.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/value.h"

namespace platform {

std::optional<Value> readPropertyListFile(const std::filesystem::path& path) {
    std::string failure;
    // When the read fails, value stays empty, so the read's reason is the one logged.
    auto bytes = sim::readWholeFile(path, failure);
    std::optional<Value> value;
    if (bytes) {
        value = sim::decodePropertyList(bytes->data(), bytes->size(), failure);
    }
    if (!value) {
        log::warning("{}: {}", path.string(), failure);
    }
    return value;
}

bool writePropertyListFile(const std::filesystem::path& path, const Value& value,
                           PropertyListFormat format) {
    // This reason is reported when serialization yields no bytes, as it does for a null value; the
    // atomic write receives the same string.
    std::string failure = "a null value is not a property list";
    const Data bytes = serializePropertyList(value, format);
    if (!bytes.empty() && sim::writeFileAtomically(path, bytes, failure)) {
        return true;
    }
    log::error("cannot write {}: {}", path.string(), failure);
    return false;
}

}  // namespace platform
