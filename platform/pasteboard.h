#pragma once

// Named pasteboards shared by every process of the session. Each holds a list of items, each
// item a set of typed data. The change count grows whenever a new owner clears the contents,
// so a reader can tell that somebody has put something new on it. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value.h"

namespace platform {

namespace pasteboard_type {
inline constexpr const char* String = "public.utf8-plain-text";
inline constexpr const char* FileURL = "public.file-url";
inline constexpr const char* URL = "public.url";
inline constexpr const char* PNG = "public.png";
inline constexpr const char* TIFF = "public.tiff";
}  // namespace pasteboard_type

class Pasteboard {
  public:
    static Pasteboard general();
    static Pasteboard drag();
    // Any name; the same name reaches the same pasteboard from every process.
    static Pasteboard named(std::string name);
    // A fresh pasteboard no other caller has; release it when done.
    static Pasteboard withUniqueName();

    const std::string& name() const { return name_; }

    std::int64_t changeCount() const;
    // Empties the pasteboard and takes ownership; returns the new change count.
    std::int64_t clearContents();

    // Puts data of a type on the first item (made when there is none). False when the
    // pasteboard cannot be written.
    bool setString(std::string_view text, std::string_view type = pasteboard_type::String);
    bool setData(const Data& data, std::string_view type);
    // Adds one item per URL: file URLs (also file-reference URLs) under the file-URL type, any
    // other URL under the URL type.
    bool writeURLs(const std::vector<std::string>& urls);

    // The first item's data of the type.
    std::optional<std::string> string(std::string_view type = pasteboard_type::String) const;
    std::optional<Data> data(std::string_view type) const;
    // Every item's URL in item order (file URLs and others).
    std::vector<std::string> urls() const;
    // Every item's file URL in item order.
    std::vector<std::string> fileURLs() const;

    // One item's typed data, in the order written.
    struct Item {
        std::vector<std::pair<std::string, Data>> entries;
        friend bool operator==(const Item&, const Item&) = default;
    };
    // Every item with all its data: what a program takes aside to put back later.
    std::vector<Item> items() const;
    // Clears the pasteboard (a new owner) and writes these items in one step, so no reader
    // sees it half restored. False when the pasteboard cannot be written.
    bool replaceItems(const std::vector<Item>& items);

    // Every item together with the change count they belong to, read in one step.
    struct Snapshot {
        std::int64_t changeCount = 0;
        std::vector<Item> items;
    };
    Snapshot snapshot() const;
    // replaceItems, done only while the change count is still the one given, so that a program
    // putting contents back never writes over a copy it has not looked at. False when the
    // pasteboard changed meanwhile or cannot be written.
    bool replaceItemsIfUnchanged(const std::vector<Item>& items, std::int64_t changeCount);
    // The types of the first item.
    std::vector<std::string> types() const;
    std::size_t itemCount() const;

    // Forgets a pasteboard made with a unique name.
    void release();

  private:
    explicit Pasteboard(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace platform
