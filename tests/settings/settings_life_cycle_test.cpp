// The settings window's life: the login-item offer, the template folders seeded at every
// launch, the mirror of the switches, the Finder-extension request and the function-library
// check at start.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/entry.h"
#include "app/util/login_item.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/system_control.h"
#include "platform/ui/button.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/text_field.h"
#include "rules/app_group.h"
#include "settings/template_folders.h"
#include "tests/settings/settings_window_fixture.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;
using platform::Value;

// Expected informative texts of the three alerts. They are compared against what the settings code
// shows, so a change of wording there has to be repeated here.
constexpr const char* kExtensionRequest =
    "The Menuvia Finder extension must be checked in System Preferences";
constexpr const char* kLoginItemWarning =
    "Menuvia is not need to auto starts when login,and will be removed from the login item.";
constexpr const char* kLibraryReminder =
    "The functions in the function library have been optimized, and you need to press the "
    "reset button to use them normally.";

// Reads the whole file. A path that cannot be opened leaves the stream failed and gives an empty
// string.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next line can read or replace it.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Builds an enabled create-new-file record with the given title and extension.
Value newFileRecord(const std::string& name, const std::string& extension) {
    Value record;
    record.set("enable", 1);
    record.set("displayName", name);
    record.set("extension", extension);
    return record;
}

using SettingsLifeCycle = SettingsWindowTest;

TEST_F(SettingsLifeCycle, SeedsTheTemplateFoldersFromTheResources) {
    useList(RuleKind::CreateNewFile,
            {newFileRecord("Text Document", "txt"), newFileRecord("Other Format", ""),
             newFileRecord("My Notes", "txt")});
    open();
    const std::string folder = templateFolder();
    // A record with a template gets it and its icon; one without an extension seeds no
    // template (and no ".png" ships); a user template without a resource is not invented.
    EXPECT_TRUE(fs::exists(folder + "/Text Document.txt"));
    EXPECT_TRUE(fs::exists(folder + "/txt.png"));
    EXPECT_FALSE(fs::exists(folder + "/.png"));
    EXPECT_FALSE(fs::exists(folder + "/My Notes.txt"));
    EXPECT_FALSE(fs::exists(folder + "/Other Format."));
    // Names of the icons expected in the others icon folder after seeding. Each should exist as
    // name + ".png".
    const char* const othersIcons[] = {"File Information",
                                       "Send Shortcut to Desktop",
                                       "Copy File(Folder) Name",
                                       "Create Folder by File Name",
                                       "AirDrop",
                                       "Hidden Selected Files",
                                       "Hidden All Files in Path",
                                       "Nohidden Selected Files",
                                       "Visible:Invisible Hidden Files",
                                       "Nohidden All Files in Path",
                                       "Grant write permission to selected files",
                                       "Open in iTerm2",
                                       "Delete directly",
                                       "Open in Terminal",
                                       "Paste",
                                       "Copy Path",
                                       "Cut",
                                       "Image to Icons for mac",
                                       "Image to Icns for mac",
                                       "Image to Icons for iOS",
                                       "Open in VSCode",
                                       "Open in IDEA",
                                       "Open in Sublime Text",
                                       "Open in Sublime Merge",
                                       "Open in Warp",
                                       "Open in Fleet",
                                       "Open in MarkText",
                                       "Open in Obsidian",
                                       "Open in Tabby",
                                       "Open in Visual Studio",
                                       "Finder",
                                       "Open in Emacs",
                                       "Open in CLion",
                                       "Open in CotEditor",
                                       "Open in HBuilderX",
                                       "Open in Hyper",
                                       "Open in PhpStorm",
                                       "Open in PyCharm",
                                       "Open in Typora",
                                       "Open in WebStorm",
                                       "Add to common path",
                                       "Convert to jpg format image",
                                       "Convert to png format image",
                                       "Convert to webp format image",
                                       "Open in Android Studio",
                                       "Open in AppCode",
                                       "Open in DataGrip",
                                       "Open in GoLand",
                                       "Open in Rider",
                                       "Open in RubyMine"};
    // Streaming the name into each failure shows which icon is missing.
    for (const char* name : othersIcons) {
        EXPECT_TRUE(fs::exists(othersIconFolder() + "/" + name + ".png")) << name;
    }
    // Only those: the commands whose menu entries show a companion's logo ship no icon.
    EXPECT_EQ(std::distance(fs::directory_iterator(othersIconFolder()), fs::directory_iterator()),
              std::ssize(othersIcons));
    // The five function icons for the menu are seeded into their own folder.
    for (const char* name :
         {"createNewFile", "copyFilesTo", "moveFilesTo", "commonPath", "customIcon"}) {
        EXPECT_TRUE(fs::exists(functionIconFolder() + "/" + name + ".png")) << name;
    }
}

// The first open seeds the folders. The edits then stand in for a user deleting, editing and
// adding files, and resetting the window ends that run, so the second open behaves like a fresh
// launch.
TEST_F(SettingsLifeCycle, ANewLaunchRestoresDeletedTemplatesKeepsEditedOnesAndRenewsMenuIcons) {
    useList(RuleKind::CreateNewFile,
            {newFileRecord("Text Document", "txt"), newFileRecord("Markdown Document", "md")});
    open();
    const std::string folder = templateFolder();
    fs::remove(folder + "/Text Document.txt");
    writeText(folder + "/Markdown Document.md", "my own template");
    writeText(folder + "/Mine.txt", "added by the user");
    fs::remove(functionIconFolder() + "/copyFilesTo.png");
    writeText(functionIconFolder() + "/commonPath.png", "changed");
    writeText(othersIconFolder() + "/Paste.png", "my paste icon");
    // Destroying the window ends the first run, so the second open builds everything again from
    // the stores and resources.
    window_.reset();

    open();
    EXPECT_TRUE(fs::exists(folder + "/Text Document.txt"));
    EXPECT_EQ(contentsOf(folder + "/Markdown Document.md"), "my own template");
    EXPECT_EQ(contentsOf(folder + "/Mine.txt"), "added by the user");
    EXPECT_TRUE(fs::exists(functionIconFolder() + "/copyFilesTo.png"));
    // Function icons are renewed at every launch, both the deleted one and the edited one.
    // Templates and others icons that already exist are kept as the user left them.
    EXPECT_NE(contentsOf(functionIconFolder() + "/commonPath.png"), "changed");
    EXPECT_EQ(contentsOf(othersIconFolder() + "/Paste.png"), "my paste icon");
}

// The bundle has a file beside its resources that a name climbing out of the resources would
// reach, so a missing guard would copy it out of the templates folder; the well-formed record
// beside the bad ones shows that the list was seeded at all.
TEST_F(SettingsLifeCycle, StoredNamesThatLeaveTheFolderSeedNothingOutsideIt) {
    // A writable copy of the bundle, so files can be planted beside and inside its resources.
    const fs::path bundle = useBundleCopy();
    writeText((bundle / "Contents" / "Text Document.txt").string(), "beside the resources");
    writeText((bundle / "Contents" / "Resources" / "Kept.txt").string(), "a template");
    // The folder that holds the templates folder. "../Text Document.txt" would land here if names
    // were not checked.
    const std::string outside = fs::path(templateFolder()).parent_path().string();
    // "../Text Document" climbs out, "a/b" holds a separator, "../../txt" climbs through the
    // extension, and the string and number entries are not records. Only "Kept" is well formed.
    useList(RuleKind::CreateNewFile,
            {newFileRecord("../Text Document", "txt"), newFileRecord("a/b", "txt"),
             newFileRecord("x", "../../txt"), Value("not a record"), Value(7),
             newFileRecord("Kept", "txt")});
    open();
    EXPECT_EQ(contentsOf(templateFolder() + "/Kept.txt"), "a template");
    EXPECT_FALSE(fs::exists(outside + "/Text Document.txt"));
}

// The stored value under the create-new-file key is a string, so there is no list to seed from.
// The folder is still made, but stays empty.
TEST_F(SettingsLifeCycle, AStoredListThatIsNoListSeedsAnEmptyFolder) {
    useFactoryList(RuleKind::CreateNewFile);
    setStandard("arrOfCreateNewFile", Value("not a list"));
    open();
    EXPECT_TRUE(fs::is_directory(templateFolder()));
    EXPECT_TRUE(fs::is_empty(templateFolder()));
}

// A template name is one plain name whose entry, links resolved, lies inside the folder.
TEST_F(SettingsLifeCycle, ATemplatePathStaysInsideItsFolder) {
    // A scratch folder holding one real file, an inner folder and three symlinks: one resolving
    // outside, one dangling outside and one resolving to a file inside.
    const fs::path folder = session_.root() / "Templates";
    fs::create_directories(folder / "inner");
    writeText((session_.root() / "outside.txt").string(), "outside");
    writeText((folder / "Notes.txt").string(), "notes");
    fs::create_symlink(session_.root() / "outside.txt", folder / "LinkOut.txt");
    fs::create_symlink(session_.root() / "missing.txt", folder / "DanglingOut.txt");
    fs::create_symlink(folder / "Notes.txt", folder / "LinkIn.txt");
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"Notes.txt", true},
        {"New.txt", true},
        {"LinkIn.txt", true},
        {"LinkOut.txt", false},
        {"DanglingOut.txt", false},
        {"../outside.txt", false},
        {"inner/x.txt", false},
        {".", false},
        {"..", false},
        {"", false},
    };
    // "LinkIn.txt" resolves inside and is accepted, and "New.txt" does not exist yet but is
    // accepted too. "DanglingOut.txt" is refused although its target is missing, and "inner/x.txt"
    // is refused although it stays inside, because it is not one plain name.
    for (const auto& c : cases) {
        const auto path = pathInsideFolder(folder.string(), c.name);
        EXPECT_EQ(path.has_value(), c.inside) << c.name;
        if (path) {
            // An accepted name comes back as folder joined with the name as given, not as the
            // resolved link target.
            EXPECT_EQ(*path, (folder / c.name).string());
        }
    }
}

// A plain file already sits where the templates folder belongs. Seeding must neither replace it
// nor write into it.
TEST_F(SettingsLifeCycle, ATemplatesFolderThatIsAFileIsLeftAlone) {
    fs::create_directories(fs::path(templateFolder()).parent_path());
    writeText(templateFolder(), "a file where the folder should be");
    useFactoryList(RuleKind::CreateNewFile);
    open();
    EXPECT_EQ(contentsOf(templateFolder()), "a file where the folder should be");
}

TEST_F(SettingsLifeCycle, TheVersionTextNamesTheProductAndItsShortVersion) {
    load();
    // The version label is a fixed product prefix followed by the bundle's short version string.
    EXPECT_EQ(controller().Version->stringValue(),
              "Menuvia Pro: " + platform::Bundle::main().shortVersion());
}

TEST_F(SettingsLifeCycle, MirrorsTheFifteenSwitchesBothWaysAndNoOtherKey) {
    load();
    auto& standard = platform::Defaults::standard();
    auto& group = platform::Defaults::suite(kGroupSuite);
    for (const char* key :
         {"soundTipsOfNewFile", "enableCopyFilesTo", "enableCommonPath", "enableMoveFilesTo",
          "enableIconOfCreateNewFile", "disableAutoNameOfCreateNewFile",
          "enableAutoOpenAfterCreateNewFile", "enableIconOfSendFilesTo", "enableIconOfCommonPath",
          "enableIconOfCustomIcon", "enableIconOfOthers", "deleteDirectlyRequiresConfirmation",
          "enableOpenIniTerm2WithWindow", "enableOpenInTerminalWithWindow",
          "enableMenuviaContextMenu"}) {
        // Setting true, then false, then true checks that each change is copied, in both
        // directions, not just a steady value.
        for (const bool on : {true, false, true}) {
            standard.set(key, on);
            EXPECT_EQ(group.object(key), Value(on)) << key;
        }
        // Any truthy stored form arrives as a boolean.
        standard.set(key, Value("YES"));
        EXPECT_EQ(group.object(key), Value(true)) << key;
    }
    // These standard-store keys are not among the mirrored switches and must never appear in the
    // group store.
    for (const char* other : {"enableTextService", "enableHideWhenCutting", "hiddenIconInStatusBar",
                              "enableAllOfOthers"}) {
        standard.set(other, true);
        EXPECT_FALSE(group.contains(other)) << other;
    }
}

TEST_F(SettingsLifeCycle, ASwitchChangedWhileTheApplicationWasNotRunningIsCopiedAtLoad) {
    // The two stores disagree before load. After load the group store holds the standard store's
    // value. The context-menu switch is expected as false in the group store although this test
    // never set it.
    setStandard("enableCopyFilesTo", false);
    platform::Defaults::suite(kGroupSuite).set("enableCopyFilesTo", true);
    load();
    EXPECT_EQ(platform::Defaults::suite(kGroupSuite).object("enableCopyFilesTo"), Value(false));
    EXPECT_EQ(platform::Defaults::suite(kGroupSuite).object("enableMenuviaContextMenu"),
              Value(false));
}

TEST_F(SettingsLifeCycle, TheSwitchOffAtLaunchForAProgramWithoutTrustReachesTheGroupStore) {
    setStandard("enableMenuviaContextMenu", true);
    setStandard("NotNeedRemindForTipAboutPopupMenuvia", true);
    // The program is marked as lacking accessibility trust. Load alone leaves the group copy on,
    // and only the will-finish-launching step turns it off and mirrors that to the group store.
    platform::desktop::setAccessibilityTrusted(platform::desktop::currentProgramIdentity(), false);
    load();
    EXPECT_TRUE(platform::Defaults::suite(kGroupSuite).boolean("enableMenuviaContextMenu"));
    app().applicationWillFinishLaunching();
    EXPECT_EQ(platform::Defaults::suite(kGroupSuite).object("enableMenuviaContextMenu"),
              Value(false));
    drain();
}

TEST_F(SettingsLifeCycle, StartPublishesFourListsDisablesTheRemoveButtonsAndOpensTheFirstTab) {
    useFactoryLists();
    auto& group = platform::Defaults::suite(kGroupSuite);
    // All five published lists are removed first, so any list found afterwards was published by
    // this start.
    for (const auto kind : {RuleKind::CreateNewFile, RuleKind::CopyFilesTo, RuleKind::CommonPath,
                            RuleKind::CustomIcon, RuleKind::Others}) {
        group.remove(ruleListInfo(kind).key);
    }
    open();
    // Create-new-file, copy-to and others are published with content, and custom icon is published
    // under its key. Common path is not published at all.
    EXPECT_FALSE(published(RuleKind::CopyFilesTo).empty());
    EXPECT_FALSE(published(RuleKind::Others).empty());
    EXPECT_FALSE(published(RuleKind::CreateNewFile).empty());
    EXPECT_TRUE(group.contains("arrOfCustomIcon"));
    EXPECT_FALSE(group.contains("arrOfCommonPath"));
    auto& c = controller();
    for (const auto& button :
         {c.removeCreateNewFileViewButton, c.removeCopyFilesToViewButton,
          c.removeCommonPathViewButton, c.removeCustomIconViewButton, c.removeOthersViewButton}) {
        // All five remove buttons start disabled.
        EXPECT_FALSE(button->isEnabled());
    }
    EXPECT_EQ(c.tabView->indexOfSelectedTabViewItem(), 0);
}

// One row of the extension-alert table: whether the extension is on, whether the alert was shown
// before, and whether the alert is expected.
struct ExtensionCase {
    const char* name;
    bool enabled;
    bool shownBefore;
    bool asked;
};

class ExtensionRequest : public SettingsWindowTest,
                         public ::testing::WithParamInterface<ExtensionCase> {};

// The alert comes whenever the extension is off, and also when it is on but has never been shown.
// After open the shown flag is set in every case.
TEST_P(ExtensionRequest, ComesWhileTheExtensionIsOffAndOnceMoreWhenItWasNeverShown) {
    const auto& c = GetParam();
    platform::system::control::setFinderExtensionEnabled(c.enabled);
    setStandard("ShownEnableExtensionAlert", c.shownBefore);
    if (c.asked) {
        user().expectAlert("Warm reminder").withInformativeText(kExtensionRequest).press(1);
    }
    open();
    EXPECT_TRUE(platform::Defaults::standard().boolean("ShownEnableExtensionAlert"));
    if (c.asked) {
        ASSERT_EQ(user().shown().size(), 1u);
        // The alert offers a single button that leads to the system settings.
        EXPECT_EQ(user().shown()[0].buttons, std::vector<std::string>{"Open System Preferences"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtensionRequest,
                         ::testing::Values(ExtensionCase{"OffNeverShown", false, false, true},
                                           ExtensionCase{"OffShown", false, true, true},
                                           ExtensionCase{"OnNeverShown", true, false, true},
                                           ExtensionCase{"OnShown", true, true, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// The others list lacks one built-in function of the factory list, so it differs from the factory
// copy.
TEST_F(SettingsLifeCycle, AFunctionLibraryThatDiffersFromTheFactoryOpensTheOthersTabAndReminds) {
    useFactoryLists();
    platform::Array others = working(RuleKind::Others);
    others.erase(others.begin());  // a built-in function the factory list has and this lacks
    useList(RuleKind::Others, others);
    user().expectAlert("Warm reminder").withInformativeText(kLibraryReminder).press("Cancel");
    load();
    // By 0.01 s the others tab (index 4) is selected but no alert has appeared. At 0.50 s there is
    // still none. By 0.52 s exactly one reminder has been shown, so the reminder follows the tab
    // switch after about half a second.
    advance(0.01);
    EXPECT_EQ(controller().tabView->indexOfSelectedTabViewItem(), 4);
    EXPECT_TRUE(user().shown().empty());
    advance(0.49);
    EXPECT_TRUE(user().shown().empty());
    advance(0.02);
    EXPECT_EQ(user().shown().size(), 1u);
    // Cancel leaves the shortened list untouched.
    EXPECT_EQ(working(RuleKind::Others).size(), others.size());
}

TEST_F(SettingsLifeCycle, AddedOpenInApplicationsNeverTriggerTheReminder) {
    useFactoryLists();
    platform::Array others = working(RuleKind::Others);
    Value added;
    added.set("Action", "Open in Zed");
    added.set("displayName", "Open in Zed");
    added.set("enable", 0);
    // An extra "Open in" entry is placed ahead of the factory entries. The first tab stays
    // selected, so additions of this kind do not count as a difference from the factory list.
    others.insert(others.begin(), added);
    useList(RuleKind::Others, others);
    open();
    EXPECT_EQ(controller().tabView->indexOfSelectedTabViewItem(), 0);
}

TEST_F(SettingsLifeCycle, OkOnTheReminderAsksToResetAndResetsTheOthersList) {
    useFactoryLists();
    // An empty others list differs from the factory list. OK on the reminder leads to a reset
    // confirmation, and OK there replaces the working list with the defaults' others array.
    useList(RuleKind::Others, {});
    user().expectAlert("Warm reminder").withInformativeText(kLibraryReminder).press("OK");
    user()
        .expectAlert()
        .withInformativeText("All setting parameters in the function library will be reset!")
        .press("OK");
    open();
    EXPECT_EQ(working(RuleKind::Others), *defaultPreferences()["arrOfOthers"].array());
}

TEST_F(SettingsLifeCycle, TheLoginItemWarningRemovesTheApplicationOnOkOnly) {
    // The first pass presses Cancel and the application stays a login item. The second pass
    // presses OK and it is removed. Each pass re-adds it first and resets the window so the next
    // load starts afresh.
    for (const bool ok : {false, true}) {
        addToLoginItems(platform::Bundle::main());
        user().expectAlert().withInformativeText(kLoginItemWarning).press(ok ? "OK" : "Cancel");
        load();
        EXPECT_EQ(isLoginItem(platform::Bundle::main()), !ok);
        window_.reset();
    }
    // This final load expects no login-item alert, since the application is no longer a login
    // item.
    load();  // not a login item any more: no question
}

}  // namespace
}  // namespace menuvia::testing
