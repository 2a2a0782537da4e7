/*
 * Checks moveOutOfTemporaryFolder, which moves an item out of a folder with a ten-character name
 * into the folder one level up. A lone item replaces its namesake and is selected in a folder
 * window unless it lands on the desktop, and numbered parts move up together. A taken name brings
 * up an alert and keeps the temporary folder under a free TuckboxTemp name, which is then opened.
 * Failures and items outside a temporary folder are logged and leave the user's files as they
 * were.
 */
#include "app/util/temporary_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/sandbox.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::UtilTest;

constexpr const char* kTemporaryName = "Tmp4f9Kq2Z";  // ten characters, as the archiver makes them

class TemporaryFolder : public UtilTest {
  protected:
    // Path of a folder below the home.
    std::string place(const std::string& folder) const { return home() + "/" + folder; }
    // The temporary folder inside that place, named as the archiver names it.
    std::string temporary(const std::string& folder) const {
        return place(folder) + "/" + kTemporaryName;
    }
    // Full paths of every selected item across all open folder windows, taken window by window.
    static std::vector<std::string> selectedInFinder() {
        std::vector<std::string> selected;
        for (const auto& window : platform::desktop::finderWindows()) {
            for (const auto& name : window.selection) {
                selected.push_back((window.folder / name).string());
            }
        }
        return selected;
    }
    // Folders shown by the open windows, in window order.
    static std::vector<fs::path> finderFolders() {
        std::vector<fs::path> folders;
        for (const auto& window : platform::desktop::finderWindows()) {
            folders.push_back(window.folder);
        }
        return folders;
    }
};

TEST_F(TemporaryFolder, ALoneItemReplacesItsNamesakeOneLevelUpAndIsRevealed) {
    writeFile("Work/report.zip", "old");
    const std::string item =
        writeFile(std::string("Work/") + kTemporaryName + "/report.zip", "new");

    // Replacing the namesake also removes the emptied temporary folder.
    moveOutOfTemporaryFolder(item);

    EXPECT_EQ(testing::readFile(place("Work/report.zip")), "new");
    EXPECT_FALSE(fs::exists(temporary("Work")));
    // Exactly one item is selected, and it is the moved report.
    EXPECT_EQ(selectedInFinder(), std::vector<std::string>{place("Work/report.zip")});
}

TEST_F(TemporaryFolder, ALoneItemOnTheDesktopIsNotRevealed) {
    const std::string item =
        writeFile(std::string("Desktop/") + kTemporaryName + "/photos.zip", "zip");
    // On the desktop the item is moved but no window is opened.
    moveOutOfTemporaryFolder(item);
    EXPECT_EQ(testing::readFile(place("Desktop/photos.zip")), "zip");
    EXPECT_FALSE(fs::exists(temporary("Desktop")));
    EXPECT_TRUE(platform::desktop::finderWindows().empty());
}

TEST_F(TemporaryFolder, SeveralItemsMoveUpTogetherAndTheFirstPartIsRevealed) {
    const std::string tmp = std::string("Work/") + kTemporaryName;
    writeFile(tmp + "/big.zip.001", "1");
    writeFile(tmp + "/big.zip.002", "2");

    // big.zip itself does not exist, so its numbered parts are moved instead and the first part is
    // selected.
    moveOutOfTemporaryFolder(temporary("Work") + "/big.zip");

    EXPECT_EQ(testing::readFile(place("Work/big.zip.001")), "1");
    EXPECT_EQ(testing::readFile(place("Work/big.zip.002")), "2");
    EXPECT_FALSE(fs::exists(temporary("Work")));
    EXPECT_EQ(selectedInFinder(), std::vector<std::string>{place("Work/big.zip.001")});
}

TEST_F(TemporaryFolder, ATakenNameKeepsTheTemporaryFolderUnderAFreeNameAndOpensIt) {
    const std::string tmp = std::string("Work/") + kTemporaryName;
    writeFile("Work/a.txt", "mine");
    // TuckboxTemp is taken, so the kept folder gets the next free number, 2.
    makeFolder("Work/TuckboxTemp");
    writeFile(tmp + "/a.txt", "theirs");
    writeFile(tmp + "/b.txt", "b");
    // The alert about same-named files is expected and its first button is pressed.
    user()
        .expectAlert("Gleichnamige Dateien vorhanden.")
        .withInformativeText("Ein Ordner wird angelegt.")
        .press(1);

    moveOutOfTemporaryFolder(temporary("Work") + "/a.txt");

    EXPECT_TRUE(testing::userSatisfied(user()));
    // The user's a.txt stays as it was, and the temporary contents now sit under the new folder
    // name.
    EXPECT_EQ(testing::readFile(place("Work/a.txt")), "mine");
    EXPECT_EQ(testing::readFile(place("Work/TuckboxTemp 2/a.txt")), "theirs");
    EXPECT_FALSE(fs::exists(temporary("Work")));
    EXPECT_EQ(finderFolders(), std::vector<fs::path>{place("Work/TuckboxTemp 2")});
}

TEST_F(TemporaryFolder, ANamesakeThatResistsRemovalDoesNotKeepTheItemOut) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root removes whatever the permission bits say";
    }
    // The item takes the namesake's place in one step; what cannot be removed of the old one
    // stays in the temporary folder, which is then kept.
    writeFile("Work/c.zip/locked/inside", "old");
    // With read and enter permission only, nothing inside the locked folder can be deleted.
    fs::permissions(place("Work/c.zip/locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const std::string item = writeFile(std::string("Work/") + kTemporaryName + "/c.zip", "c");
    platform::log::Capture log;

    moveOutOfTemporaryFolder(item);

    EXPECT_EQ(testing::readFile(place("Work/c.zip")), "c");
    // What could not be removed of the old namesake now sits under the item's former path in the
    // temporary folder.
    EXPECT_EQ(testing::readFile(item + "/locked/inside"), "old");
    // The write permission comes back so that the leftovers can be deleted later.
    fs::permissions(item + "/locked", fs::perms::owner_all);
    EXPECT_GT(log.count(), 0u);
}

TEST_F(TemporaryFolder, AMoveThatFailsLeavesTheItemAndItsNamesakeInPlace) {
    // The sandbox allows the temporary folder only, so the namesake's place cannot be taken.
    writeFile("Work/report.zip", "mine");
    const std::string item =
        writeFile(std::string("Work/") + kTemporaryName + "/report.zip", "new");
    platform::enterSandbox({.bundleIdentifier = "cn.orvane.MenuviaPro", .appGroups = {}});
    platform::startAccessing(temporary("Work"));
    platform::log::Capture log;

    moveOutOfTemporaryFolder(item);

    // Neither file changes, the failure is logged and no window is opened.
    EXPECT_EQ(testing::readFile(place("Work/report.zip")), "mine");
    EXPECT_EQ(testing::readFile(item), "new");
    EXPECT_GT(log.count(), 0u);
    EXPECT_TRUE(platform::desktop::finderWindows().empty());
}

// The namesake one level up belongs to the user: when the item is not in a temporary folder,
// or not there at all, nothing is removed or moved.
TEST_F(TemporaryFolder, AnItemOutsideATemporaryFolderLeavesTheNamesakeAlone) {
    writeFile("Work/report.zip", "mine");
    makeFolder(std::string("Work/") + kTemporaryName);
    writeFile("Work/ab/cdefghi/report.zip", "theirs");
    const std::string cases[] = {
        temporary("Work") + "/report.zip",                   // the item is not there
        place("Work/ab/cdefghi/report.zip"),                 // a 7-character folder
        temporary("Work") + "/../report.zip",                // not a clean path
        place(std::string("Work/") + kTemporaryName + "/"),  // no item name
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item);
        platform::log::Capture log;
        moveOutOfTemporaryFolder(item);
        EXPECT_EQ(testing::readFile(place("Work/report.zip")), "mine");
        // Each case logs exactly one line and changes nothing.
        EXPECT_EQ(log.count(), 1u);
    }
    EXPECT_EQ(testing::readFile(place("Work/ab/cdefghi/report.zip")), "theirs");
    // The temporary folder itself survives all four cases.
    EXPECT_TRUE(fs::is_directory(temporary("Work")));
    EXPECT_TRUE(platform::desktop::finderWindows().empty());
}

TEST_F(TemporaryFolder, APathTooShortForATemporaryFolderIsLeftAlone) {
    platform::log::Capture log;
    moveOutOfTemporaryFolder("/a/b.zip");
    // Such a path is only logged, and the message names the path.
    EXPECT_TRUE(log.contains("/a/b.zip does not lie in a temporary folder"));
    moveOutOfTemporaryFolder("");
    // The empty path also logs exactly one line.
    EXPECT_EQ(log.count(), 2u);
}

}  // namespace
}  // namespace menuvia
