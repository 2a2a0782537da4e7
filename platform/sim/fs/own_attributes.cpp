/*
 * Reads and writes the platform's own item attributes through the attribute store. A flag is
 * present as a value whose first byte is '1' and absent otherwise. A creation date is kept as
 * decimal text of seconds since 1970.
 */
#include "platform/sim/fs/own_attributes.h"

#include <cerrno>
#include <charconv>

#include "platform/sim/fs/attribute_store.h"

namespace platform::sim::fs {

bool flagAttribute(const std::string& path, std::string_view name, Follow follow) {
    const auto value = attributes::get(path, name, follow);
    // A missing value, an empty one or one starting with any other byte reads as false.
    return value && !value->empty() && value->front() == '1';
}

int setFlagAttribute(const std::string& path, std::string_view name, bool on, Follow follow) {
    return on ? attributes::set(path, name, Data{'1'}, follow)
              : attributes::remove(path, name, follow);
}

bool extensionHiddenFlag(const std::string& path) {
    return flagAttribute(path, kExtensionHiddenAttribute);
}

std::optional<Date> recordedCreationDate(const std::string& path) {
    const auto value = attributes::get(path, kCreationDateAttribute);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    // Written and read without the locale, so every process agrees on the decimal point.
    const auto* text = reinterpret_cast<const char*>(value->data());
    double seconds = 0;
    const auto parsed = std::from_chars(text, text + value->size(), seconds);
    if (parsed.ec != std::errc()) {
        return std::nullopt;
    }
    return Date{seconds};
}

int recordCreationDate(const std::string& path, Date date, Follow follow) {
    char text[64];
    // std::to_chars gives the shortest text that reads back to the same double, e.g. 1700000000.5
    // as "1700000000.5"; EINVAL comes only when that text does not fit the 64 chars.
    const auto written = std::to_chars(text, text + sizeof text, date.secondsSince1970);
    if (written.ec != std::errc()) {
        return EINVAL;
    }
    return attributes::set(path, kCreationDateAttribute, Data(text, written.ptr), follow);
}

}  // namespace platform::sim::fs
