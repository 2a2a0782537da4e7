// MenuviaPro started amid bad surroundings (stores that are no property lists, no session bus,
// a bundle without its resources) runs all the same: it starts, listens for requests, says in
// the log what was wrong, keeps what was stored and ends cleanly.

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/locations.h"
#include "platform/value.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::kProcessTimeout;

class BadSurroundingsTest : public testing::AppProcessTest {
  protected:
    struct Run {
        int pid = 0;  // 0 when it never came to listen for requests
        int status = -1;
    };

    // Starts MenuviaPro with the environment, waits until it listens and ends it.
    Run runOnce(const testing::ChildProcess::Environment& environment) {
        testing::ChildProcess application(menuviaProExecutable(), {}, environment);
        Run run;
        run.pid = waitUntilListening(application.pid());
        ::kill(application.pid(), SIGTERM);
        application.finish(kProcessTimeout);
        run.status = application.exitStatus();
        return run;
    }

    bool logged(const std::string& text, int pid) const {
        return findLog("MenuviaPro", text, pid).has_value();
    }

    struct Store {
        const char* domain;
        std::string contents;
    };

    static fs::path storeFile(const Store& store) {
        return platform::locations::preferencesFolder() / (std::string(store.domain) + ".plist");
    }

    // Writes the stores, runs MenuviaPro once and checks that it started, named each store in
    // its log, kept each one aside as it was and went on with a fresh one.
    void expectKeptAsideAndStartedAnew(const std::vector<Store>& stores) {
        fs::create_directories(platform::locations::preferencesFolder());
        for (const Store& store : stores) {
            std::ofstream(storeFile(store), std::ios::binary) << store.contents;
        }

        const Run run = runOnce({});
        ASSERT_NE(run.pid, 0);
        EXPECT_EQ(run.status, 0);
        for (const Store& store : stores) {
            SCOPED_TRACE(store.domain);
            EXPECT_TRUE(logged(storeFile(store).string(), run.pid));
            EXPECT_EQ(testing::readFile(storeFile(store).string() + ".corrupt"), store.contents);
            const auto fresh = platform::readPropertyListFile(storeFile(store));
            ASSERT_TRUE(fresh.has_value());
            EXPECT_TRUE(fresh->isDictionary());
        }
    }
};

constexpr const char* kStandardDomain = "cn.orvane.MenuviaPro";
// Other programs (the Finder extension) write this one too.
constexpr const char* kGroupDomain = "Q7RX2MZP9K.group.cn.orvane.Menuvia";

TEST_F(BadSurroundingsTest, StoresThatAreNoPropertyListsAreKeptAsideAndStartedAnew) {
    expectKeptAsideAndStartedAnew({
        {kStandardDomain, "garbage {"},
        {kGroupDomain, "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Cut"},
    });
}

// Nested far deeper than any record, such a store used to crash every start.
TEST_F(BadSurroundingsTest, DeeplyNestedStoresAreKeptAsideAndStartedAnew) {
    constexpr int kDepth = 200000;
    std::string nested = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Cut</key>";
    for (int i = 0; i < kDepth; ++i) {
        nested += "<array>";
    }
    for (int i = 0; i < kDepth; ++i) {
        nested += "</array>";
    }
    nested += "</dict></plist>";
    expectKeptAsideAndStartedAnew({{kGroupDomain, nested}});
}

TEST_F(BadSurroundingsTest, WithoutASessionBusItRunsOnItsOwnAndSaysSo) {
    const Run run = runOnce({{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    ASSERT_NE(run.pid, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(logged("no session bus", run.pid));
}

TEST_F(BadSurroundingsTest, ABundleWithoutItsResourcesRunsAndNamesWhatIsMissing) {
    // The same program and Info.plist, but an empty Resources folder.
    const fs::path bundle = session_.root() / "Bare" / "MenuviaPro.app";
    fs::create_directories(bundle / "Contents/Resources");
    fs::copy_file(fs::path(bundlePath()) / "Contents/Info.plist", bundle / "Contents/Info.plist");
    setStandardValue("MenuviaServiceProInstalled", true);

    const Run run = runOnce({{"MENUVIA_MAIN_BUNDLE", bundle.string()}});
    ASSERT_NE(run.pid, 0);
    EXPECT_EQ(run.status, 0);
    for (const char* resource : {"DefaultPreferences.plist", "Funk.aiff", "empty trash.aiff"}) {
        EXPECT_TRUE(logged(std::string("has no resource ") + resource, run.pid)) << resource;
    }
    EXPECT_TRUE(standardValue("MenuviaServiceProInstalled").boolValue());
}

}  // namespace
}  // namespace menuvia
