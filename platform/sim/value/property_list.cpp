/*
 * Converts between Value trees and property-list bytes through libplist. Reading first tries the
 * reader for XML this platform writes. When that yields nothing, a guarded general path runs: the
 * size is limited, keys and shape are checked on the raw bytes, the library parses, and a
 * recursive Decoder fills caller-owned slots and stops at kMaxNesting. Writing XML tries the
 * one-pass writer first; otherwise Encoder builds a libplist tree, repairing non-UTF-8 text and
 * leaving out null values, and the library's output is copied into Data. The parse and serialize
 * entry points at the end add logging over the sim functions.
 */
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/log.h"
#include "platform/sim/value/binary_key_check.h"
#include "platform/sim/value/nesting_check.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/sim/value/stored_date.h"
#include "platform/sim/value/utf8.h"
#include "platform/sim/value/written_xml_reader.h"
#include "platform/sim/value/written_xml_writer.h"
#include "platform/value.h"

namespace platform {
namespace {

// Deleter that frees a libplist tree with plist_free when its owner goes out of scope, on every
// return path.
struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// Deleter for memory released with free; it is used here for keys and iterators that the library
// allocates.
struct CFree {
    void operator()(void* p) const { std::free(p); }
};

// ---- reading ----

// Decodes into a slot the caller owns, so deep trees are built in place without moving
// whole subtrees around.
struct Decoder {
    // Reason for the first refusal; it is set exactly when decode returns false.
    std::string failure;

    // Writes the node into out and returns true, or returns false with failure set; depth counts
    // the containers above the node, and the root is 0.
    bool decode(plist_t node, int depth, Value& out);

  private:
    bool tooDeep(int depth);
    bool decodeArray(plist_t node, int depth, Value& out);
    bool decodeDictionary(plist_t node, int depth, Value& out);
};

Value decodeDate(plist_t node) {
    std::int32_t seconds = 0;
    std::int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    // The library hands back the whole seconds truncated towards zero and the fraction as a
    // magnitude, so the fraction takes the sign of the seconds.
    double sinceReference = seconds;
    const double fraction = std::abs(micros) / 1e6;
    // For example, seconds -3 and micros 500000 give -3.5, not -2.5; the sum is then moved from
    // the 2001 reference to the 1970 one.
    sinceReference += seconds < 0 ? -fraction : fraction;
    return Value(Date{sinceReference + sim::kSeconds1970To2001});
}

// A null text pointer becomes an empty string; otherwise the reported length is used, so embedded
// zero bytes are kept.
std::string decodeString(plist_t node) {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text == nullptr ? std::string() : std::string(text, length);
}

// The key is owned here, freed with free once it has been copied into the result; a null key
// yields an empty string.
std::string decodeKey(plist_t node) {
    char* key = nullptr;
    plist_get_key_val(node, &key);
    const std::unique_ptr<char, CFree> owned(key);
    return key == nullptr ? std::string() : std::string(key);
}

// A null pointer from the library gives empty Data; otherwise the reported number of bytes is
// copied into the Value.
Value decodeData(plist_t node) {
    std::uint64_t length = 0;
    const char* bytes = plist_get_data_ptr(node, &length);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
    return Value(bytes == nullptr ? Data{} : Data(begin, begin + length));
}

// Integers are stored as their 64-bit pattern: negative numbers come back as large unsigned
// values and read correctly once reinterpreted as signed.
Value decodeInteger(plist_t node) {
    std::uint64_t u = 0;
    // UID nodes take the same path, so a UID arrives as a plain integer Value.
    if (plist_get_node_type(node) == PLIST_UINT) {
        plist_get_uint_val(node, &u);
    } else {
        plist_get_uid_val(node, &u);
    }
    // For example, the pattern 0xFFFFFFFFFFFFFFFF comes back as -1.
    return Value(static_cast<long long>(u));
}

// Maps each non-container node type onto its Value; any type not listed becomes a null Value.
Value decodeScalar(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT:
        case PLIST_UID:
            return decodeInteger(node);
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING:
            return Value(decodeString(node));
        // A key node met as a value is read as a string.
        case PLIST_KEY:
            return Value(decodeKey(node));
        case PLIST_DATA:
            return decodeData(node);
        case PLIST_DATE:
            return decodeDate(node);
        default:
            return Value();
    }
}

bool Decoder::decode(plist_t node, int depth, Value& out) {
    switch (plist_get_node_type(node)) {
        case PLIST_ARRAY:
            return decodeArray(node, depth, out);
        case PLIST_DICT:
            return decodeDictionary(node, depth, out);
        case PLIST_NONE:
            failure = "unknown element type";
            return false;
        default:
            out = decodeScalar(node);
            return true;
    }
}

// The raw input was checked before the library read it; this keeps the recursion bounded
// whatever the library hands back.
bool Decoder::tooDeep(int depth) {
    // With kMaxNesting at 512, containers at depths 0 through 511 pass, so 512 nested containers
    // are accepted and a 513th is refused.
    if (depth < sim::kMaxNesting) {
        return false;
    }
    failure = "nested too deeply";
    return true;
}

bool Decoder::decodeArray(plist_t node, int depth, Value& out) {
    if (tooDeep(depth)) {
        return false;
    }
    // Filled before it goes into its value, so copies of the value may share it.
    Array items;
    Array* array = &items;
    // The size is taken from the library's count up front, so appending items does not reallocate
    // and move subtrees already decoded.
    array->reserve(plist_array_get_size(node));
    // The library keeps an array's items in a list: asking for item i walks from the first, so
    // reading by index would cost the square of the length.
    plist_array_iter iterator = nullptr;
    plist_array_new_iter(node, &iterator);
    // The iterator is released with free on every exit, including a failed item.
    const std::unique_ptr<void, CFree> ownedIterator(iterator);
    while (true) {
        plist_t item = nullptr;
        plist_array_next_item(node, iterator, &item);
        // A null item marks the end; only then are the finished items moved into out, so a failure
        // leaves out untouched.
        if (item == nullptr) {
            out = Value(std::move(items));
            return true;
        }
        // Each item is decoded straight into its new last slot, one level deeper; on failure the
        // partial array is dropped.
        if (!decode(item, depth + 1, array->emplace_back())) {
            return false;
        }
    }
}

bool Decoder::decodeDictionary(plist_t node, int depth, Value& out) {
    if (tooDeep(depth)) {
        return false;
    }
    Dictionary entries;
    Dictionary* dictionary = &entries;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const std::unique_ptr<void, CFree> ownedIterator(iterator);
    while (true) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        // Each key the walk returns is freed at the end of its turn, after it has been used as the
        // entry's name.
        const std::unique_ptr<char, CFree> ownedKey(key);
        // Either pointer coming back null ends the walk, and the entries are moved into out.
        if (key == nullptr || item == nullptr) {
            out = Value(std::move(entries));
            return true;
        }
        // The slot for the key is looked up or created with operator[] and filled in place by the
        // recursive decode.
        if (!decode(item, depth + 1, (*dictionary)[key])) {
            return false;
        }
    }
}

// ---- writing ----

plist_t encodeDate(const Date& date) {
    // The 1970-based Date becomes 2001-based seconds and microseconds, clamped to 32 bits, before
    // the library sees it.
    const sim::StoredDate stored = sim::storedDate(date);
    return plist_new_date(stored.seconds, stored.micros);
}

struct Encoder {
    // Set when any string or key needed UTF-8 repair, so the caller logs one warning for the whole
    // value.
    bool repairedText = false;

    plist_t encode(const Value& value);

  private:
    // Text as the writer may store it: valid UTF-8.
    std::string storable(const std::string& text) {
        if (sim::isValidUtf8(text)) {
            return text;
        }
        repairedText = true;
        return sim::repairUtf8(text);
    }
    plist_t encodeArray(const Array& array);
    plist_t encodeDictionary(const Dictionary& dictionary);
};

plist_t Encoder::encodeArray(const Array& array) {
    plist_t node = plist_new_array();
    for (const Value& element : array) {
        // A null element encodes to nothing and is left out, so the written array can be shorter
        // than the Value's.
        if (plist_t item = encode(element)) {
            plist_array_append_item(node, item);
        }
    }
    return node;
}

plist_t Encoder::encodeDictionary(const Dictionary& dictionary) {
    plist_t node = plist_new_dict();
    for (const auto& [key, element] : dictionary) {
        if (plist_t item = encode(element)) {
            // The repaired key is a temporary that lives to the end of the full expression, which
            // covers the call reading its c_str.
            plist_dict_set_item(node, storable(key).c_str(), item);
        }
    }
    return node;
}

// Returns a new node for the caller to own, or null for a Null value, which array and dictionary
// encoding then skip.
plist_t Encoder::encode(const Value& value) {
    switch (value.type()) {
        case Value::Type::Null:
            // Null has no property-list form; at the root it leaves no tree to write.
            return nullptr;
        case Value::Type::Bool:
            return plist_new_bool(value.boolValue() ? 1 : 0);
        case Value::Type::Integer:
            // No signed constructor: the 64-bit pattern round-trips through the unsigned one.
            return plist_new_uint(static_cast<std::uint64_t>(value.integerValue()));
        case Value::Type::Real:
            return plist_new_real(value.doubleValue());
        case Value::Type::String:
            return plist_new_string(storable(*value.string()).c_str());
        case Value::Type::Data: {
            const Data& data = *value.data();
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        case Value::Type::Date:
            return encodeDate(*value.date());
        case Value::Type::Array:
            return encodeArray(*value.array());
        case Value::Type::Dictionary:
            return encodeDictionary(*value.dictionary());
    }
    // Reached only for a type outside the enumeration.
    return nullptr;
}

// Copies the library's output buffer into Data, or gives empty Data for a null buffer; the caller
// frees the buffer afterwards with the matching library function.
Data copyOut(char* bytes, std::uint32_t length) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes);
    return bytes == nullptr ? Data{} : Data(begin, begin + length);
}

}  // namespace

namespace sim {

std::optional<Value> decodePropertyList(const std::uint8_t* bytes, std::size_t size,
                                        std::string& failure) {
    // Null bytes go straight to the general reader, which refuses them as empty.
    if (bytes != nullptr) {
        // The same bytes go to the general reader whenever the platform reader yields nothing, and
        // only that reader reports a failure.
        if (auto value = readWrittenXmlPropertyList(bytes, size)) {
            return value;
        }
    }
    return decodeAnyPropertyList(bytes, size, failure);
}

std::optional<Value> decodeAnyPropertyList(const std::uint8_t* bytes, std::size_t size,
                                           std::string& failure) {
    if (bytes == nullptr || size == 0) {
        failure = "empty property list";
        return std::nullopt;
    }
    // The library takes a 32-bit length, so a larger size could not be passed on unchanged.
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        failure = "property list too large";
        return std::nullopt;
    }
    // Keys are checked before shape; the failing check's reason fills failure and is then wrapped
    // into the returned message.
    if (!sim::binaryKeysAreReadable(bytes, size, failure) ||
        !sim::propertyListShapeIsBounded(bytes, size, failure)) {
        failure = "not a valid property list (" + failure + ")";
        return std::nullopt;
    }
    plist_t root = nullptr;
    // The call's own result is not used: a null root is what signals that parsing failed.
    plist_from_memory(reinterpret_cast<const char*>(bytes), static_cast<std::uint32_t>(size),
                      &root);
    // Owning the tree here frees it on every exit, including after a failed decode.
    PlistPtr owned(root);
    if (root == nullptr) {
        failure = "not a valid property list (malformed or truncated)";
        return std::nullopt;
    }
    Decoder decoder;
    Value value;
    if (!decoder.decode(root, 0, value)) {
        failure = "not a valid property list (" + decoder.failure + ")";
        return std::nullopt;
    }
    return value;
}

Data encodeAnyPropertyList(const Value& value, PropertyListFormat format) {
    Encoder encoder;
    PlistPtr root(encoder.encode(value));
    // With no tree there is nothing to write, and empty Data is returned.
    if (!root) {
        return {};
    }
    // The warning is logged after the whole value is encoded, so it appears once however many
    // strings were repaired.
    if (encoder.repairedText) {
        log::warning(
            "property list: text that is not UTF-8 was written with replacement "
            "characters");
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    // Each form's buffer is copied out and then freed with the free function that matches the call
    // that made it.
    if (format == PropertyListFormat::Xml) {
        plist_to_xml(root.get(), &bytes, &length);
        Data out = copyOut(bytes, length);
        plist_to_xml_free(bytes);
        return out;
    }
    plist_to_bin(root.get(), &bytes, &length);
    Data out = copyOut(bytes, length);
    plist_to_bin_free(bytes);
    return out;
}

}  // namespace sim

// Wraps decodePropertyList, logging the reason for a refusal as a warning and returning empty.
std::optional<Value> parsePropertyList(const std::uint8_t* bytes, std::size_t size) {
    std::string failure;
    auto value = sim::decodePropertyList(bytes, size, failure);
    if (!value) {
        log::warning("property list: {}", failure);
    }
    return value;
}

std::optional<Value> parsePropertyList(const Data& bytes) {
    return parsePropertyList(bytes.data(), bytes.size());
}

// For XML the one-pass writer is tried first; a binary format, or a value it leaves unwritten,
// goes to the library writer.
Data serializePropertyList(const Value& value, PropertyListFormat format) {
    if (format == PropertyListFormat::Xml) {
        if (auto written = sim::writeWrittenXmlPropertyList(value)) {
            return std::move(*written);
        }
    }
    return sim::encodeAnyPropertyList(value, format);
}

}  // namespace platform
