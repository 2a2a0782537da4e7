/*
 * Implements Value, which keeps one of the kinds listed by Value::Type in storage_. Arrays and
 * dictionaries sit behind shared pointers that copies share, and a null pointer stands for an
 * empty container. Every change goes through owned(), which first gives the value a container of
 * its own. The exposed_ flag records that a mutable container pointer was handed out; after that,
 * copies take a deep copy. Conversions read the storage through std::visit, and describe renders a
 * value recursively as text.
 */
#include "platform/value.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/sim/value/string_numbers.h"

namespace platform {
namespace {

// Combines the lambdas below into one callable so std::visit picks the overload for the stored
// alternative. The const auto& lambda catches every kind not listed.
template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Truncates toward zero: 3.9 gives 3 and -2.5 gives -2, and NaN reads as 0.
std::int64_t truncateToInteger(double d) {
    if (std::isnan(d)) {
        return 0;
    }
    // Converting an out-of-range double is undefined; saturate instead.
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    // 2^63 itself and positive infinity exceed the maximum. -2^63 converts exactly, which is why
    // the lower test is strict.
    if (d >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (d < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(d);
}

void describeInto(const Value& value, std::string& out);

void describeString(const std::string& s, std::string& out) {
    out += '"';
    // Only quotes and backslashes are escaped, so a"b shows as "a\"b"; other bytes pass through
    // unchanged.
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

void describeArray(const Array& array, std::string& out) {
    out += '[';
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        describeInto(array[i], out);
    }
    out += ']';
}

void describeDictionary(const Dictionary& dictionary, std::string& out) {
    out += '{';
    bool first = true;
    for (const auto& [key, element] : dictionary) {
        if (!first) {
            out += ", ";
        }
        first = false;
        describeString(key, out);
        out += ": ";
        describeInto(element, out);
    }
    out += '}';
}

void describeInto(const Value& value, std::string& out) {
    switch (value.type()) {
        case Value::Type::Null:
            out += "null";
            return;
        case Value::Type::Bool:
            out += value.boolValue() ? "true" : "false";
            return;
        case Value::Type::Integer:
            out += fmt::format("{}", value.integerValue());
            return;
        case Value::Type::Real:
            out += fmt::format("{}", value.doubleValue());
            return;
        case Value::Type::String:
            describeString(*value.string(), out);
            return;
        case Value::Type::Data:
            out += fmt::format("<{} bytes>", value.data()->size());
            return;
        case Value::Type::Date:
            out += fmt::format("@{}", value.date()->secondsSince1970);
            return;
        case Value::Type::Array:
            describeArray(*value.array(), out);
            return;
        case Value::Type::Dictionary:
            describeDictionary(*value.dictionary(), out);
            return;
    }
}

// Const accessors point here when a container pointer is null, so callers get an empty container
// without an allocation.
const Array& emptyArray() {
    static const Array instance;
    return instance;
}

const Dictionary& emptyDictionary() {
    static const Dictionary instance;
    return instance;
}

// Makes the container this value's alone before it changes; a null pointer (an empty container)
// gets one of its own.
template <typename Container>
Container* owned(std::shared_ptr<Container>& shared) {
    if (!shared) {
        shared = std::make_shared<Container>();
    } else if (shared.use_count() > 1) {
        shared = std::make_shared<Container>(*shared);
    } else {
        // The count is read without ordering: the last other holder's reads, on another
        // thread, must be seen finished before this one writes in place.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return shared.get();
}

}  // namespace

Value::Value(platform::Array a) : storage_(std::make_shared<platform::Array>(std::move(a))) {}

Value::Value(platform::Dictionary d)
    : storage_(std::make_shared<platform::Dictionary>(std::move(d))) {}

// An unexposed value's pointer is shared as is, since owned() copies the container before any
// change while others hold it.
Value::Storage Value::copyOf(const Value& other) {
    if (!other.exposed_) {
        return other.storage_;
    }
    // Its owner may still change the container through a pointer it was given: copy it.
    if (const auto* shared = std::get_if<SharedArray>(&other.storage_)) {
        return *shared ? std::make_shared<platform::Array>(**shared) : SharedArray();
    }
    if (const auto* shared = std::get_if<SharedDictionary>(&other.storage_)) {
        return *shared ? std::make_shared<platform::Dictionary>(**shared) : SharedDictionary();
    }
    return other.storage_;
}

Value::Value(const Value& other) : storage_(copyOf(other)) {}

// The flag travels with the container, since pointers handed out before the move still reach it.
Value::Value(Value&& other) noexcept
    : storage_(std::move(other.storage_)), exposed_(other.exposed_) {}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        storage_ = copyOf(other);
        // This value has handed out no pointers to the new container, so the flag starts over.
        exposed_ = false;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        storage_ = std::move(other.storage_);
        exposed_ = other.exposed_;
    }
    return *this;
}

const platform::Array* Value::array() const {
    const auto* shared = std::get_if<SharedArray>(&storage_);
    if (shared == nullptr) {
        return nullptr;
    }
    // Non-array kinds give nullptr, and a null pointer gives the shared empty instance.
    return *shared ? shared->get() : &emptyArray();
}

const platform::Dictionary* Value::dictionary() const {
    const auto* shared = std::get_if<SharedDictionary>(&storage_);
    if (shared == nullptr) {
        return nullptr;
    }
    return *shared ? shared->get() : &emptyDictionary();
}

// Used by set, append and remove, whose pointer never leaves the value, so exposed_ is left as it
// was.
platform::Array* Value::ownArray() {
    auto* shared = std::get_if<SharedArray>(&storage_);
    return shared == nullptr ? nullptr : owned(*shared);
}

platform::Dictionary* Value::ownDictionary() {
    auto* shared = std::get_if<SharedDictionary>(&storage_);
    return shared == nullptr ? nullptr : owned(*shared);
}

platform::Array* Value::array() {
    platform::Array* mine = ownArray();
    // The flag only turns on. Once set, every copy of this value deep-copies until a copy
    // assignment resets it.
    exposed_ = exposed_ || mine != nullptr;
    return mine;
}

platform::Dictionary* Value::dictionary() {
    platform::Dictionary* mine = ownDictionary();
    exposed_ = exposed_ || mine != nullptr;
    return mine;
}

bool Value::sharesContainerWith(const Value& other) const {
    if (const auto* mine = std::get_if<SharedArray>(&storage_)) {
        const auto* theirs = std::get_if<SharedArray>(&other.storage_);
        // Null pointers never match, so two empty containers fall back to comparing the empty
        // instances, which are equal.
        return *mine && theirs != nullptr && *mine == *theirs;
    }
    if (const auto* mine = std::get_if<SharedDictionary>(&storage_)) {
        const auto* theirs = std::get_if<SharedDictionary>(&other.storage_);
        return *mine && theirs != nullptr && *mine == *theirs;
    }
    return false;
}

bool operator==(const Value& a, const Value& b) {
    if (a.type() != b.type()) {
        return false;
    }
    switch (a.type()) {
        case Value::Type::Array:
            // Sharing one container proves equality without walking it; otherwise the elements are
            // compared in depth.
            return a.sharesContainerWith(b) || *a.array() == *b.array();
        case Value::Type::Dictionary:
            return a.sharesContainerWith(b) || *a.dictionary() == *b.dictionary();
        default:
            return a.storage_ == b.storage_;
    }
}

const Value& nullValue() {
    static const Value instance;
    return instance;
}

// Bool counts as a number, in line with the conversions below that read true as 1.
bool Value::isNumber() const {
    const Type t = type();
    return t == Type::Bool || t == Type::Integer || t == Type::Real;
}

bool Value::boolValue() const {
    // Strings go through sim::stringBoolValue. Data, dates, containers and null read as false.
    return std::visit(Overloaded{[](bool b) { return b; }, [](std::int64_t i) { return i != 0; },
                                 [](double d) { return d != 0; },
                                 [](const std::string& s) { return sim::stringBoolValue(s); },
                                 [](const auto&) { return false; }},
                      storage_);
}

std::int64_t Value::integerValue() const {
    return std::visit(
        Overloaded{[](bool b) -> std::int64_t { return b ? 1 : 0; },
                   [](std::int64_t i) { return i; }, [](double d) { return truncateToInteger(d); },
                   [](const std::string& s) { return sim::stringIntegerValue(s); },
                   [](const auto&) -> std::int64_t { return 0; }},
        storage_);
}

double Value::doubleValue() const {
    return std::visit(Overloaded{[](bool b) { return b ? 1.0 : 0.0; },
                                 [](std::int64_t i) { return static_cast<double>(i); },
                                 [](double d) { return d; },
                                 [](const std::string& s) { return sim::stringDoubleValue(s); },
                                 [](const auto&) { return 0.0; }},
                      storage_);
}

// There is no conversion here: only a String yields text, so an Integer gives nullopt.
std::optional<std::string> Value::stringValue() const {
    if (const std::string* s = string()) {
        return *s;
    }
    return std::nullopt;
}

const Value& Value::operator[](std::string_view key) const {
    if (const Dictionary* d = dictionary()) {
        if (auto it = d->find(key); it != d->end()) {
            return it->second;
        }
    }
    // Missing keys and non-dictionaries both give the shared null value.
    return nullValue();
}

bool Value::contains(std::string_view key) const {
    const Dictionary* d = dictionary();
    return d != nullptr && d->find(key) != d->end();
}

void Value::set(std::string_view key, Value value) {
    // A null value first becomes an empty dictionary, and any other non-dictionary ignores the
    // call. Setting null removes the key, so on a null v, v.set("a", Value()) still leaves v an
    // empty dictionary.
    if (isNull()) {
        storage_ = SharedDictionary();
    }
    Dictionary* d = ownDictionary();
    if (d == nullptr) {
        return;
    }
    if (value.isNull()) {
        remove(key);
        return;
    }
    if (auto it = d->find(key); it != d->end()) {
        it->second = std::move(value);
    } else {
        d->emplace(std::string(key), std::move(value));
    }
}

void Value::remove(std::string_view key) {
    const Dictionary* seen = std::as_const(*this).dictionary();
    if (seen == nullptr || seen->find(key) == seen->end()) {
        return;  // nothing to remove: a shared dictionary stays shared
    }
    // ownDictionary may have copied a shared dictionary, so the key is looked up again in the
    // container now owned. seen's iterators belong to the old one.
    Dictionary* d = ownDictionary();
    d->erase(d->find(key));
}

const Value& Value::at(std::size_t index) const {
    const Array* a = array();
    // An index past the end gives the shared null value rather than failing.
    if (a == nullptr || index >= a->size()) {
        return nullValue();
    }
    return (*a)[index];
}

std::size_t Value::size() const {
    if (const Array* a = array()) {
        return a->size();
    }
    if (const Dictionary* d = dictionary()) {
        return d->size();
    }
    // Strings, data and every scalar report 0.
    return 0;
}

void Value::append(Value value) {
    // As in set, a null value turns into an array on first use, and values of other kinds ignore
    // append.
    if (isNull()) {
        storage_ = SharedArray();
    }
    if (Array* a = ownArray()) {
        a->push_back(std::move(value));
    }
}

// For example, a dictionary whose key "a" holds an array of 1 and true reads {"a": [1, true]}.
std::string Value::describe() const {
    std::string out;
    describeInto(*this, out);
    return out;
}

}  // namespace platform
