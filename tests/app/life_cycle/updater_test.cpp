// The software updater: version order, and what a check tells the user for each feed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/updater.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/runloop.h"
#include "tests/app/support/app_fixture.h"

namespace menuvia {
namespace {

using platform::ui::TextMatch;
using testing::agentSatisfied;

// Each row asks whether a is newer than b, and the rows pin the rules: "1.10" beats "1.9", so
// parts compare as numbers and not as text; "1.0" and "1.0.0" are newer in neither direction; an
// empty version is never newer than "1.0", while "1.0" is newer than an empty one.
TEST(UpdaterVersions, CompareNumberByNumber) {
    const struct {
        const char* a;
        const char* b;
        bool newer;
    } cases[] = {
        {"1.0.1", "1.0.0", true}, {"1.10", "1.9", true},   {"2", "1.9.9", true},
        {"1.0", "1.0.0", false},  {"1.0.0", "1.0", false}, {"1.2", "1.10", false},
        {"", "1.0", false},       {"1.0", "", true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(Updater::isNewerVersion(each.a, each.b), each.newer) << each.a << " " << each.b;
    }
}

class UpdaterTest : public testing::AppTest {
  protected:
    // Writes an XML property list holding the given version and the download address into the
    // session home and returns its path; a failed write is only an expectation, so the test goes
    // on with that path and fails later.
    std::string feedWith(const std::string& version) {
        platform::Value feed =
            platform::Dictionary{{"version", version}, {"downloadURL", kDownload}};
        auto path = (session_.home() / "feed.plist").string();
        EXPECT_TRUE(platform::writePropertyListFile(path, feed, platform::PropertyListFormat::Xml));
        return path;
    }
    // True once the desktop layer reports the download address among the items it was asked to
    // open, which is how the Download button is observed.
    static bool downloadOpened() {
        const auto opened = platform::desktop::openedItems();
        return std::any_of(opened.begin(), opened.end(),
                           [](const auto& item) { return item.item == kDownload; });
    }
    // The short version of the main bundle, so the up-to-date case follows whatever version the
    // bundle under test carries.
    static std::string running() { return platform::Bundle::main().shortVersion(); }

    static constexpr const char* kDownload = "https://www.orvane.cn/menuvia/download";
};

// Each queued alert answers one check. Pressing Skip stores 99.0 under the skipped-version key and
// opens nothing. The second check is run by hand, and it still offers 99.0 even though that
// version was skipped; Download then opens the address. A check also records the time of the last
// check.
TEST_F(UpdaterTest, ANewerVersionIsOfferedAndCanBeSkippedOrDownloaded) {
    Updater updater(feedWith("99.0"));
    agent_->expectAlert("A new version of Menuvia Pro is available!")
        .withInformativeText(TextMatch::containing("99.0"))
        .press("Skip This Version");
    updater.checkForUpdates(nullptr);
    EXPECT_EQ(platform::Defaults::standard().string(Updater::kSkippedVersionKey), "99.0");
    EXPECT_FALSE(downloadOpened());

    agent_->expectAlert("A new version of Menuvia Pro is available!").press("Download");
    updater.checkForUpdates(nullptr);
    EXPECT_TRUE(downloadOpened());
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_TRUE(platform::Defaults::standard().contains(Updater::kLastCheckTimeKey));
}

TEST_F(UpdaterTest, TheRunningVersionIsUpToDate) {
    Updater updater(feedWith(running()));
    agent_->expectAlert("You're up to date!")
        .withInformativeText("Menuvia Pro " + running() +
                             " is currently the newest version available.")
        .press(1);
    updater.checkForUpdates(nullptr);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

// Three feeds: an empty path, a file that does not exist, and a file holding only "{", which is no
// property list. Each gets its own updater, and each check is answered by one error alert.
TEST_F(UpdaterTest, AMissingOrUnreadableFeedIsReported) {
    for (const std::string& feed : {std::string(), home() + "/missing.plist",
                                    session_.writeFile("bad.plist", "{").string()}) {
        Updater updater(feed);
        agent_->expectAlert("Update Error!").press(1);
        updater.checkForUpdates(nullptr);
    }
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(UpdaterTest, TheAutomaticSwitchIsKeptInTheStandardStore) {
    Updater updater("");
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(platform::Defaults::standard().boolean(Updater::kAutomaticChecksKey));
    updater.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(platform::Defaults::standard().boolean(Updater::kAutomaticChecksKey));
}

// The clock is the manual one, so the cast fails with std::bad_cast under any other clock.
// Advancing a day and draining the run loop fires the timed check. The first day's alert is
// skipped. On the second day the count of shown alerts stays at 1 because 99.0 is now skipped.
// Once the switch is off and the skip is removed, it still stays at 1, so no timed check ran.
TEST_F(UpdaterTest, AutomaticChecksAnnounceOnlyANewVersionThatWasNotSkipped) {
    Updater updater(feedWith("99.0"));
    updater.setAutomaticallyChecksForUpdates(true);
    auto& clock = dynamic_cast<platform::ManualClock&>(platform::clock());
    const auto aDay = platform::Seconds(24 * 60 * 60);

    agent_->expectAlert("A new version of Menuvia Pro is available!").press("Skip This Version");
    clock.advanceBy(aDay);
    drain();
    EXPECT_TRUE(agentSatisfied(*agent_));

    clock.advanceBy(aDay);
    drain();
    EXPECT_TRUE(agent_->shown().size() == 1) << agent_->report();

    updater.setAutomaticallyChecksForUpdates(false);
    platform::Defaults::standard().remove(Updater::kSkippedVersionKey);
    clock.advanceBy(aDay);
    drain();
    EXPECT_TRUE(agent_->shown().size() == 1) << "switched off: " << agent_->report();
}

}  // namespace
}  // namespace menuvia
