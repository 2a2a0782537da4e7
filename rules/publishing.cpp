#include "rules/publishing.h"

#include <utility>

#include "platform/defaults.h"
#include "rules/rule_records.h"
#include "rules/rule_store.h"

namespace menuvia {

void publishRuleList(RuleKind kind, const platform::Array& workingList,
                     platform::Defaults& standard) {
    platform::Array published;
    bool allEnabled = true;
    for (const auto& record : workingList) {
        if (isEnabledRecord(record)) {
            published.push_back(record);
        } else {
            allEnabled = false;
        }
    }
    // The switch is set once, to what the records say: every write rewrites the whole store,
    // tens of megabytes with large lists, and setting it on first only to turn it off again at
    // the first disabled record wrote it twice at every publish.
    if (const char* switchKey = ruleListInfo(kind).enableAllKey) {
        standard.set(switchKey, allEnabled);
    }
    storePublishedList(kind, published);
}

void applyEnableAll(RuleKind kind, platform::Array& workingList, platform::Defaults& standard) {
    const char* switchKey = ruleListInfo(kind).enableAllKey;
    if (switchKey == nullptr) {
        return;
    }
    const bool enable = standard.boolean(switchKey);
    for (platform::Value& record : workingList) {
        // The Services rows are no menu commands, so the switch over the menu's commands
        // leaves them on.
        if (kind == RuleKind::Others && OthersRule(record).isServiceRow()) {
            record.set("enable", 1);
        } else {
            record.set("enable", enable);
        }
    }
    storeWorkingList(standard, kind, workingList, Synchronize::No);
    publishRuleList(kind, workingList, standard);
}

void resetToFactory(RuleKind kind, platform::Array& workingList, platform::Defaults& standard,
                    const platform::Value& factoryPreferences) {
    const auto* factory = factoryPreferences[ruleListInfo(kind).key].array();
    workingList = factory != nullptr ? *factory : platform::Array();
    storeWorkingList(standard, kind, workingList, Synchronize::Yes);
}

}  // namespace menuvia
