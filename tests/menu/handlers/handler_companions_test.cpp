/*
 * Checks the handlers that pass work to companion applications. With no companion installed, each
 * choice opens a store page through the simulated desktop and writes no request. With one
 * installed and running, the companion gets its request either through the archiver's own defaults
 * suite or through a distributed notification. The fixture pops the menu up over a PNG and a ZIP
 * and catches the action dictionaries, so each test inspects the sent dictionaries, the opened
 * items, the suite keys and the posted notifications.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/constants.h"
#include "platform/desktop.h"
#include "platform/notify.h"
#include "platform/workspace.h"
#include "tests/app/support/app_processes.h"
#include "tests/menu/handlers/handler_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Dictionary;
using platform::Value;

class HandlerCompanionsTest : public HandlerTest {
  protected:
    // Every test here starts from the same two-file selection. catchActions routes each sent
    // dictionary into sent_ instead of running the command.
    void SetUp() override {
        popUpOver({writeFile("a.png"), writeFile("b.zip")});
        catchActions();
    }

    // Collects the item string of every item the simulated desktop opened, in order, so a test can
    // count store pages and check their scheme.
    static std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& item : platform::desktop::openedItems()) {
            urls.push_back(item.item);
        }
        return urls;
    }
    // The archiver's requests are written to its own suite rather than the group suite, so this is
    // where a test looks for them.
    static platform::Defaults& archiverSuite() { return platform::Defaults::suite(kCrateonSuite); }
};

TEST_F(HandlerCompanionsTest, WithoutTheArchiverItsStorePageOpensAndNoRequestIsWritten) {
    // Three archiver handlers, chosen back to back with the archiver absent; each one must open
    // something.
    for (const Handler handler : {&CustomMenu::compressedTo7z, &CustomMenu::compressedToZip,
                                  &CustomMenu::decompressToCurrentFolder}) {
        choose(handler);
    }
    const auto urls = openedURLs();
    // A count of three shows that no handler stayed silent; only the first URL's scheme is then
    // checked.
    ASSERT_EQ(urls.size(), 3U);
    EXPECT_TRUE(urls[0].starts_with("macappstore://")) << urls[0];
    // Neither request key is written while the archiver is missing.
    EXPECT_FALSE(archiverSuite().contains("DicOfCompressFromFinderSync"));
    EXPECT_FALSE(archiverSuite().contains("DicOfDecompressFromFinderSync"));
}

TEST_F(HandlerCompanionsTest, ARunningArchiverFindsTheRequestItsMenuItemAsksFor) {
    // Installing the peer and also registering it as a running application makes the archiver both
    // present and running.
    installPeer("Crateon.app");
    platform::desktop::addSimulatedApplication("cn.orvane.Crateon", "Crateon");
    // Copied before choosing, so the expectation uses the exact list the fixture built for the
    // selection.
    const std::string files = CustomMenu::selectedFilesUrl;
    choose(&CustomMenu::compressedTo7z);
    // Compressing to 7z writes one dictionary holding the file list, the format, a fixed method
    // string and Separate set to 0.
    EXPECT_EQ(
        archiverSuite().object("DicOfCompressFromFinderSync"),
        Value(Dictionary{{"Files", files}, {"Type", "7z"}, {"Method", "-mx1"}, {"Separate", "0"}}));
    // A second compression overwrites the same key, so checking Type alone shows the replacement.
    choose(&CustomMenu::compressedToZip);
    EXPECT_EQ(*archiverSuite().object("DicOfCompressFromFinderSync")["Type"].string(), "zip");
    choose(&CustomMenu::decompressToCurrentFolder);
    EXPECT_EQ(archiverSuite().object("DicOfDecompressFromFinderSync"),
              Value(Dictionary{{"Files", files}, {"Separate", "0"}, {"DeleteArchive", "0"}}));
    // Draining the run loop lets the delayed withdrawal run, after which the compress request is
    // gone.
    drain();
    EXPECT_FALSE(archiverSuite().contains("DicOfCompressFromFinderSync")) << "withdrawn later";
    // No store page was opened, because the archiver was found.
    EXPECT_TRUE(openedURLs().empty());
}

TEST_F(HandlerCompanionsTest, WithoutGlimpsaItsStorePageOpensAndNothingIsAsked) {
    int screenshots = 0;
    // Counts screenshot notifications, so the test can show that none is posted while the
    // companion is missing.
    const auto token = platform::DistributedNotificationCenter::shared().addObserver(
        "ScreenShotsByOrvaneGroup", std::nullopt,
        [&](const platform::Notification&) { ++screenshots; });
    EXPECT_TRUE(choose(&CustomMenu::pinbyGlimpsa).empty());
    choose(&CustomMenu::tellGlimpsaToScreenshots);
    drain();
    // Removed before asserting, because the observer captures a local by reference and must not
    // outlive it.
    platform::DistributedNotificationCenter::shared().removeObserver(token);
    EXPECT_EQ(screenshots, 0);
    // Two handlers, one store page each.
    EXPECT_EQ(openedURLs().size(), 2U);
}

TEST_F(HandlerCompanionsTest, ARunningGlimpsaIsAskedToPinOrToTakeAScreenshot) {
    // Both editions are installed, but only the Pro edition is registered as running.
    installPeer("Glimpsa Pro.app");
    installPeer("Glimpsa.app");
    platform::desktop::addSimulatedApplication("cn.orvane.GlimpsaPro", "Glimpsa Pro");
    int screenshots = 0;
    const auto token = platform::DistributedNotificationCenter::shared().addObserver(
        "ScreenShotsByOrvaneGroup", std::nullopt, [&](const platform::Notification& posted) {
            // The screenshot request carries an empty object.
            EXPECT_TRUE(posted.object.empty());
            ++screenshots;
        });
    // Pinning goes through the action channel and carries the selection list.
    const auto sent = choose(&CustomMenu::pinbyGlimpsa);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(sent[0], Value(Dictionary{{"Action", "pinbyGlimpsa"},
                                        {"SelectedFilesUrl", CustomMenu::selectedFilesUrl}}));
    choose(&CustomMenu::tellGlimpsaToScreenshots);
    drain();
    platform::DistributedNotificationCenter::shared().removeObserver(token);
    EXPECT_EQ(screenshots, 1);
    // Nothing started the plain edition; the request reached the running Pro edition only.
    EXPECT_TRUE(platform::Workspace::shared().runningApplications("cn.orvane.glimpsa").empty())
        << "only the Pro edition is asked";
    EXPECT_TRUE(openedURLs().empty());
}

}  // namespace
}  // namespace menuvia::testing
