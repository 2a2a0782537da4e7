/*
 * Tests the static Global helpers. These decide archive files by name and type, check file types
 * by extension conformance, and title "Open in" actions after installed applications. They also
 * load 16-point menu icons from Templates folders in the group container, load named bundle
 * images, and open Finder windows. The fixtures derive from UtilTest, which supplies home(),
 * writeFile, makeFolder and installApplication. Most checks walk a table of cases, with
 * SCOPED_TRACE or a streamed message naming the failing row.
 */
#include "app/global/global.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/folders.h"
#include "platform/types.h"
#include "rules/app_group.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::pngBytes;
using testing::UtilTest;

class GlobalFileTypes : public UtilTest {};

TEST_F(GlobalFileTypes, ArchivesAreFilesOfAnArchiveTypeOutsideTheExcludedFormats) {
    // Each case gives a file name, whether it is made as a folder, and the expected answer.
    struct Case {
        const char* name;
        bool folder;
        bool archive;
    };
    const Case cases[] = {
        {"x.zip", false, true},
        {"x.zip", true, false},  // a folder named like an archive
        {"backup.tar.gz", false, true},
        {"data.7z", false, true},
        {"old.rar", false, true},
        {"PHOTOS.ZIP", false, true},
        {"report.docx", false, false},
        {"sheet.xlsx", false, false},
        {"slides.pptx", false, false},
        {"disk.dmg", false, false},
        {"cd.iso", false, false},
        {"installer.pkg", false, false},
        {"app.apk", false, false},
        // The list compares exactly; other spellings are judged by their type, and Office
        // documents are zip archives underneath.
        {"REPORT.DOCX", false, true},
        {"notes.txt", false, false},
        {"picture.png", false, false},
        {"noextension", false, false},
        {".zip", false, false},
        {"missing.zip", false, true},  // judged by name; the file is not looked at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << (c.folder ? " (folder)" : ""));
        // Files and folders go under separate parents so that "x.zip" can exist both as a file and
        // as a folder.
        const std::string relative = std::string(c.folder ? "folders/" : "files/") + c.name;
        std::string path = home() + "/" + relative;
        if (c.folder) {
            makeFolder(relative);
        } else if (std::string(c.name) != "missing.zip") {
            writeFile(relative);
        }
        EXPECT_EQ(Global::isCompressionFile(path), c.archive);
    }
}

TEST_F(GlobalFileTypes, AllAreArchivesOnlyWhenEveryPathIs) {
    const std::string zip = writeFile("a.zip");
    const std::string gz = writeFile("b.gz");
    const std::string text = writeFile("c.txt");
    // An empty list counts as all archives. A single text file among archives, in any position,
    // makes the answer false.
    EXPECT_TRUE(Global::allFileIsCompressionFile({}));
    EXPECT_TRUE(Global::allFileIsCompressionFile({zip, gz}));
    EXPECT_FALSE(Global::allFileIsCompressionFile({zip, text, gz}));
    EXPECT_FALSE(Global::allFileIsCompressionFile({text}));
}

TEST_F(GlobalFileTypes, FileTypesAreJudgedByExtensionConformance) {
    // Matching is case-insensitive ("JPG"), and a path with no extension conforms to nothing. An
    // unknown extension conforms to generic data but not to image.
    EXPECT_TRUE(Global::validateFileType("/a/photo.JPG", platform::types::kImage));
    EXPECT_TRUE(Global::validateFileType("/a/photo.heic", platform::types::kImage));
    EXPECT_FALSE(Global::validateFileType("/a/photo.txt", platform::types::kImage));
    EXPECT_FALSE(Global::validateFileType("/a/photo", platform::types::kImage));
    EXPECT_TRUE(Global::validateFileType("/a/x.zip", platform::types::kArchive));
    EXPECT_TRUE(Global::validateFileType("/a/x.unknownext", platform::types::kData));
    EXPECT_FALSE(Global::validateFileType("/a/x.unknownext", platform::types::kImage));
}

class GlobalOpenIn : public UtilTest {};

// Two applications are installed with their bundle identifiers. Expected titles use the "Öffnen in
// " prefix. "Open in VSCode" does not match Visual Studio Code and keeps the name as written.
// "Open", with no name, yields the bare prefix.
TEST_F(GlobalOpenIn, TitlesNameTheInstalledApplicationOrTheNameAsWritten) {
    installApplication("Typora", "abnerworks.Typora");
    installApplication("Visual Studio Code", "com.microsoft.VSCode");
    struct Case {
        const char* action;
        const char* title;
    };
    const Case cases[] = {
        {"Open in Typora", "Öffnen in Typora"},
        // The installed application's own name, not the name as the action writes it.
        {"Open in typora", "Öffnen in Typora"},
        {"Open in Visual Studio Code", "Öffnen in Visual Studio Code"},
        {"Open in VSCode", "Öffnen in VSCode"},
        {"Open in ", "Öffnen in "},
        {"Open", "Öffnen in "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Global::getOpenInDisplayNameWithAction(c.action), c.title) << c.action;
    }
}

class GlobalIcons : public UtilTest {
  protected:
    // Creates the named folder under Templates in the group container and returns it. The
    // container lookup must succeed.
    std::string iconFolder(const std::string& name) const {
        const auto container = platform::folders::groupContainer(kGroupSuite);
        EXPECT_TRUE(container.ok());
        std::string folder = *container + "/Templates/" + name;
        std::filesystem::create_directories(folder);
        return folder;
    }
};

TEST_F(GlobalIcons, MenuIconsComeFromTheGroupContainerAtSixteenPoints) {
    const std::string functions = iconFolder("FunctionIcon");
    const std::string others = iconFolder("OthersMenuItemIcon");
    std::ofstream(functions + "/copyFilesTo.png", std::ios::binary) << pngBytes();
    std::ofstream(others + "/Open in Terminal.png", std::ios::binary) << pngBytes();
    // A .png file that is not a picture gives no image, as the check at 668 shows.
    std::ofstream(functions + "/broken.png", std::ios::binary) << "not a picture";

    const auto copy = Global::getImageWithFunctionName("copyFilesTo");
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->size, (platform::ui::Size{16, 16}));
    EXPECT_EQ(copy->name, functions + "/copyFilesTo.png");
    EXPECT_EQ(std::string(copy->representation.begin(), copy->representation.end()), pngBytes());

    const auto terminal = Global::getImageWithOthersMenuItemName("Open in Terminal");
    ASSERT_TRUE(terminal.has_value());
    EXPECT_EQ(terminal->size, (platform::ui::Size{16, 16}));

    // Each folder holds its own icons only.
    EXPECT_FALSE(Global::getImageWithOthersMenuItemName("copyFilesTo").has_value());
    EXPECT_FALSE(Global::getImageWithFunctionName("customIcon").has_value());
    EXPECT_FALSE(Global::getImageWithFunctionName("broken").has_value());
    EXPECT_FALSE(Global::getImageWithFunctionName("").has_value());
    // A name that climbs into the sibling folder does not reach its icon.
    EXPECT_FALSE(
        Global::getImageWithFunctionName("../OthersMenuItemIcon/Open in Terminal").has_value());
}

TEST_F(GlobalIcons, NamedImagesOfTheBundleComeAtSixteenPointsEveryTime) {
    const auto first = Global::getImageAppName("appBadge");
    const auto second = Global::getImageAppName("appBadge");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->name, "appBadge");
    EXPECT_EQ(first->size, (platform::ui::Size{16, 16}));
    // Repeated loads of the same name compare equal.
    EXPECT_EQ(second, first);
    EXPECT_FALSE(Global::getImageAppName("noSuchImage").has_value());
}

class GlobalFinder : public UtilTest {};

// The folder name holds spaces and single quotes. The windows are read right after the call, so
// the window must already exist when it returns.
TEST_F(GlobalFinder, OpeningAFolderShowsItInAFinderWindowBeforeReturning) {
    const std::string folder = makeFolder("Projects/with space 'quoted'");
    Global::openFinderWindowWithPath(folder);
    const auto windows = platform::desktop::finderWindows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().folder, std::filesystem::path(folder));
}

}  // namespace
}  // namespace menuvia
