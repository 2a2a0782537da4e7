/*
 * Checks the path-only archive test and type conformance, then checks that collecting archive
 * paths expands folders into the archive-named entries beneath them. Application bundles are never
 * entered, and paths named directly are judged by their name alone.
 */
#include "app/util/file_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/types.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

// The extension match ignores case, so .ZIP counts. A bare name such as zip does not count, and
// neither do the empty path or a trailing dot.
TEST(FileTypes, ArchivesAreJudgedByTheExtensionAlone) {
    struct Case {
        const char* path;
        bool archive;
    };
    const Case cases[] = {
        {"/a/x.zip", true}, {"/a/x.tar", true},  {"/a/x.tgz", true},         {"/a/x.gz", true},
        {"/a/x.ZIP", true}, {"/a/x.docx", true}, {"/a/x.txt", false},        {"/a/zip", false},
        {"", false},        {"/a/x.", false},    {"/a/x.unknownext", false},
    };
    // Office documents are zip archives underneath; only the menu's own test sets them apart.
    for (const auto& c : cases) {
        EXPECT_EQ(isArchiveFile(c.path), c.archive) << c.path;
    }
    // A PNG conforms to the general image type and to PNG, but not to a sibling type.
    EXPECT_TRUE(fileConformsToType("/a/b.png", platform::types::kImage));
    EXPECT_TRUE(fileConformsToType("/a/b.png", platform::types::kPNG));
    EXPECT_FALSE(fileConformsToType("/a/b.png", platform::types::kJPEG));
}

class CollectArchives : public UtilTest {};

TEST_F(CollectArchives, FilesAndFoldersYieldTheirArchivesOutsideApplications) {
    const std::string loose = writeFile("loose.zip");
    const std::string text = writeFile("notes.txt");
    writeFile("Box/one.zip");
    writeFile("Box/inner/two.tar.gz");
    writeFile("Box/inner/readme.md");
    writeFile("Box/Tool.app/Contents/Resources/payload.zip");
    // A folder ending in .application is passed over like a .app bundle, so three.zip is never
    // found.
    writeFile("Box/weird.application/three.zip");
    writeFile("Bundle.app/Contents/inside.zip");
    makeFolder("Box/folder.zip");

    const std::string box = home() + "/Box";
    // missing.zip is kept on its name even though nothing is on disk, while the directly named
    // bundle yields nothing.
    const std::vector<std::string> found =
        collectArchivePaths({loose, text, box, home() + "/Bundle.app", home() + "/missing.zip"});
    // Entries are named by the text test, so a folder named like an archive is listed too.
    const std::vector<std::string> expected = {
        loose,
        box + "/folder.zip",
        box + "/inner/two.tar.gz",
        box + "/one.zip",
        home() + "/missing.zip",
    };
    // Named paths keep the given order, and each folder's finds take the folder's place, sorted by
    // path.
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace menuvia
