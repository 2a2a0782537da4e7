#pragma once

// The stores are XML property lists this platform wrote itself, tens of megabytes once a rule
// list holds a hundred thousand records. The general reader builds the library's whole tree
// first and then copies it into Values; this one reads the form the writer produces in one pass
// straight into Values. It takes nothing on trust: whatever it is not certain to read exactly
// as the general reader would (other markup, entities, comments, unusual numbers or dates,
// duplicate keys, nesting beyond the limit) makes it give up, and the general reader reads the
// bytes instead.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/value.h"

namespace platform::sim {

// The value, or nothing when the bytes are not in the written form.
std::optional<Value> readWrittenXmlPropertyList(const std::uint8_t* bytes, std::size_t size);

// One entry of a dictionary document: its key, and where its value lies in the bytes.
struct WrittenEntry {
    std::string key;
    std::size_t offset = 0;
    std::size_t length = 0;
    Value::Type type = Value::Type::Null;
};

// The entries of a document whose root is a dictionary in the written form, each value checked
// without being read, so that only the values asked for need reading; nothing when the document
// is not in that form or its dictionaries' keys are not in order. Reading an entry it gives then
// succeeds and gives the value readWrittenXmlPropertyList would give for it.
std::optional<std::vector<WrittenEntry>> indexWrittenXmlDictionary(const std::uint8_t* bytes,
                                                                   std::size_t size);
// The value of an entry of indexWrittenXmlDictionary's, from the same bytes.
std::optional<Value> readWrittenXmlEntry(const std::uint8_t* bytes, const WrittenEntry& entry);

}  // namespace platform::sim
