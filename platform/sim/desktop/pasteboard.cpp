/*
 * Implements Pasteboard on top of the session's pasteboard store: each call finds the session's
 * pasteboard folder again, then reads the named pasteboard's file or changes it through
 * updatePasteboard under that pasteboard's lock. The object holds only its name, never the
 * contents, so every Pasteboard with the same name sees the same data, and a change made by
 * another process shows at the next read. replaceItems, replaceItemsIfUnchanged and clearContents
 * start a new owner by raising the change count. setData, setString and writeURLs add to what is
 * there and leave the count alone. Lookups by type look only at the first item, while urls,
 * fileURLs, items and itemCount cover every item.
 */
#include "platform/pasteboard.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <random>

#include "platform/sim/desktop/pasteboard_store.h"
#include "platform/sim/desktop/state_store.h"

namespace platform {
namespace {

std::filesystem::path folder() {
    return sim::pasteboardFolderFor(sim::sessionStateFolder());
}

// The name joins the process id, a per-process counter and a random salt picked once per process,
// as "unique-4242-1-<salt in hex>" for the first call in process 4242. The counter is atomic, so
// threads of one process never get the same number.
std::string uniqueName() {
    static std::atomic<std::uint64_t> counter{0};
    static const std::uint64_t salt = std::random_device{}();
    return fmt::format("unique-{}-{}-{:x}", ::getpid(), ++counter, salt);
}

// A new owner's contents.
void putItems(sim::PasteboardContents& contents, const std::vector<Pasteboard::Item>& items) {
    // The count is raised before the items are replaced, so a reader holding the old count can
    // tell a new owner took over. Only each item's entries are carried over.
    ++contents.changeCount;
    contents.items.clear();
    for (const auto& item : items) {
        contents.items.push_back({item.entries});
    }
}

}  // namespace

Pasteboard Pasteboard::general() {
    return Pasteboard("general");
}
Pasteboard Pasteboard::drag() {
    return Pasteboard("drag");
}
Pasteboard Pasteboard::named(std::string name) {
    return Pasteboard(std::move(name));
}
Pasteboard Pasteboard::withUniqueName() {
    return Pasteboard(uniqueName());
}

std::int64_t Pasteboard::changeCount() const {
    return sim::readPasteboard(folder(), name_).changeCount;
}

// Returns the new change count. When the change cannot be stored, it returns the count now on
// file, read again, rather than 0. For example, stored 5 gives 6 on success, or 5 if the lock
// could not be taken.
std::int64_t Pasteboard::clearContents() {
    std::int64_t count = 0;
    const bool stored = sim::updatePasteboard(folder(), name_, [&](sim::PasteboardContents& c) {
        ++c.changeCount;
        c.items.clear();
        count = c.changeCount;
    });
    return stored ? count : changeCount();
}

bool Pasteboard::setString(std::string_view text, std::string_view type) {
    return setData(sim::bytesOf(text), type);
}

// Adds the type to the first item, or replaces it there, and creates that item on an empty
// pasteboard. Other types in the item are kept, and the change count does not move.
bool Pasteboard::setData(const Data& data, std::string_view type) {
    return sim::updatePasteboard(folder(), name_, [&](sim::PasteboardContents& contents) {
        if (contents.items.empty()) {
            contents.items.emplace_back();
        }
        contents.items.front().put(type, data);
    });
}

// Appends one item per URL after the existing items, without clearing them or raising the change
// count.
bool Pasteboard::writeURLs(const std::vector<std::string>& urls) {
    return sim::updatePasteboard(folder(), name_, [&](sim::PasteboardContents& contents) {
        sim::appendURLItems(contents, urls);
    });
}

std::optional<std::string> Pasteboard::string(std::string_view type) const {
    auto bytes = data(type);
    if (!bytes) {
        return std::nullopt;
    }
    return sim::textOf(*bytes);
}

// Only the first item is searched. An empty pasteboard and a missing type both give nothing.
std::optional<Data> Pasteboard::data(std::string_view type) const {
    const auto contents = sim::readPasteboard(folder(), name_);
    if (contents.items.empty()) {
        return std::nullopt;
    }
    const auto* found = contents.items.front().find(type);
    return found == nullptr ? std::nullopt : std::optional<Data>(*found);
}

std::vector<std::string> Pasteboard::urls() const {
    std::vector<std::string> found;
    for (const auto& item : sim::readPasteboard(folder(), name_).items) {
        // Within one item a file URL wins over a plain URL. An item with neither adds nothing, so
        // the result can be shorter than itemCount.
        if (const auto* url = item.find(pasteboard_type::FileURL)) {
            found.push_back(sim::textOf(*url));
        } else if (const auto* other = item.find(pasteboard_type::URL)) {
            found.push_back(sim::textOf(*other));
        }
    }
    return found;
}

std::vector<std::string> Pasteboard::fileURLs() const {
    std::vector<std::string> found;
    for (const auto& item : sim::readPasteboard(folder(), name_).items) {
        if (const auto* url = item.find(pasteboard_type::FileURL)) {
            found.push_back(sim::textOf(*url));
        }
    }
    return found;
}

std::vector<Pasteboard::Item> Pasteboard::items() const {
    std::vector<Item> found;
    for (auto& item : sim::readPasteboard(folder(), name_).items) {
        found.push_back({std::move(item.entries)});
    }
    return found;
}

bool Pasteboard::replaceItems(const std::vector<Item>& items) {
    return sim::updatePasteboard(
        folder(), name_, [&](sim::PasteboardContents& contents) { putItems(contents, items); });
}

// The count and the items come from a single read, so they belong together. Hand the count to
// replaceItemsIfUnchanged.
Pasteboard::Snapshot Pasteboard::snapshot() const {
    auto contents = sim::readPasteboard(folder(), name_);
    Snapshot found{contents.changeCount, {}};
    for (auto& item : contents.items) {
        found.items.push_back({std::move(item.entries)});
    }
    return found;
}

// Replaces only when the stored count still equals the given one. For example, a snapshot taken at
// 7 fails here, returning false, once another writer has raised the count to 8.
bool Pasteboard::replaceItemsIfUnchanged(const std::vector<Item>& items, std::int64_t changeCount) {
    bool replaced = false;
    const bool stored =
        sim::updatePasteboard(folder(), name_, [&](sim::PasteboardContents& contents) {
            if (contents.changeCount == changeCount) {
                putItems(contents, items);
                replaced = true;
            }
        });
    return stored && replaced;
}

// The first item's types, in the order they were written; empty when there are no items.
std::vector<std::string> Pasteboard::types() const {
    std::vector<std::string> found;
    const auto contents = sim::readPasteboard(folder(), name_);
    if (!contents.items.empty()) {
        for (const auto& entry : contents.items.front().entries) {
            found.push_back(entry.first);
        }
    }
    return found;
}

std::size_t Pasteboard::itemCount() const {
    return sim::readPasteboard(folder(), name_).items.size();
}

// Deletes the pasteboard's file and its lock file. Later reads find no file and see empty contents
// with a count of 0.
void Pasteboard::release() {
    sim::removePasteboard(folder(), name_);
}

}  // namespace platform
