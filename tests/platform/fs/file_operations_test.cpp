/*
 * Tests the fs layer's queries and operations on a real temporary home: item types, bundles,
 * folder creation, writes and reads, copy, move, replace, remove, links, listings, and the
 * FileReader and StagedFile streams. Each test builds items with the fixture helpers or
 * std::filesystem, calls an fs function, and checks its result or ErrorCode and then the disk,
 * often that a refused operation left existing items as they were. A race hook lets one test
 * change the disk just before a removal. Helpers for special files check that reading a FIFO or a
 * device returns instead of blocking.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/fs.h"
#include "platform/sim/fs/race_points.h"
#include "tests/platform/fs/fs_test_support.h"
#include "tests/support/special_files.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;

using FileManagerTest = FsTest;

TEST_F(FileManagerTest, QueriesTellFilesFoldersLinksAndNothing) {
    const auto file = makeFile("a.txt", "abc");
    const auto folder = makeFolder("Folder");
    const auto link = home("link");
    const auto broken = home("broken");
    // One link leads to a folder, the other to a path that does not exist.
    std::filesystem::create_symlink(folder, link);
    std::filesystem::create_symlink(home("missing"), broken);

    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::isDirectory(file));
    EXPECT_EQ(fs::itemType(file), fs::ItemType::File);
    EXPECT_TRUE(fs::isDirectory(folder));
    // isDirectory follows the link while itemType reports the link itself.
    EXPECT_TRUE(fs::isDirectory(link));
    EXPECT_EQ(fs::itemType(link), fs::ItemType::SymbolicLink);
    // exists follows the link and finds nothing; entryExists looks only at the link's own entry.
    EXPECT_FALSE(fs::exists(broken));
    EXPECT_TRUE(fs::entryExists(broken));
    EXPECT_FALSE(fs::exists(home("missing")));
    EXPECT_EQ(fs::itemType(home("missing")), std::nullopt);
    // valueOr(0) turns a failure into 0, so only a correct size gives 3.
    EXPECT_EQ(fs::fileSize(file).valueOr(0), 3u);
    EXPECT_TRUE(fs::isReadable(file));
    EXPECT_TRUE(fs::isWritable(file));
}

TEST_F(FileManagerTest, BundlesAreFoldersWithABundleExtension) {
    // A bundle is a folder whose name ends in .app or .service; a plain file with the same ending
    // is not one.
    EXPECT_TRUE(fs::isBundle(makeFolder("Tool.app")));
    EXPECT_TRUE(fs::isBundle(makeFolder("Service.service")));
    EXPECT_FALSE(fs::isBundle(makeFolder("Plain")));
    EXPECT_FALSE(fs::isBundle(makeFile("fake.app")));
}

TEST_F(FileManagerTest, CreateDirectoryWithAndWithoutIntermediates) {
    // By default the missing parent folders are created too.
    EXPECT_OK(fs::createDirectory(home("a/b/c")));
    EXPECT_TRUE(fs::isDirectory(home("a/b/c")));
    EXPECT_OK(fs::createDirectory(home("a/b/c")));  // an existing folder is fine

    // Without intermediates a missing parent fails with NoSuchFile, and an existing folder fails
    // with FileExists instead of being accepted.
    const auto lonely = fs::createDirectory(home("x/y"), false);
    ASSERT_FALSE(lonely.ok());
    EXPECT_EQ(lonely.error().code, fs::ErrorCode::NoSuchFile);
    EXPECT_OK(fs::createDirectory(home("x"), false));
    const auto again = fs::createDirectory(home("x"), false);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, fs::ErrorCode::FileExists);

    makeFile("file");
    // A file standing where a parent folder should be is reported as FileExists.
    const auto overFile = fs::createDirectory(home("file/sub"));
    ASSERT_FALSE(overFile.ok());
    EXPECT_EQ(overFile.error().code, fs::ErrorCode::FileExists);
}

TEST_F(FileManagerTest, WriteReplacesOrRefusesAndReadGivesTheBytesBack) {
    const auto path = home("note.txt");
    // The default mode replaces existing content, whether the data is a string_view or bytes.
    EXPECT_OK(fs::writeFile(path, std::string_view("first")));
    EXPECT_OK(fs::writeFile(path, bytesOf("second")));
    EXPECT_EQ(fs::readTextFile(path).valueOr(""), "second");

    // CreateOnly refuses an existing file and leaves its content untouched.
    const auto refused = fs::writeFile(path, std::string_view("third"), fs::WriteMode::CreateOnly);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, fs::ErrorCode::FileExists);
    EXPECT_EQ(fs::readTextFile(path).valueOr(""), "second");

    // Eight bytes including a NUL and 0xff, so the length is given explicitly; the round trip
    // shows readTextFile keeps every byte.
    const std::string binary("\0\x01\xff text", 8);
    EXPECT_OK(fs::writeFile(home("binary"), std::string_view(binary), fs::WriteMode::CreateOnly));
    EXPECT_EQ(fs::readTextFile(home("binary")).valueOr(""), binary);
}

TEST_F(FileManagerTest, ReplacingAFileKeepsItsPermissions) {
    const auto path = makeFile("script.sh", "old");
    std::filesystem::permissions(path, std::filesystem::perms(0750));
    EXPECT_OK(fs::writeFile(path, std::string_view("new")));
    // Replacing the content keeps the mode the file had before.
    EXPECT_EQ(fs::attributes(path)->permissions, 0750u);
}

TEST_F(FileManagerTest, ReadErrorsSayWhatIsWrong) {
    struct Case {
        std::string path;
        fs::ErrorCode code;
    };
    makeFolder("Folder");
    makeFile("plain");
    // An empty path and a path with an embedded NUL (eight bytes long) are both refused as
    // InvalidArgument.
    const Case cases[] = {{home("missing"), fs::ErrorCode::NoSuchFile},
                          {home("Folder"), fs::ErrorCode::IsADirectory},
                          {home("plain/inside"), fs::ErrorCode::NotADirectory},
                          {"", fs::ErrorCode::InvalidArgument},
                          {std::string("/tmp/a\0b", 8), fs::ErrorCode::InvalidArgument}};
    for (const auto& c : cases) {
        const auto read = fs::readFile(c.path);
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error().code, c.code) << c.path;
    }
}

TEST_F(FileManagerTest, ErrorMessagesNameTheItemAndTheCause) {
    const auto missing = fs::remove(home("gone.txt"));
    ASSERT_FALSE(missing.ok());
    // The message quotes only the last component, while the error's path field keeps the full path
    // and posixCode keeps ENOENT.
    EXPECT_EQ(missing.error().message,
              "“gone.txt” couldn’t be removed because there is no such file.");
    EXPECT_EQ(missing.error().posixCode, ENOENT);
    EXPECT_EQ(missing.error().path, home("gone.txt"));

    makeFile("a");
    makeFile("b");
    const auto clash = fs::copy(home("a"), home("b"));
    ASSERT_FALSE(clash.ok());
    // For a copy the message names the destination, which is the item already there.
    EXPECT_EQ(clash.error().message,
              "“b” couldn’t be copied because an item with the same name already exists.");
}

TEST_F(FileManagerTest, CopyAFileKeepsContentsPermissionsAndDate) {
    const auto from = makeFile("from.txt", "contents");
    std::filesystem::permissions(from, std::filesystem::perms(0640));
    fs::AttributeChanges changes;
    // A fractional second checks that the copied date keeps sub-second precision, to within a
    // millisecond.
    changes.modificationDate = platform::Date{1'500'000'000.25};
    ASSERT_OK(fs::setAttributes(from, changes));

    ASSERT_OK(fs::copy(from, home("to.txt")));
    EXPECT_EQ(fs::readTextFile(home("to.txt")).valueOr(""), "contents");
    const auto copied = fs::attributes(home("to.txt"));
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(copied->permissions, 0640u);
    EXPECT_NEAR(copied->modificationDate.secondsSince1970, 1'500'000'000.25, 1e-3);
    // The copy is a new item with its own inode, not a link to the source.
    EXPECT_NE(copied->inode, fs::attributes(from)->inode);
}

TEST_F(FileManagerTest, CopyAFolderCopiesTheWholeTreeWithLinksAsLinks) {
    makeFile("Tree/a.txt", "a");
    makeFile("Tree/sub/b.txt", "b");
    std::filesystem::create_symlink("a.txt", home("Tree/link"));
    // Making sub read-only (0555) means the copy can only end with that mode after b.txt has been
    // written into it.
    std::filesystem::permissions(home("Tree/sub"), std::filesystem::perms(0555));

    ASSERT_OK(fs::copy(home("Tree"), home("Copy")));
    EXPECT_EQ(fs::readTextFile(home("Copy/a.txt")).valueOr(""), "a");
    EXPECT_EQ(fs::readTextFile(home("Copy/sub/b.txt")).valueOr(""), "b");
    EXPECT_EQ(fs::itemType(home("Copy/link")), fs::ItemType::SymbolicLink);
    // The link's stored text "a.txt" is copied as it is, not resolved.
    EXPECT_EQ(fs::destinationOfSymbolicLink(home("Copy/link")).valueOr(""), "a.txt");
    EXPECT_EQ(fs::attributes(home("Copy/sub"))->permissions, 0555u);
    // Nothing of the temporary name the copy was built under is left beside it.
    EXPECT_EQ(fs::contentsOfDirectory(home()).valueOr({}),
              (std::vector<std::string>{"Copy", "Tree"}));
}

TEST_F(FileManagerTest, CopyRefusesAnOccupiedDestinationAndAFolderIntoItself) {
    makeFile("Tree/a.txt");
    makeFile("taken", "keep");
    const auto occupied = fs::copy(home("Tree/a.txt"), home("taken"));
    ASSERT_FALSE(occupied.ok());
    EXPECT_EQ(occupied.error().code, fs::ErrorCode::FileExists);
    EXPECT_EQ(fs::readTextFile(home("taken")).valueOr(""), "keep");

    // Copying a folder into itself is an argument error, and nothing is created inside it.
    const auto intoItself = fs::copy(home("Tree"), home("Tree/inside"));
    ASSERT_FALSE(intoItself.ok());
    EXPECT_EQ(intoItself.error().code, fs::ErrorCode::InvalidArgument);
    EXPECT_FALSE(fs::entryExists(home("Tree/inside")));

    const auto missing = fs::copy(home("nothing"), home("somewhere"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, fs::ErrorCode::NoSuchFile);
}

TEST_F(FileManagerTest, MoveRenamesKeepsIdentityAndRefusesAnOccupiedDestination) {
    const auto from = makeFile("old.txt", "data");
    // The inode is recorded before the move; finding the same one afterwards shows the item was
    // renamed, not copied.
    const auto inode = fs::attributes(from)->inode;
    makeFolder("Elsewhere");
    ASSERT_OK(fs::move(from, home("Elsewhere/new.txt")));
    EXPECT_FALSE(fs::entryExists(from));
    EXPECT_EQ(fs::attributes(home("Elsewhere/new.txt"))->inode, inode);

    makeFile("other.txt", "other");
    const auto occupied = fs::move(home("other.txt"), home("Elsewhere/new.txt"));
    ASSERT_FALSE(occupied.ok());
    EXPECT_EQ(occupied.error().code, fs::ErrorCode::FileExists);
    // A refused move leaves both the destination and the source with their own content.
    EXPECT_EQ(fs::readTextFile(home("Elsewhere/new.txt")).valueOr(""), "data");
    EXPECT_EQ(fs::readTextFile(home("other.txt")).valueOr(""), "other");

    // Moving a folder into itself is refused like a copy into itself.
    const auto intoItself = fs::move(home("Elsewhere"), home("Elsewhere/deeper"));
    ASSERT_FALSE(intoItself.ok());
    EXPECT_EQ(intoItself.error().code, fs::ErrorCode::InvalidArgument);
}

TEST_F(FileManagerTest, ReplacePutsAnItemInTheOldOnesPlaceWhateverEitherIs) {
    struct Case {
        bool newIsFolder;
        bool oldIsFolder;
    };
    for (const Case c :
         {Case{false, false}, Case{true, true}, Case{false, true}, Case{true, false}}) {
        // The trace shows the two flags as digits, such as "10" for a new folder replacing an old
        // file.
        SCOPED_TRACE(std::to_string(c.newIsFolder) + std::to_string(c.oldIsFolder));
        // makeFile creates the parent folders, so in the folder cases the item is a folder holding
        // one file.
        makeFile(c.newIsFolder ? "Tmp/item/inside.txt" : "Tmp/item", "new");
        makeFile(c.oldIsFolder ? "Work/item/old.txt" : "Work/item", "old");
        // The new item's inode; finding it at Work/item afterwards shows the item was moved in,
        // not copied.
        const auto inode = fs::attributes(home("Tmp/item"))->inode;

        ASSERT_OK(fs::replace(home("Tmp/item"), home("Work/item")));

        EXPECT_FALSE(fs::entryExists(home("Tmp/item")));
        EXPECT_EQ(fs::attributes(home("Work/item"))->inode, inode);
        // Nothing is left behind in Tmp.
        EXPECT_EQ(fs::contentsOfDirectory(home("Tmp"))->size(), 0u);
        // Work is removed so each round starts without an old item; Tmp stays, and is empty.
        ASSERT_OK(fs::remove(home("Work")));
    }

    makeFile("Work/kept", "kept");
    // A missing new item fails with NoSuchFile and leaves the old item as it was.
    const auto missing = fs::replace(home("Tmp/gone"), home("Work/kept"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, fs::ErrorCode::NoSuchFile);
    EXPECT_EQ(fs::readTextFile(home("Work/kept")).valueOr(""), "kept");

    makeFile("Tmp/free", "free");
    // With no old item in place, replace simply moves the new one there.
    ASSERT_OK(fs::replace(home("Tmp/free"), home("Work/free")));
    EXPECT_EQ(fs::readTextFile(home("Work/free")).valueOr(""), "free");
}

TEST_F(FileManagerTest, RemoveTakesFoldersWholeAndLinksNotTheirDestination) {
    makeFile("Tree/sub/deep.txt");
    const auto target = makeFile("target.txt", "stays");
    std::filesystem::create_symlink(target, home("link"));

    // Removing the link removes only the link's entry, not the file it points to.
    EXPECT_OK(fs::remove(home("link")));
    EXPECT_FALSE(fs::entryExists(home("link")));
    EXPECT_TRUE(fs::exists(target));

    EXPECT_OK(fs::remove(home("Tree")));
    EXPECT_FALSE(fs::entryExists(home("Tree")));

    // Removing again what is already gone fails with NoSuchFile.
    const auto again = fs::remove(home("Tree"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, fs::ErrorCode::NoSuchFile);
}

// Removing takes away what was looked at: a file that another process replaces with a folder
// full of items just before the removal is not emptied and taken away in its place.
TEST_F(FileManagerTest, AFileReplacedWithAFolderBeforeItsRemovalLeavesTheFolderAlone) {
    const auto file = makeFile("file.txt");
    // The hook runs just before the removal, with its path; it moves the file away and puts a
    // folder holding one file in its place.
    platform::sim::fs::setBeforeRemove([&](const std::string& path) {
        std::filesystem::rename(path, home("moved away"));
        std::filesystem::create_directory(path);
        std::ofstream(path + "/inside.txt") << "mine";
    });
    const auto removed = fs::remove(file);
    // Clearing the hook keeps it from running in later removals.
    platform::sim::fs::setBeforeRemove({});
    // The removal fails instead of taking the folder, and the folder's content survives.
    EXPECT_FALSE(removed.ok());
    EXPECT_TRUE(std::filesystem::exists(file + "/inside.txt"));
}

TEST_F(FileManagerTest, SymbolicLinksAreMadeReadAndResolved) {
    const auto folder = makeFolder("Real/Inner");
    ASSERT_OK(fs::createSymbolicLink(home("Shortcut"), home("Real")));
    // The destination is the stored link text, here an absolute path.
    EXPECT_EQ(fs::destinationOfSymbolicLink(home("Shortcut")).valueOr(""), home("Real"));
    // Both sides are resolved because home itself may be reached through links.
    EXPECT_EQ(fs::resolvingSymbolicLinks(home("Shortcut/Inner/../Inner")),
              fs::resolvingSymbolicLinks(folder));
    // Missing trailing parts are kept as written after the resolved prefix.
    EXPECT_EQ(fs::resolvingSymbolicLinks(home("Shortcut/not-yet/file")),
              fs::resolvingSymbolicLinks(home("Real")) + "/not-yet/file");

    const auto taken = fs::createSymbolicLink(home("Shortcut"), "/anywhere");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code, fs::ErrorCode::FileExists);
    // A folder is not a link, so asking for its destination fails.
    EXPECT_FALSE(fs::destinationOfSymbolicLink(folder).ok());
}

TEST_F(FileManagerTest, ListingsAreSortedAndLeaveThePlatformsFilesOut) {
    makeFile("Box/b");
    makeFile("Box/a");
    makeFile("Box/.env");
    makeFile("Box/sub/c");
    // Hiding b writes a .hidden list in Box.
    ASSERT_OK(fs::setHidden(home("Box/b"), true));
    ASSERT_TRUE(std::filesystem::exists(home("Box/.hidden")));

    // Names are sorted; the .hidden list is left out, while a dot file such as .env and the hidden
    // item b are still listed.
    EXPECT_EQ(fs::contentsOfDirectory(home("Box")).valueOr({}),
              (std::vector<std::string>{".env", "a", "b", "sub"}));
    // subpaths goes through subfolders and gives paths relative to the folder listed.
    EXPECT_EQ(fs::subpaths(home("Box")).valueOr({}),
              (std::vector<std::string>{".env", "a", "b", "sub", "sub/c"}));
    const auto notAFolder = fs::contentsOfDirectory(home("Box/a"));
    ASSERT_FALSE(notAFolder.ok());
    EXPECT_EQ(notAFolder.error().code, fs::ErrorCode::NotADirectory);
}

// Only regular files give content: a FIFO without a writer or a device that never ends would
// otherwise hold the caller forever. Links to them are no different.
TEST_F(FileManagerTest, SpecialFilesAreRefusedWithoutWaiting) {
    // A FIFO with an image name, so the name's extension does not decide the refusal.
    const auto fifo = home("pipe.png");
    ASSERT_TRUE(makeFifo(fifo));
    const auto linkToDevice = home("zero.bin");
    std::filesystem::create_symlink("/dev/zero", linkToDevice);
    bool readRefused = false;
    // The read must end with InvalidArgument and finish without blocking on the FIFO.
    EXPECT_TRUE(finishesWithoutWaitingOn(fifo, [&] {
        const auto read = fs::readFile(fifo);
        readRefused = !read.ok() && read.error().code == fs::ErrorCode::InvalidArgument;
    }));
    EXPECT_TRUE(readRefused);
    // Opening a reader reads nothing yet, so the device is safe to try here.
    for (const auto& path : {fifo, std::string("/dev/zero"), linkToDevice}) {
        bool readerRefused = false;
        EXPECT_TRUE(finishesWithoutWaitingOn(
            fifo, [&] { readerRefused = !fs::FileReader::open(path).ok(); }));
        EXPECT_TRUE(readerRefused) << path;
    }
}

TEST_F(FileManagerTest, FileReaderStreamsTheWholeFileInChunks) {
    std::string contents;
    for (int i = 0; i < 5000; ++i) {
        // 5000 bytes whose values cycle from 0 to 250.
        contents += static_cast<char>(i % 251);
    }
    const auto path = makeFile("big.bin", contents);
    auto reader = fs::FileReader::open(path);
    ASSERT_TRUE(reader.ok());
    std::string collected;
    std::uint8_t buffer[1000];
    while (true) {
        const auto n = reader->read(buffer, sizeof buffer);
        ASSERT_TRUE(n.ok());
        // A read of 0 marks the end of the file and ends the loop.
        if (*n == 0) {
            break;
        }
        collected.append(reinterpret_cast<const char*>(buffer), *n);
    }
    EXPECT_EQ(collected, contents);
    // A folder cannot be opened as a reader.
    EXPECT_FALSE(fs::FileReader::open(home()).ok());
}

TEST_F(FileManagerTest, FileReaderReadsAtAnOffsetAndKnowsTheSize) {
    const auto path = makeFile("abc.bin", "0123456789");
    auto reader = fs::FileReader::open(path);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader->size().valueOr(0), 10u);
    std::uint8_t buffer[4] = {};
    // From offset 3, four bytes give "3456"; from 8 only two remain, "89"; from 10, the size, the
    // result is 0, and valueOr(9) keeps a failure from passing as 0.
    EXPECT_EQ(reader->readAt(3, buffer, sizeof buffer).valueOr(0), 4u);
    EXPECT_EQ(std::string(buffer, buffer + 4), "3456");
    EXPECT_EQ(reader->readAt(8, buffer, sizeof buffer).valueOr(0), 2u);
    EXPECT_EQ(std::string(buffer, buffer + 2), "89");
    EXPECT_EQ(reader->readAt(10, buffer, sizeof buffer).valueOr(9), 0u);
    // The position sequential reads go on from is left alone.
    EXPECT_EQ(reader->read(buffer, 2).valueOr(0), 2u);
    EXPECT_EQ(std::string(buffer, buffer + 2), "01");
}

// The names in a folder, hidden ones too (a temporary file is hidden).
std::vector<std::string> everyName(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted, so the result can be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileManagerTest, AStagedFileAppearsWholeUnderItsNameOnlyWhenCommitted) {
    const auto path = makeFolder("Staged") + "/out.bin";
    // The staged file is written under another name; nothing exists at path until commit.
    auto staged = fs::StagedFile::create(path);
    ASSERT_TRUE(staged.ok());
    EXPECT_TRUE(staged->write(bytesOf("first ")));
    EXPECT_TRUE(staged->write(bytesOf("second")));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_OK(staged->commit(path, fs::WriteMode::CreateOnly));
    EXPECT_EQ(fs::readTextFile(path).valueOr(""), "first second");
    // Only out.bin is left in the folder: the temporary name is gone after the commit.
    EXPECT_EQ(everyName(home("Staged")), std::vector<std::string>{"out.bin"});
}

TEST_F(FileManagerTest, AStagedFileRefusesATakenNameAndLeavesNothingBehind) {
    makeFolder("Staged");
    const auto taken = makeFile("Staged/taken.txt", "mine");
    {
        auto staged = fs::StagedFile::create(taken);
        ASSERT_TRUE(staged.ok());
        EXPECT_TRUE(staged->write(bytesOf("theirs")));
        // CreateOnly refuses the commit because taken.txt already exists.
        const auto refused = staged->commit(taken, fs::WriteMode::CreateOnly);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code, fs::ErrorCode::FileExists);
        // The refusal's description is the same one writeFile gives when CreateOnly meets the same
        // file.
        EXPECT_EQ(refused.error().localizedDescription(),
                  fs::writeFile(taken, std::string_view("x"), fs::WriteMode::CreateOnly)
                      .error()
                      .localizedDescription());
    }
    {
        // Destroyed without a commit, it leaves neither never.txt nor its temporary file behind.
        auto uncommitted = fs::StagedFile::create(home("Staged/never.txt"));
        ASSERT_TRUE(uncommitted.ok());
        EXPECT_TRUE(uncommitted->write(bytesOf("lost")));
    }
    EXPECT_EQ(fs::readTextFile(taken).valueOr(""), "mine");
    EXPECT_EQ(everyName(home("Staged")), std::vector<std::string>{"taken.txt"});
}

TEST_F(FileManagerTest, AStagedFileReplacingAFileKeepsItsPermissions) {
    const auto path = makeFile("script.sh", "old");
    std::filesystem::permissions(path, std::filesystem::perms(0750));
    auto staged = fs::StagedFile::create(path);
    ASSERT_TRUE(staged.ok());
    EXPECT_TRUE(staged->write(bytesOf("new")));
    // Replace mode keeps the permissions of the file it replaces, just as writeFile does.
    EXPECT_OK(staged->commit(path, fs::WriteMode::Replace));
    EXPECT_EQ(fs::readTextFile(path).valueOr(""), "new");
    EXPECT_EQ(fs::attributes(path)->permissions, 0750u);
}

}  // namespace
}  // namespace menuvia::testing
