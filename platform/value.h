#pragma once

// Value: the property-list value model the system stores and exchanges (action dictionaries,
// rule records, defaults). Containers are ordinary standard containers.
//
// A copy behaves as a deep copy, but a list or dictionary is shared between copies until one of
// them changes it: a store of a hundred thousand records is handed to a reader without copying
// them, and changing a copy never changes what another holder sees. A pointer for changing a
// container (the non-const array() and dictionary()) belongs to that value alone: copies made of
// the value afterwards copy the container, so a later change through the pointer shows in the
// value only. That holds for copies of the value itself; once the value is moved into another
// container, copies of that container share it, so a pointer is not kept across such a move.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Value;

using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;
using Data = std::vector<std::uint8_t>;

// A point in time as seconds since 1 January 1970 (UTC).
struct Date {
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
};

class Value {
  public:
    // The enumerators are scoped, so sharing names with the container types is harmless;
    // GCC's -Wshadow reports it all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };
#pragma GCC diagnostic pop

    Value() = default;
    Value(std::nullptr_t) {}                      // NOLINT(google-explicit-constructor)
    Value(bool b) : storage_(b) {}                // NOLINT(google-explicit-constructor)
    Value(int i) : storage_(std::int64_t{i}) {}   // NOLINT(google-explicit-constructor)
    Value(long i) : storage_(std::int64_t{i}) {}  // NOLINT(google-explicit-constructor)
    Value(long long i) : storage_(static_cast<std::int64_t>(i)) {}  // NOLINT
    Value(unsigned i) : storage_(std::int64_t{i}) {}         // NOLINT(google-explicit-constructor)
    Value(double d) : storage_(d) {}                         // NOLINT(google-explicit-constructor)
    Value(const char* s) : storage_(std::string(s)) {}       // NOLINT(google-explicit-constructor)
    Value(std::string s) : storage_(std::move(s)) {}         // NOLINT(google-explicit-constructor)
    Value(std::string_view s) : storage_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
    Value(platform::Data d) : storage_(std::move(d)) {}      // NOLINT(google-explicit-constructor)
    Value(platform::Date d) : storage_(d) {}                 // NOLINT(google-explicit-constructor)
    Value(platform::Array a);                                // NOLINT(google-explicit-constructor)
    Value(platform::Dictionary d);                           // NOLINT(google-explicit-constructor)

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() = default;

    Type type() const {
        return static_cast<Type>(storage_.index());
    }
    bool isNull() const {
        return type() == Type::Null;
    }
    bool isBool() const {
        return type() == Type::Bool;
    }
    bool isNumber() const;  // bool, integer or real: what the platform calls a number
    bool isString() const {
        return type() == Type::String;
    }
    bool isData() const {
        return type() == Type::Data;
    }
    bool isDate() const {
        return type() == Type::Date;
    }
    bool isArray() const {
        return type() == Type::Array;
    }
    bool isDictionary() const {
        return type() == Type::Dictionary;
    }

    // Strict access: the stored alternative, or nullptr when the value holds another type.
    const std::string* string() const {
        return std::get_if<std::string>(&storage_);
    }
    const platform::Data* data() const {
        return std::get_if<platform::Data>(&storage_);
    }
    const platform::Date* date() const {
        return std::get_if<platform::Date>(&storage_);
    }
    const platform::Array* array() const;
    platform::Array* array();
    const platform::Dictionary* dictionary() const;
    platform::Dictionary* dictionary();

    // Whether both values hold the very same container (for tests of the sharing).
    bool sharesContainerWith(const Value& other) const;

    // Readers with the platform's conversion rules. A number converts to the asked type;
    // a string is parsed the way the platform parses strings (leading spaces skipped, the
    // longest numeric prefix taken, 0 when there is none); anything else gives 0 / false.
    // boolValue: a number is true when non-zero; a string is true when, after leading spaces,
    // an optional sign and leading zeros, it starts with 'Y', 'y', 'T', 't' or a digit 1-9.
    bool boolValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    // The string itself, or nullopt for any other type.
    std::optional<std::string> stringValue() const;

    // Dictionary access. operator[] gives a shared null value when this is not a dictionary
    // or has no such key, so lookups chain safely: action["Tag"].integerValue().
    const Value& operator[](std::string_view key) const;
    bool contains(std::string_view key) const;
    // Makes this a dictionary when it is null; a null value removes the key (a property list
    // cannot hold one). Does nothing to a value of another type.
    void set(std::string_view key, Value value);
    void remove(std::string_view key);

    // Array access: a shared null value when out of range or not an array.
    const Value& at(std::size_t index) const;
    std::size_t size() const;  // element count of an array or dictionary, else 0
    void append(Value value);  // makes this an array when it is null; other types stay

    friend bool operator==(const Value& a, const Value& b);

    // A short human-readable rendering for logs and test failure messages.
    std::string describe() const;

  private:
    // A null pointer stands for an empty container (what a moved-from one holds).
    using SharedArray = std::shared_ptr<platform::Array>;
    using SharedDictionary = std::shared_ptr<platform::Dictionary>;
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                                 platform::Data, platform::Date, SharedArray, SharedDictionary>;

    static Storage copyOf(const Value& other);
    // The container for changing: this value's own, copied first when another value shares it.
    platform::Array* ownArray();
    platform::Dictionary* ownDictionary();

    Storage storage_;
    // A pointer for changing the container was handed out: copies must not share it.
    bool exposed_ = false;
};

const Value& nullValue();

// Property lists (XML and binary) through libplist.
enum class PropertyListFormat { Xml, Binary };

// Parses XML or binary property-list bytes. Malformed, truncated or empty input gives nullopt
// and logs one line naming the cause; it never throws.
std::optional<Value> parsePropertyList(const std::uint8_t* bytes, std::size_t size);
std::optional<Value> parsePropertyList(const Data& bytes);
std::optional<Value> readPropertyListFile(const std::filesystem::path& path);

// Serializes a value. Null values inside containers are dropped (property lists cannot hold
// them); a null root gives an empty result.
Data serializePropertyList(const Value& value, PropertyListFormat format);

// Writes a property-list file atomically (temporary file in the same folder, then rename).
// Returns false and logs when the file cannot be written.
bool writePropertyListFile(const std::filesystem::path& path, const Value& value,
                           PropertyListFormat format);

}  // namespace platform
