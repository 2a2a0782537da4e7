#pragma once

// Where the rule lists are kept. The working list of a kind (every record, in the user's order)
// is in the standard store and, while the application runs, in the application delegate's
// memory; its published form is in the app-group store, where the menus and the Finder
// extension read it. Every read and write of a rule list in either store goes through here.

#include <string_view>

#include "platform/value.h"
#include "rules/rule_lists.h"

namespace platform {
class Defaults;
}

namespace menuvia {

enum class Synchronize : bool { No, Yes };

// The working list of the kind in the standard store; empty when missing or not a list.
platform::Array storedWorkingList(const platform::Defaults& standard, RuleKind kind);
void storeWorkingList(platform::Defaults& standard, RuleKind kind, const platform::Array& list,
                      Synchronize synchronize);

// The published list of the kind in the app-group store; empty when missing, and when not a
// list (logged).
platform::Array publishedList(RuleKind kind);
// Writes the list as the published list of the kind and synchronizes the app-group store.
void storePublishedList(RuleKind kind, const platform::Array& list);
// Writes any object under the key into the app-group store and synchronizes it.
void saveToGroupStore(const platform::Value& object, std::string_view key);

}  // namespace menuvia
