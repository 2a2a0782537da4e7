// Start-up: the factory values are copied into each store that lacks a key and never over a
// stored one; the delegate records the install time once and loads the working lists.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/constants.h"
#include "app/entry.h"
#include "platform/defaults.h"
#include "tests/app/support/app_fixture.h"

namespace menuvia {
namespace {

class StartUpTest : public testing::AppTest {
  protected:
    static platform::Defaults& group() { return platform::Defaults::suite(kGroupSuite); }
    static platform::Defaults& standard() { return platform::Defaults::standard(); }
    static void seed(const platform::Value& factory) { seedDefaults(factory, group(), standard()); }
    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

TEST_F(StartUpTest, EachStoreGetsTheKeysItLacksAndKeepsWhatItHolds) {
    group().set("onlyInGroup", "group's");
    standard().set("onlyInStandard", "standard's");
    group().set("inBoth", "group's");
    standard().set("inBoth", "standard's");
    standard().set("switchTurnedOff", false);
    group().set("switchTurnedOff", 0);
    standard().set("emptyList", platform::Array{});
    group().set("emptyText", "");
    const platform::Value factory = platform::Dictionary{{"onlyInGroup", "factory"},
                                                         {"onlyInStandard", "factory"},
                                                         {"inBoth", "factory"},
                                                         {"switchTurnedOff", true},
                                                         {"emptyList", platform::Array{1}},
                                                         {"emptyText", "factory"},
                                                         {"new", platform::Array{"a", "b"}}};
    seed(factory);

    const struct {
        const char* key;
        platform::Value inGroup;
        platform::Value inStandard;
    } expected[] = {
        {"onlyInGroup", "group's", "factory"},
        {"onlyInStandard", "factory", "standard's"},
        {"inBoth", "group's", "standard's"},
        {"switchTurnedOff", 0, false},
        {"emptyList", platform::Array{1}, platform::Array{}},
        {"emptyText", "", "factory"},
        {"new", platform::Array{"a", "b"}, platform::Array{"a", "b"}},
    };
    for (const auto& each : expected) {
        EXPECT_EQ(group().object(each.key), each.inGroup) << each.key;
        EXPECT_EQ(standard().object(each.key), each.inStandard) << each.key;
    }
}

TEST_F(StartUpTest, NoFactoryValuesSeedNothing) {
    seed(platform::Value());
    seed(platform::Array{"arrOfOthers"});
    EXPECT_TRUE(group().snapshot().empty());
    EXPECT_EQ(standard().snapshot().size(), 1u) << "only what the fixture stored";
}

TEST_F(StartUpTest, TheInstallTimeIsWrittenOnceAndAgainOnlyAfterItWasRemoved) {
    const auto before = now();
    makeDelegate();
    const auto installed = group().integer("installTime");
    EXPECT_GE(installed, before);
    EXPECT_LE(installed, now());
    EXPECT_TRUE(group().object("installTime").type() == platform::Value::Type::Integer);

    group().set("installTime", 12345);
    makeDelegate();
    EXPECT_EQ(group().integer("installTime"), 12345);

    group().remove("installTime");
    makeDelegate();
    EXPECT_GE(group().integer("installTime"), before);
}

TEST_F(StartUpTest, TheWorkingListsAreTheStandardStoresListsAndEmptyWhenMissing) {
    const platform::Value others =
        platform::Array{platform::Dictionary{{"Action", "Copy Path"}, {"enable", "1"}}};
    standard().set("arrOfOthers", others);
    group().set("arrOfCommonPath", platform::Array{platform::Dictionary{{"realPath", "~"}}});
    auto& delegate = makeDelegate();
    EXPECT_EQ(platform::Value(delegate.othersList), others);
    EXPECT_TRUE(delegate.commonPathList.empty()) << "the app-group list is not read";
    EXPECT_TRUE(delegate.copyFilesToList.empty());
    EXPECT_TRUE(delegate.createNewFileList.empty());
    EXPECT_TRUE(delegate.customIconList.empty());
}

}  // namespace
}  // namespace menuvia
