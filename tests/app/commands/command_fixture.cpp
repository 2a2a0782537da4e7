/*
 * Test fixture for the commands, which runs every test with audio set to "null", the bundled
 * factory preferences registered as defaults, and a delegate made on top of them. The constructor
 * saves the caller's MENUVIA_AUDIO value and the destructor restores or unsets it, and also clears
 * the registered defaults. TearDown fails any test that leaves an expected panel unanswered. The
 * helpers build the request dictionaries and "|"-joined URL lists the commands read, store grants
 * and list folder contents.
 */
#include "tests/app/commands/command_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/entry.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/fs.h"
#include "platform/sound.h"
#include "platform/url.h"

namespace menuvia::testing {
namespace {

// Falls back to an empty dictionary when the plist resource is missing or cannot be read.
platform::Value factoryPreferences() {
    const auto path = platform::Bundle::main().pathForResource("DefaultPreferences", "plist");
    auto preferences = path ? platform::readPropertyListFile(*path) : std::nullopt;
    return preferences ? std::move(*preferences) : platform::Value(platform::Dictionary{});
}

}  // namespace

CommandTest::CommandTest() {
    // Saved only when set, so the destructor knows whether to restore the value or unset it.
    if (const char* audio = std::getenv("MENUVIA_AUDIO")) {
        savedAudio_ = audio;
    }
    ::setenv("MENUVIA_AUDIO", "null", 1);
    setDefaultPreferences(factoryPreferences());
    // The factory values of the switches the commands read; each test stores the lists it
    // uses (seeding every key would write each store dozens of times per test).
    for (const char* key :
         {"soundTipsOfNewFile", "enableAutoOpenAfterCreateNewFile", "enableDirectDeleteFiles"}) {
        setStandard(key, defaultPreferences()[key]);
    }
    // The delegate is made last, once the preferences it reads are in place.
    makeDelegate();
}

CommandTest::~CommandTest() {
    // Clears the registered defaults so the next test does not inherit these factory values.
    setDefaultPreferences(platform::Dictionary{});
    if (savedAudio_) {
        ::setenv("MENUVIA_AUDIO", savedAudio_->c_str(), 1);
    } else {
        ::unsetenv("MENUVIA_AUDIO");
    }
}

void CommandTest::TearDown() {
    EXPECT_TRUE(agentSatisfied(*agent_));
}

std::string CommandTest::writeFile(const std::string& relative, const std::string& contents) const {
    return session_.writeFile(relative, contents).string();
}

std::vector<std::string> CommandTest::entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    // Throws std::filesystem::filesystem_error when the folder cannot be listed.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (auto name = entry.path().filename().string(); !name.starts_with(".")) {
            names.push_back(std::move(name));
        }
    }
    // Names beginning with "." are left out and the rest sorted, so results compare the same
    // whatever order the folder lists them in.
    std::sort(names.begin(), names.end());
    return names;
}

void CommandTest::grant(const std::string& folder) {
    // Links are resolved first, so the grant is stored under the real path of the folder.
    storeGrant(platform::fs::resolvingSymbolicLinks(folder));
}

void CommandTest::expectAccessPanelChoosing(const std::string& folder) {
    user().expectOpenPanel().choose(folder);
}

std::string CommandTest::fileUrlList(const std::vector<std::string>& paths, bool references) {
    std::string list;
    for (const auto& path : paths) {
        auto url = platform::Url::fileUrl(path);
        if (references) {
            // Keeps the plain URL when no file reference URL can be made.
            url = url.fileReferenceUrl().value_or(url);
        }
        // No separator before the first URL: two paths give "url1|url2", and an empty list gives
        // "".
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

platform::Value CommandTest::commonPathRecord(const std::string& realPath,
                                              const std::string& name) {
    platform::Value record;
    record.set("enable", 1);
    record.set("realPath", realPath);
    record.set("displayName", name);
    return record;
}

// The names of the sounds played in this process, in order of play.
std::vector<std::string> CommandTest::soundsPlayed() {
    std::vector<std::string> names;
    for (const auto& play : platform::sounds::playsInProcess()) {
        names.push_back(play.name);
    }
    return names;
}

bool CommandTest::runsAsRoot() {
    // Effective user id 0 means the tests run as root.
    return ::geteuid() == 0;
}

void CommandTest::setStandard(const std::string& key, const platform::Value& value) {
    platform::Defaults::standard().set(key, value);
}

}  // namespace menuvia::testing
