/*
 * Sets up and tears down the in-process application fixture. The constructor points the main
 * bundle at the built bundle, installs a manual clock and marks the services program as installed.
 * makeDelegate puts one delegate into both the static slot and the shared application, then loads
 * the main interface. The destructor ends the session and unhooks the delegate before freeing it.
 * TearDown fails the test when the scripted agent is left unsatisfied. The grant helpers write
 * security-scoped bookmarks into the grant store and read its keys back.
 */
#include "tests/app/support/app_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "app/access/grant_keeper.h"
#include "app/access/grant_keeper_persist.h"
#include "app/main_interface.h"
#include "platform/bookmark.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/runloop.h"
#include "platform/sandbox.h"
#include "platform/session.h"
#include "platform/ui/application.h"
#include "rules/app_group.h"

namespace menuvia::testing {

AppTest::AppTest() {
    ::setenv("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR, 1);
    platform::setClock(std::make_shared<platform::ManualClock>());
    // The services program is started by the launch tests of separate processes only.
    platform::Defaults::standard().set("MenuviaServiceProInstalled", true);
}

AppTest::~AppTest() {
    // Work the test left running ends before the environment it reads is taken back.
    platform::endSession();
    auto& application = platform::ui::Application::shared();
    // Both references are cleared before the reset, so neither holds the freed delegate.
    application.setDelegate(nullptr);
    AppDelegate::setAppDelegate(nullptr);
    delegate_.reset();
    ::unsetenv("MENUVIA_MAIN_BUNDLE");
}

void AppTest::TearDown() {
    EXPECT_TRUE(agentSatisfied(*agent_));
}

AppDelegate& AppTest::makeDelegate() {
    delegate_ = std::make_unique<AppDelegate>();
    AppDelegate::setAppDelegate(delegate_.get());
    platform::ui::Application::shared().setDelegate(delegate_.get());
    loadMainInterface(*delegate_);
    return *delegate_;
}

void AppTest::enterApplicationSandbox() {
    const auto bundle = platform::Bundle::main();
    platform::enterSandbox({bundle.bundleIdentifier(), {kGroupSuite}});
}

void AppTest::drain() {
    platform::RunLoop::main().drain();
}

std::string AppTest::makeFolder(const std::string& relativeToHome) const {
    const auto folder = session_.home() / relativeToHome;
    std::filesystem::create_directories(folder);
    return folder.string();
}

void AppTest::storeGrant(const std::string& path) {
    const auto url = platform::Url::fileUrl(path);
    auto data = platform::createBookmarkData(url, {.securityScope = true});
    // When no bookmark can be made, the helper stops here with the error message and stores
    // nothing.
    ASSERT_TRUE(data.ok()) << data.error().message;
    GrantKeeperPersist().setBookmarkData(*data, url);
}

std::vector<std::string> storedGrantPaths() {
    std::vector<std::string> paths;
    for (const auto& [path, data] :
         platform::Defaults::standard().dictionary(kCachedBookmarksKey)) {
        paths.push_back(path);
    }
    return paths;
}

::testing::AssertionResult agentSatisfied(const platform::ui::ScriptedUserAgent& agent) {
    if (agent.satisfied()) {
        return ::testing::AssertionSuccess();
    }
    // On failure the agent's report says which expectation went unmet or what was unexpected.
    return ::testing::AssertionFailure() << agent.report();
}

}  // namespace menuvia::testing
