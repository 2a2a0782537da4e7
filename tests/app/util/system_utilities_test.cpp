/*
 * Checks several system helpers against the controllable platform layer: whether the Finder
 * extension counts as enabled, the password book kept in the keychain, putting the machine to
 * sleep, and icons for the home folder and its standard subfolders. The control:: setters fix the
 * system version, the extension setting, the sleep setting and any sleep failure before each call.
 * The keychain, preferences, log and run loop are read back directly to confirm the effects.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/util/home_folder_icon.h"
#include "app/util/password_book.h"
#include "app/util/system_utilities.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/keychain.h"
#include "platform/locations.h"
#include "platform/log.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/sandbox.h"
#include "platform/system.h"
#include "platform/system_control.h"
#include "platform/workspace.h"
#include "rules/app_group.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using platform::system::OperatingSystemVersion;
using testing::UtilTest;
namespace control = platform::system::control;
namespace stdfs = std::filesystem;

class SystemUtilities : public UtilTest {};

// --- Finder extension ---------------------------------------------------------------------------

struct ExtensionCase {
    OperatingSystemVersion system;
    bool enabledInSettings = false;
    bool answer = false;
};

TEST_F(SystemUtilities, TheFinderExtensionIsEnabledAsTheSystemSaysFrom10_14On) {
    // From 10.14 on, including the platform's own version, the answer follows the setting. On
    // 10.13.6 it is true whatever the setting says.
    const ExtensionCase cases[] = {
        {platform::system::kPlatformVersion, false, false},
        {platform::system::kPlatformVersion, true, true},
        {{10, 14, 0}, false, false},
        {{10, 14, 0}, true, true},
        {{10, 13, 6}, false, true},  // earlier systems cannot tell
        {{10, 13, 6}, true, true},
    };
    for (const auto& c : cases) {
        control::setOperatingSystemVersion(c.system);
        control::setFinderExtensionEnabled(c.enabledInSettings);
        EXPECT_EQ(isFinderExtensionEnabled(), c.answer)
            << platform::system::versionText(c.system) << (c.enabledInSettings ? " on" : " off");
    }
}

// --- Password book -------------------------------------------------------------------------------

class PasswordBook : public UtilTest {
  protected:
    // The book as stored in the keychain; nothing when there is no item.
    static std::optional<platform::Value> storedBook() {
        // The secret is looked up with the bundle identifier as service and the password book's
        // account.
        platform::Data secret;
        const auto status = platform::keychain::findGenericPassword(
            platform::Bundle::main().bundleIdentifier(), kPasswordBookAccount, secret);
        // Any status other than success, a missing item included, counts as no book.
        if (status != platform::keychain::Status::Success) {
            return std::nullopt;
        }
        // A secret that does not parse gives a marker value, so a comparison with a real book
        // fails instead of seeing no book.
        return platform::parsePropertyList(secret).value_or(platform::Value("unreadable"));
    }

    // Builds the expected book, an array of the passwords as strings in the given order.
    static platform::Value book(std::initializer_list<const char*> passwords) {
        platform::Array entries;
        for (const char* password : passwords) {
            entries.emplace_back(password);
        }
        return platform::Value(std::move(entries));
    }

    // Whether any file under the folder holds the text.
    static bool anyFileHolds(const stdfs::path& folder, const std::string& text) {
        // A folder that cannot be opened leaves the walk empty, which gives false.
        std::error_code error;
        for (const auto& entry : stdfs::recursive_directory_iterator(folder, error)) {
            if (entry.is_regular_file() &&
                testing::readFile(entry.path()).find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(PasswordBook, KeepsEachPasswordOnceInOrder) {
    // No keychain item exists before the first add.
    EXPECT_EQ(storedBook(), std::nullopt);
    addToPasswordBook("s3cret-one");
    EXPECT_EQ(storedBook(), book({"s3cret-one"}));
    addToPasswordBook("s3cret-two");
    // Adding a password that is already present changes nothing, so the repeats leave two entries
    // in first-added order.
    addToPasswordBook("s3cret-one");
    addToPasswordBook("s3cret-two");
    EXPECT_EQ(storedBook(), book({"s3cret-one", "s3cret-two"}));
}

TEST_F(PasswordBook, LivesInTheKeychainNeverInThePreferences) {
    // Collects log lines so that every one can be checked for the password.
    const platform::log::Capture log;
    // Preferences of the program exist, so the search below has files to look through.
    platform::Defaults::standard().set("enableDirectDeleteFiles", true);
    platform::Defaults::suite(kGroupSuite).set("installTime", 1.0);
    addToPasswordBook("pa55-in-clear?");

    const auto keychainFile = platform::keychain::keychainPath();
    // The search does find the text in the keychain's folder, which shows that the empty result
    // for the preferences folder means something.
    EXPECT_TRUE(anyFileHolds(keychainFile.parent_path(), "pa55-in-clear?"));
    EXPECT_FALSE(anyFileHolds(platform::locations::preferencesFolder(), "pa55-in-clear?"));
    EXPECT_FALSE(platform::Defaults::standard().contains("passwordBook"));
    EXPECT_FALSE(platform::Defaults::suite(kGroupSuite).contains("passwordBook"));
    struct stat status {};
    ASSERT_EQ(::stat(keychainFile.c_str(), &status), 0);
    // Only owner read and write may be set, and the mask includes the special bits so that none of
    // them slips through.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("pa55"), std::string::npos) << line;
    }
}

TEST_F(PasswordBook, WorksInsideTheSandbox) {
    // The sandbox grants the bundle identifier and the group suite, and adding must still reach
    // the keychain.
    platform::enterSandbox({platform::Bundle::main().bundleIdentifier(), {kGroupSuite}});
    addToPasswordBook("sandboxed");
    EXPECT_EQ(storedBook(), book({"sandboxed"}));
}

TEST_F(PasswordBook, ABookThatCannotBeReadIsLeftAsItIs) {
    const std::string service = platform::Bundle::main().bundleIdentifier();
    // Bytes that do not form a property list stand in the keychain as a book that cannot be read.
    const platform::Data damaged = {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 's', 't'};
    ASSERT_EQ(platform::keychain::addGenericPassword(service, kPasswordBookAccount, damaged),
              platform::keychain::Status::Success);
    const platform::log::Capture log;
    addToPasswordBook("kept-out");

    platform::Data secret;
    ASSERT_EQ(platform::keychain::findGenericPassword(service, kPasswordBookAccount, secret),
              platform::keychain::Status::Success);
    // The damaged item is neither replaced nor extended.
    EXPECT_EQ(secret, damaged);
    // The failure is logged, but no logged line may contain the new password.
    EXPECT_FALSE(log.lines().empty());
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("kept-out"), std::string::npos) << line;
    }
}

// --- Sleep ---------------------------------------------------------------------------------------

class SleepSystem : public UtilTest {
  protected:
    // Counts will-sleep notices posted through the workspace notification center, with the
    // observer registered before each test body runs.
    SleepSystem() {
        platform::Workspace::shared().notificationCenter().addObserver(
            std::string(platform::kWorkspaceWillSleepNotification), std::nullopt,
            [this](const platform::Notification&) { ++willSleepNotices; });
    }

    // sleepSystem's result and what it wrote to standard error.
    static std::pair<int, std::string> sleepAndListen() {
        ::testing::internal::CaptureStderr();
        // Standard error is captured around this call only.
        const int result = sleepSystem();
        return {result, ::testing::internal::GetCapturedStderr()};
    }

    int willSleepNotices = 0;
};

TEST_F(SleepSystem, PutsTheMachineToSleepAndTheApplicationHearsIt) {
    // Success returns 0 and writes nothing to standard error.
    EXPECT_EQ(sleepAndListen(), std::make_pair(0, std::string()));
    // The control layer records exactly one sleep.
    EXPECT_EQ(control::sleepCount(), 1);
    // The notice arrives through the main run loop, so the test runs the loop for up to five
    // seconds waiting for it.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([this] { return willSleepNotices == 1; },
                                                   platform::Seconds(5)));
}

struct SleepFailureCase {
    // Label printed with a failing expectation.
    const char* what = nullptr;
    bool sleepEnabled = false;
    // The step at which the sleep request fails, with its code; empty means no step fails.
    std::optional<control::SleepFailure> failure;
    const char* message = nullptr;
};

TEST_F(SleepSystem, EachFailureIsReportedOnStandardError) {
    using control::SleepStep;
    // A disabled sleep setting is reported first, even when a later step would also fail.
    // Otherwise each step has its own message, which carries the code for the master port and the
    // request but not for the power manager. Every case returns 1.
    const SleepFailureCase cases[] = {
        {"sleep disabled", false, std::nullopt, "sleep mode is disabled\n"},
        {"disabled before any other failure", false,
         control::SleepFailure{SleepStep::MasterPort, 17}, "sleep mode is disabled\n"},
        {"no master port", true, control::SleepFailure{SleepStep::MasterPort, 17},
         "can't get mach master port: 17\n"},
        {"no power manager", true, control::SleepFailure{SleepStep::PowerManager, 0},
         "IOPMFindPowerManagement failed\n"},
        {"request refused", true, control::SleepFailure{SleepStep::Request, -536870211},
         "IOPMSleepSystem failed: -536870211\n"},
    };
    for (const auto& c : cases) {
        control::setSleepEnabled(c.sleepEnabled);
        control::setSleepFailure(c.failure);
        EXPECT_EQ(sleepAndListen(), std::make_pair(1, std::string(c.message))) << c.what;
    }
    // None of the failing cases reaches an actual sleep.
    EXPECT_EQ(control::sleepCount(), 0);
    // Running the loop briefly gives any stray notice time to arrive before the check that none
    // did.
    platform::RunLoop::main().runUntil([] { return false; }, platform::Seconds(0.2));
    EXPECT_EQ(willSleepNotices, 0);
}

// --- Home folder icons ---------------------------------------------------------------------------

class HomeFolderIcons : public UtilTest {
  protected:
    // Expected image for a system icon file: its path as the name and its bytes, which stay empty
    // when the file cannot be read.
    static platform::ui::Image systemIcon(const char* fileName) {
        platform::ui::Image icon;
        icon.name = platform::system::systemIconPath(fileName);
        icon.representation = platform::system::systemIcon(fileName).value_or(platform::Data{});
        return icon;
    }

    // Expected image for any other path: the path as the name and the workspace's icon as the
    // bytes.
    static platform::ui::Image workspaceIcon(const std::string& path) {
        platform::ui::Image icon;
        icon.name = path;
        icon.representation = platform::Workspace::shared().iconForFile(path);
        return icon;
    }
};

struct HomeFolderCase {
    const char* folder;  // below the home; "" for the home itself
    const char* iconFile;
};

TEST_F(HomeFolderIcons, TheHomeAndItsStandardFoldersShowTheSystemsIcons) {
    // Each standard folder maps to its own icon file, and the Downloads file name lacks the Icon
    // part the others have.
    const HomeFolderCase cases[] = {
        {"", "HomeFolderIcon.icns"},
        {"Desktop", "DesktopFolderIcon.icns"},
        {"Documents", "DocumentsFolderIcon.icns"},
        {"Public", "PublicFolderIcon.icns"},
        {"Pictures", "PicturesFolderIcon.icns"},
        {"Downloads", "DownloadsFolder.icns"},
        {"Movies", "MovieFolderIcon.icns"},
        {"Music", "MusicFolderIcon.icns"},
        {"Sites", "SitesFolderIcon.icns"},
    };
    for (const auto& c : cases) {
        // The standard folders are created first so that they exist when their icon is asked for.
        const std::string path = *c.folder == '\0' ? home() : makeFolder(c.folder);
        const auto icon = homeSubfolderIcon(path);
        EXPECT_FALSE(icon.representation.empty()) << path;
        EXPECT_EQ(icon, systemIcon(c.iconFile)) << path;
    }
}

TEST_F(HomeFolderIcons, OtherPathsShowTheirWorkspaceIcon) {
    makeFolder("Desktop");
    const std::string custom = makeFolder("Projects");
    const std::string png = testing::pngBytes();
    ASSERT_TRUE(
        platform::Workspace::shared().setIcon(platform::Data(png.begin(), png.end()), custom));
    // Only the exact paths of the home and its standard folders get system icons. Trailing
    // slashes, tilde paths, other folders, a nested Desktop, another user's Desktop and the root
    // all get the workspace icon.
    const std::string paths[] = {
        home() + "/",
        home() + "/Desktop/",
        "~/Desktop",
        home() + "/Library",
        custom,
        home() + "/Projects/Desktop",
        stdfs::path(home()).parent_path().string() + "/someone/Desktop",
        "/",
    };
    for (const auto& path : paths) {
        const auto icon = homeSubfolderIcon(path);
        EXPECT_FALSE(icon.representation.empty()) << path;
        EXPECT_EQ(icon, workspaceIcon(path)) << path;
    }
    // The icon set on Projects differs from an ordinary folder's icon, which shows that the
    // workspace icon is looked up for each path.
    EXPECT_NE(homeSubfolderIcon(custom), workspaceIcon(home() + "/Library"));
}

TEST_F(HomeFolderIcons, AnIconFileThatDoesNotLoadGivesTheWorkspaceIcon) {
    const std::string desktop = makeFolder("Desktop");
    const std::string documents = makeFolder("Documents");
    // The environment variable points the system icons at a separate folder that holds only a
    // Documents icon file that cannot load and no Desktop icon file.
    const stdfs::path icons = stdfs::path(home()).parent_path() / "system-icons";
    stdfs::create_directories(icons);
    std::ofstream(icons / "DocumentsFolderIcon.icns") << "not an icon";
    ::setenv("MENUVIA_SYSTEM_ICONS_DIR", icons.c_str(), 1);
    const auto desktopIcon = homeSubfolderIcon(desktop);
    const auto documentsIcon = homeSubfolderIcon(documents);
    ::unsetenv("MENUVIA_SYSTEM_ICONS_DIR");

    EXPECT_EQ(desktopIcon, workspaceIcon(desktop));      // missing
    EXPECT_EQ(documentsIcon, workspaceIcon(documents));  // no icon file
    // With the variable unset, the Desktop system icon loads again.
    EXPECT_EQ(homeSubfolderIcon(desktop), systemIcon("DesktopFolderIcon.icns"));
}

TEST_F(HomeFolderIcons, SandboxedProgramsGetTheSystemsIconsToo) {
    platform::enterSandbox({platform::Bundle::main().bundleIdentifier(), {kGroupSuite}});
    // The home icon still comes from the system inside the sandbox.
    EXPECT_EQ(homeSubfolderIcon(home()), systemIcon("HomeFolderIcon.icns"));
}

}  // namespace
}  // namespace menuvia
