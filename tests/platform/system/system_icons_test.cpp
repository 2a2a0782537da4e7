/*
 * Tests loading system icons by file name. systemIconPath resolves a name inside the icon folder,
 * and systemIcon returns the file's bytes only when the file is a whole icon file. By default the
 * folder holds the shipped folder icons. useOwnFolder points the folder's environment variable at
 * a folder under the session root, so tests can place their own files there. Names that would
 * leave the folder resolve to an empty path and no icon.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sandbox.h"
#include "platform/system.h"
#include "tests/platform/bundle/bundle_fixture.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::EnvironmentSetting;
using menuvia::testing::SessionTest;
namespace stdfs = std::filesystem;

// Names must match the shipped files exactly, including DownloadsFolder.icns, which has no "Icon"
// in its name.
constexpr const char* kFolderIcons[] = {
    "HomeFolderIcon.icns",   "DesktopFolderIcon.icns",  "DocumentsFolderIcon.icns",
    "PublicFolderIcon.icns", "PicturesFolderIcon.icns", "DownloadsFolder.icns",
    "MovieFolderIcon.icns",  "MusicFolderIcon.icns",    "SitesFolderIcon.icns",
};

class SystemIconsTest : public SessionTest {
  protected:
    // An icon folder of the test's own, in place of the platform's.
    stdfs::path useOwnFolder() {
        auto folder = session_.root() / "icons";
        stdfs::create_directories(folder);
        // The setting is held in the fixture, so the variable stays set for the rest of the test;
        // emplace replaces any earlier setting.
        ownFolder_.emplace("MENUVIA_SYSTEM_ICONS_DIR", folder.string());
        return folder;
    }

  private:
    std::optional<EnvironmentSetting> ownFolder_;
};

TEST_F(SystemIconsTest, TheFolderIconsAreShippedAsIconFiles) {
    for (const char* name : kFolderIcons) {
        const auto icon = platform::system::systemIcon(name);
        ASSERT_TRUE(icon.has_value()) << name;
        // Each icon must begin with the four bytes "icns".
        EXPECT_EQ(std::string(icon->begin(), icon->begin() + 4), "icns") << name;
        EXPECT_EQ(stdfs::path(platform::system::systemIconPath(name)).filename(), name);
        EXPECT_EQ(menuvia::testing::readFile(platform::system::systemIconPath(name)),
                  std::string(icon->begin(), icon->end()));
    }
    // Different names must give different contents, not one shared image.
    EXPECT_NE(platform::system::systemIcon("DesktopFolderIcon.icns"),
              platform::system::systemIcon("DocumentsFolderIcon.icns"));
}

TEST_F(SystemIconsTest, SandboxedProgramsReadThemToo) {
    platform::enterSandbox({"com.example.sandboxed", {}});
    EXPECT_TRUE(platform::system::systemIcon("HomeFolderIcon.icns").has_value());
}

TEST_F(SystemIconsTest, ANameNeverLeavesTheIconFolder) {
    const auto folder = useOwnFolder();
    // A valid icon just outside the folder, so "../Outside.icns" would load if a name could climb
    // out.
    stdfs::copy_file(stdfs::path(MENUVIA_BUILD_DIR) / "system-icons" / "HomeFolderIcon.icns",
                     session_.root() / "Outside.icns");
    // Names with a separator, empty, "." , ".." or absolute all give an empty path and no icon,
    // even sub/Home.icns.
    for (const char* name : {"../Outside.icns", "sub/Home.icns", "", ".", "..", "/etc/passwd"}) {
        EXPECT_EQ(platform::system::systemIconPath(name), "") << name;
        EXPECT_FALSE(platform::system::systemIcon(name).has_value()) << name;
    }
    // A plain name resolves inside the folder even though no such file exists there.
    EXPECT_EQ(platform::system::systemIconPath("Home.icns"), (folder / "Home.icns").string());
}

TEST_F(SystemIconsTest, FilesThatAreNoIconsDoNotLoad) {
    const auto folder = useOwnFolder();
    std::ofstream(folder / "Text.icns") << "a text, not an icon";
    stdfs::copy_file(stdfs::path(MENUVIA_BUILD_DIR) / "system-icons" / "HomeFolderIcon.icns",
                     folder / "Good.icns");
    stdfs::copy_file(folder / "Good.icns", folder / "Cut.icns");
    // Cut.icns is the good icon less its last 10 bytes: the header is right but the data is short,
    // so it must be refused.
    stdfs::resize_file(folder / "Cut.icns", stdfs::file_size(folder / "Good.icns") - 10);
    stdfs::create_directory(folder / "Folder.icns");

    EXPECT_TRUE(platform::system::systemIcon("Good.icns").has_value());
    for (const char* name : {"Missing.icns", "Text.icns", "Cut.icns", "Folder.icns"}) {
        EXPECT_FALSE(platform::system::systemIcon(name).has_value()) << name;
    }
}

}  // namespace
