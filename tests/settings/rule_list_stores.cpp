/*
 * Looks up one rule list in three places by its kind. The two store lookups read the array under
 * that kind's key and return it by value. The working lookup returns a reference to the delegate's
 * member, so a test can edit the in-memory list in place.
 */
#include "tests/settings/rule_list_stores.h"

#include "app/app_delegate.h"
#include "platform/defaults.h"
#include "rules/app_group.h"

namespace menuvia::testing {

// Others falls through the switch to the others list, and so does any kind value outside the four
// named cases.
platform::Array& workingList(AppDelegate& app, RuleKind kind) {
    switch (kind) {
        case RuleKind::CreateNewFile:
            return *app.createNewFileList;
        case RuleKind::CopyFilesTo:
            return *app.copyFilesToList;
        case RuleKind::CommonPath:
            return *app.commonPathList;
        case RuleKind::CustomIcon:
            return *app.customIconList;
        case RuleKind::Others:
            break;
    }
    return *app.othersList;
}

platform::Array publishedList(RuleKind kind) {
    return platform::Defaults::suite(kGroupSuite).array(ruleListInfo(kind).key);
}

platform::Array storedList(RuleKind kind) {
    return platform::Defaults::standard().array(ruleListInfo(kind).key);
}

}  // namespace menuvia::testing
