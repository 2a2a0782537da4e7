#pragma once

// The stored form of the session's pasteboards: one property-list file per pasteboard in the
// session's pasteboard folder, replaced atomically under a lock of its own, so readers never
// need the lock and writers in different processes never lose each other's changes.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace platform::sim {

struct PasteboardItem {
    std::vector<std::pair<std::string, Data>> entries;  // type and data, in the order written

    const Data* find(std::string_view type) const;
    void put(std::string_view type, Data data);
};

struct PasteboardContents {
    std::int64_t changeCount = 0;
    std::vector<PasteboardItem> items;
};

// The file a pasteboard name is kept in: names are encoded so that none leaves the folder.
std::filesystem::path pasteboardFile(const std::filesystem::path& folder, std::string_view name);

PasteboardContents readPasteboard(const std::filesystem::path& folder, std::string_view name);
// Changes a pasteboard under its lock; false when it cannot be stored.
bool updatePasteboard(const std::filesystem::path& folder, std::string_view name,
                      const std::function<void(PasteboardContents&)>& change);
bool removePasteboard(const std::filesystem::path& folder, std::string_view name);

Data bytesOf(std::string_view text);
std::string textOf(const Data& data);

// One item per URL: file URLs (also file-reference URLs) under the file-URL type, any other URL
// under the URL type.
void appendURLItems(PasteboardContents& contents, const std::vector<std::string>& urls);

// Writes what Finder or a program puts on a pasteboard as a new owner: clears it, then fills it.
void replaceWithString(PasteboardContents& contents, std::string_view text);
void replaceWithFileURLs(PasteboardContents& contents, const std::vector<std::string>& urls);

}  // namespace platform::sim
