/*
 * Helpers for the menu tests write into the app-group defaults suite: rule records built as
 * dictionaries, rule lists published under a key, and the on-off switches. Files and folders go
 * into the session's home, and a bundled image is copied in as a function icon. The stores'
 * property-list files are read back so a test can compare them before and after a menu opens. The
 * free functions at the end read a menu as its list of title paths.
 */
#include "tests/menu/menu_fixture.h"

#include <algorithm>

#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/locations.h"
#include "platform/ui/menu.h"
#include "rules/app_group.h"
#include "rules/built_in_actions.h"
#include "rules/rule_lists.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

// The switches that setEverySwitch turns on or off together; a key not listed here keeps whatever
// value it had.
constexpr const char* kSwitches[] = {
    "enableCopyFilesTo",         "enableMoveFilesTo",      "enableIconOfSendFilesTo",
    "enableIconOfCustomIcon",    "enableIconOfOthers",     "enableCommonPath",
    "enableIconOfCreateNewFile", "enableIconOfCommonPath",
};

platform::Defaults& group() {
    return platform::Defaults::suite(kGroupSuite);
}

}  // namespace

MenuTest::MenuTest() = default;

void MenuTest::publish(std::string_view key, platform::Array records) {
    group().set(key, platform::Value(std::move(records)));
}

void MenuTest::setSwitch(std::string_view key, bool on) {
    group().set(key, on);
}

void MenuTest::setEverySwitch(bool on) {
    for (const char* key : kSwitches) {
        setSwitch(key, on);
    }
}

platform::Value MenuTest::othersRule(const std::string& action) {
    return platform::Dictionary{
        {"Action", action}, {"displayName", action}, {"enable", 1}, {"nameModified", 0}};
}

platform::Value MenuTest::folderRule(const std::string& realPath, const std::string& displayName) {
    return platform::Dictionary{
        {"realPath", realPath}, {"displayName", displayName}, {"enable", 1}};
}

platform::Value MenuTest::newFileRule(const std::string& name, const std::string& extension,
                                      bool mainMenu) {
    return platform::Dictionary{{"displayName", name},
                                {"extension", extension},
                                {"enable", 1},
                                {"modified", 0},
                                {"enableMainMenu", mainMenu ? 1 : 0}};
}

platform::Value MenuTest::customIconRule(const std::string& name) {
    const auto png = platform::Bundle::main().pathForImageResource("Cut");
    // Without the bundled image, the icon data is the single byte "x", so the record still carries
    // an icon.
    const std::string bytes = png ? readFile(*png) : std::string("x");
    return platform::Dictionary{{"displayName", name},
                                {"icon", platform::Data(bytes.begin(), bytes.end())},
                                {"enable", 1},
                                {"modified", "1"}};
}

// Skips every icon action and keeps only the first open-in-application action. For example, a
// table of command, application, application, icon, command gives three records: the first
// command, the first application and the last command.
platform::Array MenuTest::everyOthersRule() {
    platform::Array rules;
    bool applicationTaken = false;
    for (const BuiltInAction& action : kBuiltInActions) {
        const bool application = action.kind == BuiltInAction::Kind::OpenInApplication;
        if (action.kind == BuiltInAction::Kind::Icon || (application && applicationTaken)) {
            continue;
        }
        applicationTaken = applicationTaken || application;
        rules.push_back(othersRule(std::string(action.name)));
    }
    return rules;
}

std::string MenuTest::file(const std::string& relative) const {
    // The file's content is the one byte "x"; the path comes back as a string.
    return session_.writeFile(relative, "x").string();
}

std::string MenuTest::folder(const std::string& relative) const {
    return makeFolder(relative);
}

void MenuTest::installFunctionIcon(const std::string& name) {
    const auto container = platform::folders::groupContainer(kGroupSuite);
    // A failed ASSERT here returns from this method only; the calling test goes on unless it
    // checks for fatal failures.
    ASSERT_TRUE(container.ok());
    const auto png = platform::Bundle::main().pathForImageResource("Cut");
    ASSERT_TRUE(png.has_value());
    const std::filesystem::path folder =
        std::filesystem::path(*container) / "Templates/FunctionIcon";
    std::filesystem::create_directories(folder);
    // Overwrites an icon of the same name, so installing it twice leaves one file.
    std::filesystem::copy_file(*png, folder / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> MenuTest::storeFiles() {
    std::vector<std::string> contents;
    // Reads the standard domain first, then the group's. A missing file reads as "(none)", so a
    // store first written by the menu shows up as a changed entry.
    for (const auto& domain : {platform::Defaults::standard().domain(), group().domain()}) {
        const auto path = platform::locations::preferencesFolder() / (domain + ".plist");
        contents.push_back(std::filesystem::exists(path) ? readFile(path) : "(none)");
    }
    return contents;
}

std::vector<std::string> titlesOf(const platform::ui::Menu& menu) {
    return menu.titlePaths();
}

// Matches whole title paths only; a title that is only a prefix of a path does not count.
bool hasTitle(const platform::ui::Menu& menu, const std::string& titlePath) {
    const auto titles = menu.titlePaths();
    return std::find(titles.begin(), titles.end(), titlePath) != titles.end();
}

}  // namespace menuvia::testing
