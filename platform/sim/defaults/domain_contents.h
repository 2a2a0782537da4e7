#pragma once

// The keys and values of a loaded domain file. A value is read from the file's bytes when it is
// first asked for: a store may hold lists of a hundred thousand records that a start never looks
// at, and one that only checks which keys are there reads none of them. Not synchronised itself;
// its owner serialises calls.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/sim/value/file_bytes.h"
#include "platform/sim/value/written_xml_reader.h"
#include "platform/value.h"

namespace platform::sim {

class DomainContents {
  public:
    // Takes the bytes of a file; false when they are not a dictionary property list, with the
    // cause in failure. Every entry is then gone.
    bool load(FileBytes bytes, std::string& failure);
    void clear();

    // The value under the key, read now if it had not been; nullptr when there is none.
    const Value* find(std::string_view key);
    // The kind of the value under the key (Null when absent), without reading it.
    Value::Type typeOf(std::string_view key) const;
    bool contains(std::string_view key) const;

    // Every entry, all read: for changing them and for writing the whole file.
    Dictionary& all();

  private:
    void readEntry(Dictionary::iterator slot, const WrittenEntry& entry);

    // Every key; one whose value is not read yet holds null until it is.
    Dictionary values_;
    // The entries not read yet, and the bytes they lie in.
    std::map<std::string, WrittenEntry, std::less<>> unread_;
    FileBytes bytes_;
};

}  // namespace platform::sim
