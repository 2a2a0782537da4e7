/*
 * Checks how rule lists move between two stores: the standard defaults store holds each kind's
 * working list, and the group store holds the published list, which only enabled records reach.
 * Storing a working list touches only the standard store. Publishing writes the enabled records to
 * the group store and, for kinds that have one, the enable-all switch. Applying enable-all
 * rewrites the flags, then stores and publishes the list. Reset copies a factory list into memory
 * and into the standard store and leaves publishing to the caller.
 */
#include "rules/rule_store.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/defaults.h"
#include "rules/app_group.h"
#include "rules/publishing.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

using platform::Value;

// Always sets "enable", even to a null Value, so the caller picks the stored form.
Value record(Value enable, const std::string& name) {
    Value made;
    made.set("enable", std::move(enable));
    made.set("displayName", name);
    return made;
}

// Others records also carry an Action, set to the same text as the name, because service rows are
// recognised by their action.
Value othersRecord(const std::string& action, Value enable) {
    Value made = record(std::move(enable), action);
    made.set("Action", action);
    return made;
}

class RuleStoreTest : public SessionTest {
  protected:
    platform::Defaults& standard() { return platform::Defaults::standard(); }
    // Reads the published list straight from the group store under the kind's list key.
    static platform::Array groupList(RuleKind kind) {
        return groupStore().array(ruleListInfo(kind).key);
    }
    static Value standardValue(const char* key) {
        return platform::Defaults::standard().object(key);
    }
};

TEST_F(RuleStoreTest, EveryKindKeepsItsWorkingListUnderItsOwnKey) {
    for (const auto kind : {RuleKind::CreateNewFile, RuleKind::CopyFilesTo, RuleKind::CommonPath,
                            RuleKind::CustomIcon, RuleKind::Others}) {
        const char* key = ruleListInfo(kind).key;
        SCOPED_TRACE(key);
        // The first record is named after the key, so each kind's list differs and one kind's
        // leftover cannot pass for another's.
        const platform::Array list{record(Value(0), key), record(Value("1"), "second")};
        storeWorkingList(standard(), kind, list, Synchronize::Yes);
        EXPECT_EQ(standard().array(key), list);
        EXPECT_EQ(storedWorkingList(standard(), kind), list);
        EXPECT_TRUE(groupList(kind).empty()) << "storing a working list publishes nothing";
    }
}

TEST_F(RuleStoreTest, WhatIsNoListReadsAsAnEmptyList) {
    // Both stores hold something other than an array under the Others key, and both readers must
    // treat that like a missing list.
    standard().set(kOthersListKey, "not a list");
    groupStore().set(kOthersListKey, Value(7));
    EXPECT_TRUE(storedWorkingList(standard(), RuleKind::Others).empty());
    EXPECT_TRUE(publishedList(RuleKind::Others).empty());
    EXPECT_TRUE(publishedList(RuleKind::CustomIcon).empty()) << "a missing list";
    const platform::Array list{record(Value(1), "kept")};
    storePublishedList(RuleKind::CustomIcon, list);
    EXPECT_EQ(publishedList(RuleKind::CustomIcon), list);
}

TEST_F(RuleStoreTest, PublishingWritesTheEnabledRecordsAndTheSwitch) {
    struct Case {
        RuleKind kind;
        platform::Array working;
        platform::Array published;
        Value enableAll;  // null for the lists without a switch
    };
    const Value on = record(Value("1"), "on");
    const Value off = record(Value(0), "off");
    const Value on2 = record(Value(1), "on2");
    // The expected switch is true exactly when every working record is on: CreateNewFile has an
    // off record and gets false, CustomIcon gets true, and the empty Others list gets true.
    const Case cases[] = {
        {RuleKind::CreateNewFile, {on, off, on2}, {on, on2}, Value(false)},
        {RuleKind::CustomIcon, {on, on2}, {on, on2}, Value(true)},
        {RuleKind::Others, {}, {}, Value(true)},
        {RuleKind::CopyFilesTo, {off, on}, {on}, Value()},
        {RuleKind::CommonPath, {on2, off}, {on2}, Value()},
    };
    for (const auto& c : cases) {
        const RuleListInfo& info = ruleListInfo(c.kind);
        SCOPED_TRACE(info.key);
        publishRuleList(c.kind, c.working, standard());
        EXPECT_EQ(groupList(c.kind), c.published);
        // Kinds without a switch have no switch value to check.
        if (info.enableAllKey != nullptr) {
            EXPECT_EQ(standardValue(info.enableAllKey), c.enableAll);
        }
        EXPECT_TRUE(standard().array(info.key).empty()) << "publishing stores no working list";
    }
}

TEST_F(RuleStoreTest, EnableAllSetsEveryRecordButTheServiceRows) {
    platform::Array others{othersRecord("Copy Path", Value(1)),
                           othersRecord("Open in Terminal", Value(0)),
                           othersRecord("Change to QR Code", Value(0))};
    // With the switch off, the enabled "Copy Path" record is turned off and the disabled "Open in
    // Terminal" stays off. The QR Code Services row keeps its 1, so it is the only record
    // published.
    standard().set(kEnableAllOfOthersKey, false);
    applyEnableAll(RuleKind::Others, others, standard());
    EXPECT_FALSE(others[0]["enable"].boolValue());
    EXPECT_FALSE(others[1]["enable"].boolValue());
    EXPECT_EQ(others[2]["enable"], Value(1)) << "a Services row stays on";
    // The rewritten list is also stored as the Others working list.
    EXPECT_EQ(standard().array(kOthersListKey), others);
    EXPECT_EQ(groupList(RuleKind::Others), platform::Array{others[2]});

    platform::Array folders{record(Value(0), "a")};
    // CopyFilesTo has no switch: the call leaves the list as it was and stores nothing under its
    // key.
    applyEnableAll(RuleKind::CopyFilesTo, folders, standard());
    EXPECT_EQ(folders, platform::Array{record(Value(0), "a")}) << "a list without a switch";
    EXPECT_FALSE(standard().contains(kCopyFilesToListKey));
}

TEST_F(RuleStoreTest, ResetPutsTheFactoryListInMemoryAndInTheStandardStore) {
    const platform::Array factory{record(Value("1"), "factory")};
    // The factory preferences hold only a CreateNewFile list, so the later CustomIcon reset finds
    // none.
    const Value preferences(platform::Dictionary{{kCreateNewFileListKey, Value(factory)}});
    platform::Array working{record(Value(0), "mine")};
    resetToFactory(RuleKind::CreateNewFile, working, standard(), preferences);
    EXPECT_EQ(working, factory);
    EXPECT_EQ(standard().array(kCreateNewFileListKey), factory);
    EXPECT_TRUE(groupList(RuleKind::CreateNewFile).empty()) << "the caller publishes";

    // With no factory list, the working list becomes empty and the standard store gets an empty
    // array, not a missing key.
    resetToFactory(RuleKind::CustomIcon, working, standard(), preferences);
    EXPECT_TRUE(working.empty()) << "no factory list: an empty one";
    EXPECT_EQ(standardValue(kCustomIconListKey), Value(platform::Array()));
}

}  // namespace
}  // namespace menuvia::testing
