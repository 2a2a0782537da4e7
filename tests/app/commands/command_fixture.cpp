#include "tests/app/commands/command_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/access/grant_keeper_persist.h"
#include "app/constants.h"
#include "app/entry.h"
#include "platform/bookmark.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/sandbox.h"
#include "platform/sound.h"
#include "platform/url.h"

namespace menuvia::testing {
namespace {

std::optional<std::string> replaceEnvironment(const char* name, const char* value) {
    std::optional<std::string> saved;
    if (const char* old = std::getenv(name)) {
        saved = old;
    }
    ::setenv(name, value, 1);
    return saved;
}

void restoreEnvironment(const char* name, const std::optional<std::string>& saved) {
    if (saved) {
        ::setenv(name, saved->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

platform::Value factoryPreferences() {
    const auto path = platform::Bundle::main().pathForResource("DefaultPreferences", "plist");
    auto preferences = path ? platform::readPropertyListFile(*path) : std::nullopt;
    return preferences ? std::move(*preferences) : platform::Value(platform::Dictionary{});
}

}  // namespace

CommandTest::CommandTest()
    : savedMainBundle_(replaceEnvironment("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR)),
      savedAudio_(replaceEnvironment("MENUVIA_AUDIO", "null")),
      clock_(std::make_shared<platform::ManualClock>()),
      agent_(std::make_shared<platform::ui::ScriptedUserAgent>()),
      scopedAgent_(std::make_unique<platform::ui::ScopedUserAgent>(agent_)) {
    platform::setClock(clock_);
    setDefaultPreferences(factoryPreferences());
    // The factory values of the switches the commands read; each test stores the lists it
    // uses (seeding every key would write each store dozens of times per test).
    auto& standard = platform::Defaults::standard();
    for (const char* key :
         {"soundTipsOfNewFile", "enableAutoOpenAfterCreateNewFile", "enableDirectDeleteFiles"}) {
        standard.set(key, defaultPreferences()[key]);
    }
    delegate_ = std::make_unique<AppDelegate>();
    AppDelegate::setAppDelegate(delegate_.get());
}

CommandTest::~CommandTest() {
    AppDelegate::setAppDelegate(nullptr);
    delegate_.reset();
    scopedAgent_.reset();
    setDefaultPreferences(platform::Dictionary{});
    platform::setClock(nullptr);
    restoreEnvironment("MENUVIA_AUDIO", savedAudio_);
    restoreEnvironment("MENUVIA_MAIN_BUNDLE", savedMainBundle_);
}

void CommandTest::TearDown() {
    EXPECT_TRUE(agent_->satisfied()) << agent_->report();
}

std::string CommandTest::writeFile(const std::string& relative, const std::string& contents) const {
    return session_.writeFile(relative, contents).string();
}

std::string CommandTest::makeFolder(const std::string& relative) const {
    const auto folder = session_.home() / relative;
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::vector<std::string> CommandTest::entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (auto name = entry.path().filename().string(); !name.starts_with(".")) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void CommandTest::enterSandbox() {
    platform::enterSandbox({kApplicationBundleIdentifier, {kGroupSuite}});
}

void CommandTest::grant(const std::string& folder) {
    const auto url = platform::Url::fileUrl(platform::fs::resolvingSymbolicLinks(folder));
    auto bookmark = platform::createBookmarkData(url, {.securityScope = true});
    ASSERT_TRUE(bookmark) << bookmark.error().localizedDescription();
    GrantKeeperPersist().setBookmarkData(*bookmark, url);
}

void CommandTest::expectAccessPanelChoosing(const std::string& folder) {
    user().expectOpenPanel().choose(folder);
}

std::string CommandTest::fileUrlList(const std::vector<std::string>& paths, bool references) {
    std::string list;
    for (const auto& path : paths) {
        auto url = platform::Url::fileUrl(path);
        if (references) {
            url = url.fileReferenceUrl().value_or(url);
        }
        list += (list.empty() ? "" : "|") + url.string();
    }
    return list;
}

platform::Value CommandTest::selectionRequest(const std::string& action, const std::string& list) {
    platform::Value request;
    request.set("Action", action);
    request.set("SelectedFilesUrl", list);
    return request;
}

std::vector<std::string> CommandTest::soundsPlayed() {
    std::vector<std::string> names;
    for (const auto& play : platform::sounds::playsInProcess()) {
        names.push_back(play.name);
    }
    return names;
}

bool CommandTest::runsAsRoot() {
    return ::geteuid() == 0;
}

void CommandTest::setStandard(const std::string& key, platform::Value value) {
    platform::Defaults::standard().set(key, std::move(value));
}

}  // namespace menuvia::testing
