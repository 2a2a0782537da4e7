#pragma once

// User defaults: the standard store of the program and named suites, one property-list file per
// domain under the preferences folder. Writes reach disk at once and atomically, merged under an
// advisory lock with what other processes wrote, so another process sees them without
// synchronize; reads reload a file that changed on disk. Safe to use from any thread.
//
// The standard store searches the global domain (kGlobalDomain, the settings the system and the
// user make for every program, such as "AppleInterfaceStyle") for keys its own domain lacks:
// object(), contains() and the typed readers see them there. Writes, snapshot() and observers
// concern the store's own domain only; named suites search nothing else.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace platform {

// The domain of the settings that apply to every program.
inline constexpr const char* kGlobalDomain = ".GlobalPreferences";

class Defaults {
  public:
    // The standard store of this program: its bundle identifier's domain.
    static Defaults& standard();
    // The store of a named suite (for example an app-group identifier). One object per name
    // per process; the same name gives the same object.
    static Defaults& suite(const std::string& name);

    // The domain the standard store uses; set by the program at start (its bundle identifier).
    static void setStandardDomain(const std::string& domain);

    const std::string& domain() const;

    // The stored value or null when absent (the object lookup).
    Value object(std::string_view key) const;
    bool contains(std::string_view key) const;
    // The kind of the stored value (Null when absent), without copying a value that may be a
    // list of many thousand records.
    Value::Type typeOf(std::string_view key) const;
    // Readers with the platform's truth rules; absent gives false / 0 / nullopt.
    bool boolean(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    Array array(std::string_view key) const;            // empty when absent or not an array
    Dictionary dictionary(std::string_view key) const;  // empty when absent or not a dict

    void set(std::string_view key, const Value& value);  // null value removes the key
    void remove(std::string_view key);
    // Stores every entry of values whose key has no stored value (of any kind, also NO or an
    // empty one), all in one write; returns the keys it stored. Observers hear of each.
    std::vector<std::string> addMissing(const Dictionary& values);
    // Writes are already on disk; this re-reads the file so changes by others are seen.
    bool synchronize();

    // Every key and value of the domain.
    Dictionary snapshot() const;

    // In-process key observation: called on the thread that made the change, after it.
    using KeyObserver = std::function<void(std::string_view key, const Value& newValue)>;
    std::uint64_t observe(std::string key, KeyObserver observer);
    void stopObserving(std::uint64_t token);

    struct Impl;
    explicit Defaults(std::string domain);
    ~Defaults();
    Defaults(const Defaults&) = delete;
    Defaults& operator=(const Defaults&) = delete;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
