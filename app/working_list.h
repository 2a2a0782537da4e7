#pragma once

// One of the application delegate's five working lists, read from the standard store when it is
// first used rather than when the delegate is made. A list may hold a hundred thousand records:
// building them took most of a start, though nothing on the way to listening for requests looks
// at them, and a start that never shows the list's table or changes it never needs them at all.
// Every writer of the list's key in this process changes the list through here first, so the
// list read is the store's as it was at the first use, before any change of this process.

#include <optional>

#include "platform/value.h"
#include "rules/rule_lists.h"

namespace platform {
class Defaults;
}

namespace menuvia {

class WorkingList {
  public:
    WorkingList(const platform::Defaults& standard, RuleKind kind)
        : standard_(&standard), kind_(kind) {}

    // The records, in the user's order; empty when the store holds no list under the key.
    platform::Array& operator*();
    platform::Array* operator->() { return &**this; }

  private:
    const platform::Defaults* standard_;
    RuleKind kind_;
    std::optional<platform::Array> records_;
};

}  // namespace menuvia
