// Start-up: the factory values are copied into each store that lacks a key and never over a
// stored one; the delegate records the install time once and loads the working lists.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/entry.h"
#include "platform/defaults.h"
#include "platform/sound.h"
#include "platform/url.h"
#include "rules/app_group.h"
#include "tests/app/support/app_fixture.h"
#include "tests/support/loaded_library.h"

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
        const char* key = nullptr;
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
    EXPECT_EQ(platform::Value(*delegate.othersList), others);
    EXPECT_TRUE(delegate.commonPathList->empty()) << "the app-group list is not read";
    EXPECT_TRUE(delegate.copyFilesToList->empty());
    EXPECT_TRUE(delegate.createNewFileList->empty());
    EXPECT_TRUE(delegate.customIconList->empty());
}

// Making the delegate reads none of the lists, which may hold a hundred thousand records each:
// each is read when it is first used, and from then on it is the one in memory.
TEST_F(StartUpTest, TheWorkingListsAreReadWhenFirstUsed) {
    auto& delegate = makeDelegate();
    const platform::Value first =
        platform::Array{platform::Dictionary{{"realPath", "~/First"}, {"enable", 1}}};
    standard().set("arrOfCommonPath", first);
    EXPECT_EQ(platform::Value(*delegate.commonPathList), first);
    standard().set("arrOfCommonPath", platform::Array{});
    EXPECT_EQ(platform::Value(*delegate.commonPathList), first) << "read once, then kept";
}

// A bundle without its three sound files still starts, and the commands then run silently.
TEST_F(StartUpTest, WithoutTheSoundResourcesCommandsRunSilently) {
    const auto silent = session_.home() / "Silent.app";
    std::filesystem::create_directories(silent / "Contents/Resources");
    std::filesystem::copy_file(std::filesystem::path(MENUVIA_BUNDLE_DIR) / "Contents/Info.plist",
                               silent / "Contents/Info.plist");
    ::setenv("MENUVIA_MAIN_BUNDLE", silent.c_str(), 1);
    auto& delegate = makeDelegate();
    ::setenv("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR, 1);

    const auto photo = session_.writeFile("Work/photo.jpg", "x").string();
    storeGrant(home() + "/Work");
    delegate.createFolderByFileName(
        platform::Dictionary{{"Action", "createFolderByFileName"},
                             {"SelectedFilesUrl", platform::Url::fileUrl(photo).string()}});
    delegate.playFailureSound();
    delegate.playDeleteSound();
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/Work/photo"));
    EXPECT_TRUE(platform::sounds::playsInProcess().empty());
}

using menuvia::testing::loaded;

// Each failing step exits with its own code.
[[noreturn]] void startedThenSucceed(const AppDelegate& delegate) {
    if (loaded("libsndfile.so.1") || loaded("libao.so.4")) {
        std::exit(1);
    }
    delegate.playSuccessSound();
    delegate.playDeleteSound();
    const auto plays = platform::sounds::playsInProcess();
    if (plays.size() != 2 || plays[0].name != "Volume Mount" || plays[1].name != "empty trash") {
        std::exit(2);
    }
    std::exit(0);
}

// The sounds are made ready at every start, which must not pay for the sound library's codecs
// and the output's plug-ins; they still play from the first command on. Run in a freshly
// executed process, since other cases in this one may already have loaded the libraries.
TEST_F(StartUpTest, TheSoundsCostAStartNoSoundLibraryAndPlayFromTheFirstCommand) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startedThenSucceed(makeDelegate()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace menuvia
