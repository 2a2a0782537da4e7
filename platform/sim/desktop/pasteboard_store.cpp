/*
 * Keeps each pasteboard as a property-list file, with a file name built from the encoded
 * pasteboard name, plus a process-wide cache of decoded contents indexed by file. readPasteboard
 * reads the whole file without a lock and decodes it unless the cache already holds a decoding of
 * those bytes. updatePasteboard takes the name's lock file, reads, applies the caller's change,
 * writes the file through writeSessionFile and remembers the bytes it wrote. A PasteboardItem
 * holds typed entries in the order written, and put keeps at most one entry per type. The helpers
 * turn text into bytes and back, and build URL items, filing each by whether it parses as a file
 * URL.
 */
#include "platform/sim/desktop/pasteboard_store.h"

#include <fmt/format.h>

#include <cctype>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/sim/defaults/file_lock.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/desktop/state_store_cache.h"
#include "platform/sim/value/atomic_file.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/url.h"

namespace platform::sim {
namespace {

// Letters, digits, '-' and '_' pass through unchanged. Every other byte becomes '%' and two
// uppercase hex digits, so "a/b" gives "pb-a%2Fb" and ".." gives "pb-%2E%2E", and no encoded name
// can hold a slash.
std::string encodedName(std::string_view name) {
    std::string encoded = "pb-";
    for (const char c : name) {
        // isalnum is given an unsigned value, so bytes above 127 are not passed as negative
        // numbers.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '_') {
            encoded.push_back(c);
        } else {
            encoded += fmt::format("%{:02X}", byte);
        }
    }
    return encoded;
}

// Layout: a dictionary holding "changeCount" and "items". Each item is an array of {"type",
// "data"} dictionaries in entry order.
Value encodeContents(const PasteboardContents& contents) {
    Array items;
    for (const auto& item : contents.items) {
        Array entries;
        for (const auto& [type, data] : item.entries) {
            Value entry;
            entry.set("type", type);
            entry.set("data", data);
            entries.push_back(std::move(entry));
        }
        items.push_back(std::move(entries));
    }
    Value value;
    value.set("changeCount", static_cast<long long>(contents.changeCount));
    value.set("items", std::move(items));
    return value;
}

PasteboardContents decodeContents(const Value& value) {
    PasteboardContents contents;
    contents.changeCount = value["changeCount"].integerValue();
    if (const auto* items = value["items"].array()) {
        for (const auto& item : *items) {
            PasteboardItem decoded;
            // An item that is not an array still yields an empty item, so item positions survive.
            // An entry without a string type or without data is dropped.
            for (std::size_t i = 0; i < item.size() && item.isArray(); ++i) {
                const auto& entry = item.at(i);
                const auto* data = entry["data"].data();
                if (auto type = entry["type"].stringValue(); type && data != nullptr) {
                    decoded.put(*type, *data);
                }
            }
            contents.items.push_back(std::move(decoded));
        }
    }
    return contents;
}

// A function-local static, built on first use and shared by every call in the process.
DecodedFileCache<PasteboardContents>& pasteboardCache() {
    static DecodedFileCache<PasteboardContents> cache;
    return cache;
}

PasteboardItem urlItem(const std::string& url) {
    PasteboardItem item;
    const bool isFile = Url::parse(url).isFileUrl();
    item.put(isFile ? pasteboard_type::FileURL : pasteboard_type::URL, bytesOf(url));
    return item;
}

}  // namespace

const Data* PasteboardItem::find(std::string_view type) const {
    for (const auto& [entryType, data] : entries) {
        if (entryType == type) {
            return &data;
        }
    }
    return nullptr;
}

// An existing type is overwritten in place, so entry order stays as first written. New types go at
// the end.
void PasteboardItem::put(std::string_view type, Data data) {
    for (auto& [entryType, stored] : entries) {
        if (entryType == type) {
            stored = std::move(data);
            return;
        }
    }
    entries.emplace_back(std::string(type), std::move(data));
}

std::filesystem::path pasteboardFile(const std::filesystem::path& folder, std::string_view name) {
    return folder / (encodedName(name) + ".plist");
}

PasteboardContents readPasteboard(const std::filesystem::path& folder, std::string_view name) {
    const auto file = pasteboardFile(folder, name);
    std::string failure;
    auto bytes = readWholeFile(file, failure);
    std::error_code error;
    // A missing file quietly reads as empty contents. A file that exists but cannot be read falls
    // through, gets no value, is logged with the read failure and also reads as empty.
    if (!bytes && !std::filesystem::exists(file, error)) {
        return {};
    }
    if (bytes) {
        if (auto cached = pasteboardCache().lookup(file, *bytes)) {
            return std::move(*cached);
        }
    }
    auto value = bytes ? decodePropertyList(bytes->data(), bytes->size(), failure) : std::nullopt;
    if (!value) {
        log::warning("{}: {}", file.string(), failure);
        return {};
    }
    auto contents = decodeContents(*value);
    pasteboardCache().remember(file, std::move(*bytes), contents);
    return contents;
}

bool updatePasteboard(const std::filesystem::path& folder, std::string_view name,
                      const std::function<void(PasteboardContents&)>& change) {
    std::error_code error;
    // The folder is created first so the lock file can be made on the first write. Any error here
    // shows up as the lock's failure.
    std::filesystem::create_directories(folder, error);
    FileLock lock(folder / (encodedName(name) + ".lock"));
    if (!lock.locked()) {
        log::error("pasteboard {}: {}", name, lock.failure());
        return false;
    }
    // Reading under the lock means the change applies to the latest stored contents. Without it,
    // two processes could both change the same old contents and one write would be lost.
    auto contents = readPasteboard(folder, name);
    change(contents);
    const auto file = pasteboardFile(folder, name);
    auto bytes = writeSessionFile(file, encodeContents(contents));
    if (bytes) {
        // What a later read of these bytes decodes to is the contents just written.
        pasteboardCache().remember(file, std::move(*bytes), std::move(contents));
    }
    return bytes.has_value();
}

bool removePasteboard(const std::filesystem::path& folder, std::string_view name) {
    std::error_code error;
    std::filesystem::remove(folder / (encodedName(name) + ".lock"), error);
    // Reports only whether the pasteboard file was removed; the lock file's removal is not
    // checked.
    return std::filesystem::remove(pasteboardFile(folder, name), error);
}

Data bytesOf(std::string_view text) {
    return Data(text.begin(), text.end());
}

std::string textOf(const Data& data) {
    return std::string(data.begin(), data.end());
}

void replaceWithString(PasteboardContents& contents, std::string_view text) {
    ++contents.changeCount;
    contents.items.clear();
    // The new owner's single item holds the text under the String type.
    contents.items.emplace_back().put(pasteboard_type::String, bytesOf(text));
}

void appendURLItems(PasteboardContents& contents, const std::vector<std::string>& urls) {
    for (const auto& url : urls) {
        contents.items.push_back(urlItem(url));
    }
}

void replaceWithFileURLs(PasteboardContents& contents, const std::vector<std::string>& urls) {
    ++contents.changeCount;
    contents.items.clear();
    appendURLItems(contents, urls);
}

}  // namespace platform::sim
