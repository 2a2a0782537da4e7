#pragma once

// Where the tests find a rule list of each kind: the application's working list in memory, the
// enabled records published to the group store, and the list kept in the standard store.

#include "platform/value.h"
#include "rules/rule_lists.h"

namespace menuvia {
class AppDelegate;
}  // namespace menuvia

namespace menuvia::testing {

platform::Array& workingList(AppDelegate& app, RuleKind kind);
platform::Array publishedList(RuleKind kind);
platform::Array storedList(RuleKind kind);

}  // namespace menuvia::testing
