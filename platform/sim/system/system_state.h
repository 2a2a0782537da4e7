#pragma once

// The simulated system's settings and records of the session (Finder extension, operating
// system version, power management, services), shared by every process of the session through
// one property-list file under the session's runtime folder. Each read or change is one
// transaction under an advisory lock; the file is replaced atomically when a change altered it.

#include <filesystem>
#include <functional>
#include <type_traits>

#include "platform/value.h"

namespace platform::sim::system {

// <runtime root>/system
std::filesystem::path stateFolder();

// Runs change on the state (a dictionary, empty for a fresh session) under the lock and writes
// back what it left. False, after a log line, when the state cannot be locked (change did not
// run then) or what change left cannot be written.
bool runTransaction(const std::function<void(Value& state)>& change);

// A transaction that returns what change returns (a default value when the state cannot be
// used).
template <typename Change>
auto withState(Change&& change) {
    using Result = std::invoke_result_t<Change, Value&>;
    if constexpr (std::is_void_v<Result>) {
        runTransaction(change);
    } else {
        Result result{};
        runTransaction([&](Value& state) { result = change(state); });
        return result;
    }
}

// Reads the state without changing it.
template <typename Read>
auto readState(Read&& read) {
    return withState([&](Value& state) { return read(static_cast<const Value&>(state)); });
}

}  // namespace platform::sim::system
