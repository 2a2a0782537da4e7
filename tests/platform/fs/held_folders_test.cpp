// A change batch opens and places each folder it acts in once and holds it to the end. What the
// batch is asked meanwhile is answered as it would be outside one, and a folder that the batch
// itself removes or moves away is looked for again at its path.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/sandbox.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;
namespace sfs = std::filesystem;

class HeldFoldersTest : public FsTest {
  protected:
    void SetUp() override {
        FsTest::SetUp();
        granted_ = makeFolder("Granted");
        platform::enterSandbox({"cn.orvane.MenuviaPro", {}});
        ASSERT_TRUE(platform::startAccessing(granted_));
    }

    std::string in(const std::string& name) const { return granted_ + "/" + name; }

    std::vector<std::string> listed(const std::string& folder) const {
        std::vector<std::string> names;
        const sfs::path list = sfs::path(folder) / ".hidden";
        if (!sfs::exists(list)) {
            return names;
        }
        const std::string text = readFile(list);
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            names.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return names;
    }

    std::string granted_;
};

// Every answer a query gives about an entry.
std::string answersAbout(const std::string& path) {
    const auto type = fs::itemType(path);
    return std::to_string(fs::exists(path)) + std::to_string(fs::entryExists(path)) +
           std::to_string(fs::isDirectory(path)) + std::to_string(fs::isReadable(path)) +
           std::to_string(fs::isWritable(path)) + std::to_string(fs::isExecutable(path)) +
           (type ? std::to_string(static_cast<int>(*type)) : "none");
}

TEST_F(HeldFoldersTest, QueriesInABatchAnswerAsOutsideOne) {
    makeFile("Granted/file");
    makeFile("Granted/read-only");
    sfs::permissions(in("read-only"), sfs::perms(0444));
    makeFolder("Granted/folder");
    makeFile("Elsewhere/outside");
    sfs::create_symlink("file", in("link"));
    sfs::create_symlink("nowhere", in("dangling"));
    sfs::create_symlink(home("Elsewhere/outside"), in("link-out"));
    sfs::create_directory_symlink(home("Elsewhere"), in("folder-link"));
    const std::vector<std::string> paths = {
        in("file"),        in("read-only"),
        in("folder"),      in("link"),
        in("dangling"),    in("link-out"),
        in("folder-link"), in("missing"),
        in("file/"),       in("folder/"),
        in("link/"),       in("folder-link/outside"),
        in("."),           in(".."),
        in("folder/.."),   home("Elsewhere/outside"),
        "Granted/file",    in("missing/deeper"),
    };
    // The relative path is taken from the home folder, and the test's own folder given back.
    const sfs::path previous = sfs::current_path();
    sfs::current_path(home());
    std::vector<std::string> outside;
    outside.reserve(paths.size());
    for (const auto& path : paths) {
        outside.push_back(answersAbout(path));
    }
    {
        const fs::ChangeBatch batch;
        // The folders the queries look in are held by the batch from here on.
        EXPECT_OK(fs::setHidden(in("file"), false));
        EXPECT_OK(fs::setHidden(in("folder/.."), false));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(answersAbout(paths[i]), outside[i]) << paths[i];
        }
    }
    sfs::current_path(previous);
}

// Changes made through the folders a batch holds reach the entries they name: the attributes
// kept on an item, its mode and dates, and its removal, a whole folder's too.
TEST_F(HeldFoldersTest, ChangesThroughHeldFoldersReachTheirEntries) {
    const std::string newline = in("two\nlines");
    makeFile("Granted/two\nlines");
    makeFile("Granted/renamed");
    makeFile("Granted/read-only");
    sfs::permissions(in("read-only"), sfs::perms(0444));
    makeFile("Granted/gone");
    makeFile("Granted/tree/inner/leaf");
    sfs::create_symlink("read-only", in("link"));
    {
        // An item hidden by its attribute, then given a name a list could hold by another
        // program: unhiding it must clear the attribute.
        ASSERT_OK(fs::setHidden(in("renamed"), false));
        const std::string before = in("before\nrename");
        makeFile("Granted/before\nrename");
        ASSERT_OK(fs::setHidden(before, true));
        sfs::rename(before, in("renamed"));
        ASSERT_TRUE(fs::isHidden(in("renamed")));
    }
    {
        const fs::ChangeBatch batch;
        EXPECT_OK(fs::setHidden(in("gone"), false));  // the folder is held from here on
        EXPECT_OK(fs::setHidden(newline, true));
        EXPECT_TRUE(fs::isHidden(newline));
        EXPECT_OK(fs::setHidden(in("renamed"), false));
        EXPECT_OK(fs::setPermissions(in("read-only"), 0644));
        EXPECT_OK(fs::setExtensionHidden(in("read-only"), true));
        EXPECT_OK(fs::setHidden(in("link"), true));
        EXPECT_OK(fs::remove(in("gone")));
        EXPECT_OK(fs::remove(in("tree")));
    }
    EXPECT_TRUE(fs::isHidden(newline));
    EXPECT_FALSE(fs::isHidden(in("renamed")));
    EXPECT_EQ(sfs::status(in("read-only")).permissions(), sfs::perms(0644));
    EXPECT_EQ(fs::isExtensionHidden(in("read-only")).valueOr(false), true);
    EXPECT_TRUE(fs::isHidden(in("link")));
    EXPECT_FALSE(fs::isHidden(in("read-only")));
    EXPECT_FALSE(sfs::exists(in("gone")));
    EXPECT_FALSE(sfs::exists(in("tree")));
    {
        const fs::ChangeBatch batch;
        EXPECT_OK(fs::setHidden(in("read-only"), false));
        EXPECT_OK(fs::setHidden(newline, false));
        EXPECT_OK(fs::setHidden(in("link"), false));
    }
    EXPECT_FALSE(fs::isHidden(newline));
    EXPECT_FALSE(fs::isHidden(in("link")));
}

TEST_F(HeldFoldersTest, AFolderRemovedAndMadeAgainInABatchIsActedOnAnew) {
    const std::string folder = makeFolder("Granted/Sub");
    makeFile("Granted/Sub/first");
    {
        const fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(folder + "/first", true));
        ASSERT_OK(fs::remove(folder));
        ASSERT_OK(fs::createDirectory(folder));
        makeFile("Granted/Sub/second");
        EXPECT_OK(fs::setHidden(folder + "/second", true));
    }
    EXPECT_EQ(listed(folder), std::vector<std::string>{"second"});
}

TEST_F(HeldFoldersTest, AFolderMovedAwayInABatchIsLookedForAgainAtItsPath) {
    const std::string folder = makeFolder("Granted/Sub");
    makeFile("Granted/Sub/first");
    {
        const fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(folder + "/first", true));
        ASSERT_OK(fs::move(folder, in("Moved")));
        ASSERT_OK(fs::createDirectory(folder));
        makeFile("Granted/Sub/second");
        EXPECT_OK(fs::setHidden(folder + "/second", true));
    }
    EXPECT_EQ(listed(folder), std::vector<std::string>{"second"});
    EXPECT_EQ(listed(in("Moved")), std::vector<std::string>{"first"});
}

// The batch acts in what it held: a folder swapped for a link to a place never granted after
// its first use sends nothing there.
TEST_F(HeldFoldersTest, AFolderSwappedForALinkAfterItsFirstUseSendsNothingElsewhere) {
    const std::string folder = makeFolder("Granted/Sub");
    const std::string elsewhere = makeFolder("Elsewhere");
    for (const auto* name : {"first", "second"}) {
        makeFile(std::string("Granted/Sub/") + name);
        makeFile(std::string("Elsewhere/") + name);
    }
    sfs::create_directory_symlink(elsewhere, in("link"));
    const auto permissionsBefore = sfs::status(sfs::path(elsewhere) / "first").permissions();
    {
        const fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(folder + "/first", true));
        ASSERT_EQ(
            ::renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, in("link").c_str(), RENAME_EXCHANGE),
            0);
        (void)fs::setHidden(folder + "/second", true);
        (void)fs::remove(folder + "/second");
        (void)fs::setPermissions(folder + "/first", 0600);
    }
    EXPECT_FALSE(sfs::exists(sfs::path(elsewhere) / ".hidden"));
    EXPECT_TRUE(sfs::exists(sfs::path(elsewhere) / "second"));
    EXPECT_EQ(sfs::status(sfs::path(elsewhere) / "first").permissions(), permissionsBefore);
}

// Another program moves a held folder out of the grant while the batch runs: the batch looks
// for the folder again at its path and acts on nothing in the folder's new place.
TEST_F(HeldFoldersTest, AFolderMovedOutOfTheGrantByAnotherProgramIsNotActedIn) {
    const std::string folder = makeFolder("Granted/Sub");
    makeFolder("Elsewhere");
    makeFile("Granted/Sub/first");
    makeFile("Granted/Sub/second");
    sfs::permissions(in("Sub/first"), sfs::perms(0644));
    const std::string moved = home("Elsewhere/Sub");
    {
        const fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(folder + "/first", true));
        sfs::rename(folder, moved);
        EXPECT_FALSE(fs::remove(folder + "/second").ok());
        EXPECT_FALSE(fs::setPermissions(folder + "/first", 0600).ok());
        EXPECT_FALSE(fs::exists(folder + "/first"));
    }
    EXPECT_TRUE(sfs::exists(sfs::path(moved) / "second"));
    EXPECT_EQ(sfs::status(sfs::path(moved) / "first").permissions(), sfs::perms(0644));
}

}  // namespace
}  // namespace menuvia::testing
