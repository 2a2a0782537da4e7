/*
 * Holds a domain file's keys and values. When the written-XML index reads the bytes, each key gets
 * a null placeholder in values_ and its entry in unread_, and the bytes are kept while anything
 * remains unread; any other property list is decoded whole. find reads one value on first request,
 * all() reads the rest, and the bytes are dropped once nothing is unread.
 */
#include "platform/sim/defaults/domain_contents.h"

#include <utility>

#include "platform/log.h"
#include "platform/sim/value/property_list_codec.h"

namespace platform::sim {

bool DomainContents::load(FileBytes bytes, std::string& failure) {
    clear();
    if (auto entries = indexWrittenXmlDictionary(bytes.data(), bytes.size())) {
        for (auto& entry : *entries) {
            // The hint costs constant time when keys arrive ascending and is still correct
            // otherwise; a repeated key keeps its first entry in both maps.
            values_.emplace_hint(values_.end(), entry.key, Value());
            // Copied because the entry, key included, is moved on the next line.
            std::string key = entry.key;
            unread_.emplace_hint(unread_.end(), std::move(key), std::move(entry));
        }
        // With no entries, as for an empty dictionary, the bytes are not kept.
        if (!unread_.empty()) {
            bytes_ = std::move(bytes);
        }
        return true;
    }
    auto value = decodePropertyList(bytes.data(), bytes.size(), failure);
    if (!value) {
        return false;
    }
    const Dictionary* dictionary = std::as_const(*value).dictionary();
    // A readable list whose top level is an array, say, is refused with this cause.
    if (dictionary == nullptr) {
        failure = "not a dictionary";
        return false;
    }
    values_ = *dictionary;
    return true;
}

void DomainContents::clear() {
    values_.clear();
    unread_.clear();
    bytes_ = FileBytes();
}

void DomainContents::readEntry(Dictionary::iterator slot, const WrittenEntry& entry) {
    if (auto value = readWrittenXmlEntry(bytes_.data(), entry)) {
        slot->second = std::move(*value);
        return;
    }
    // The index checked every value, so this cannot happen; should it, the key reads as absent
    // rather than as a wrong value.
    log::error("preferences: the value of \"{}\" could not be read again", entry.key);
    // Erasing the slot makes find's second lookup return nullptr.
    values_.erase(slot);
}

const Value* DomainContents::find(std::string_view key) {
    auto slot = values_.find(key);
    if (slot == values_.end()) {
        return nullptr;
    }
    if (auto entry = unread_.find(key); entry != unread_.end()) {
        readEntry(slot, entry->second);
        unread_.erase(entry);
        if (unread_.empty()) {
            bytes_ = FileBytes();
        }
        // Looked up again because readEntry may have erased the slot.
        slot = values_.find(key);
        if (slot == values_.end()) {
            return nullptr;
        }
    }
    return &slot->second;
}

Value::Type DomainContents::typeOf(std::string_view key) const {
    // An unread entry's kind comes from the index, so asking the kind reads no value.
    if (const auto entry = unread_.find(key); entry != unread_.end()) {
        return entry->second.type;
    }
    const auto slot = values_.find(key);
    return slot == values_.end() ? Value::Type::Null : slot->second.type();
}

bool DomainContents::contains(std::string_view key) const {
    // Placeholders count, so an unread key is reported as present.
    return values_.find(key) != values_.end();
}

Dictionary& DomainContents::all() {
    for (const auto& [key, entry] : unread_) {
        // Every unread key has its placeholder in values_ from load; readEntry may erase it, which
        // leaves the map being walked untouched.
        readEntry(values_.find(key), entry);
    }
    unread_.clear();
    bytes_ = FileBytes();
    // With nothing unread left, later finds are plain lookups and callers may change entries
    // through this reference.
    return values_;
}

}  // namespace platform::sim
