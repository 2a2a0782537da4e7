/*
 * Reads and writes the rule lists in their two stores: working lists in the given standard store,
 * and published lists in the app-group store, where every write is synchronized at once.
 */
#include "rules/rule_store.h"

#include "platform/defaults.h"
#include "platform/log.h"
#include "rules/app_group.h"

namespace menuvia {

platform::Array storedWorkingList(const platform::Defaults& standard, RuleKind kind) {
    return standard.array(ruleListInfo(kind).key);
}

void storeWorkingList(platform::Defaults& standard, RuleKind kind, const platform::Array& list,
                      Synchronize synchronize) {
    // The whole list replaces the value stored under the kind's key.
    standard.set(ruleListInfo(kind).key, platform::Value(list));
    if (synchronize == Synchronize::Yes) {
        standard.synchronize();
    }
}

platform::Array publishedList(RuleKind kind) {
    const char* key = ruleListInfo(kind).key;
    const platform::Value list = groupStore().object(key);
    if (const auto* records = list.array()) {
        return *records;
    }
    // A missing key reads as null and passes silently; any other value that is not a list is
    // logged and then dropped.
    if (!list.isNull()) {
        platform::log::warning("the list \"{}\" is not a list; the menu leaves it out", key);
    }
    return {};
}

void storePublishedList(RuleKind kind, const platform::Array& list) {
    saveToGroupStore(platform::Value(list), ruleListInfo(kind).key);
}

void saveToGroupStore(const platform::Value& object, std::string_view key) {
    auto& group = groupStore();
    group.set(key, object);
    group.synchronize();
}

}  // namespace menuvia
