#pragma once

// The keychain file and its transactions: the items are read under the keychain's lock, a
// change may alter them, and what it leaves is written back atomically with owner-only
// permissions.

#include <functional>

#include "platform/keychain.h"
#include "platform/value.h"

namespace platform::sim::keychain {

// change receives the items (dictionaries of "service", "account" and "secret") and returns
// its status; the items are written back when it sets changed. Unavailable when the file cannot
// be read (change does not run) or written.
using ItemsChange = std::function<platform::keychain::Status(Array& items, bool& changed)>;
platform::keychain::Status changeItems(const ItemsChange& change);

}  // namespace platform::sim::keychain
