/*
 * Tests the Mac icon set, iOS icon set and Mac icon file commands. Each test writes a source
 * picture into the pictures folder, enters the sandbox, runs a command through a file request, and
 * then checks the folder names, listings, image sides read back with libpng, icon file entry types
 * and the sounds played. The expected lists are function-local statics built on first use and
 * shared by every test. Further tests cover names that are already taken, unreadable sources,
 * relative paths, refused access, a link out of the grant and a folder made by someone else during
 * the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sim/fs/race_points.h"
#include "tests/app/images/image_command_fixture.h"
#include "tests/app/images/image_sources.h"
#include "tests/app/images/independent_readers.h"

namespace menuvia::testing {
namespace {

namespace fsys = std::filesystem;

using IconList = std::vector<std::pair<std::string, int>>;

const IconList& macIcons() {
    static const IconList list{
        {"icon_128x128.png", 128},     {"icon_128x128@2x.png", 256}, {"icon_16x16.png", 16},
        {"icon_16x16@2x.png", 32},     {"icon_256x256.png", 256},    {"icon_256x256@2x.png", 512},
        {"icon_32x32.png", 32},        {"icon_32x32@2x.png", 64},    {"icon_512x512.png", 512},
        {"icon_512x512@2x.png", 1024},
    };
    return list;
}

const IconList& iOSIcons() {
    // The lambda runs once, on the first call, and the result is kept for every later test.
    static const IconList list = [] {
        IconList icons;
        for (int side : {29, 40,  48,  50,  55,  57,  58,  72,  76,  80,
                         87, 100, 114, 120, 144, 153, 160, 172, 180, 196}) {
            const auto text = std::to_string(side);
            std::string name = "icon_";
            // A side of 29 gives "icon_29x29.png", paired with 29.
            name.append(text).append("x").append(text).append(".png");
            icons.emplace_back(std::move(name), side);
        }
        // The sizes are listed in numeric order, but the folder listing is in name order, where
        // "icon_100x100.png" comes before "icon_29x29.png". The pairs are sorted by name, and the
        // names are unique.
        std::sort(icons.begin(), icons.end());
        return icons;
    }();
    return list;
}

// The entries of the icon file, in the order of the Mac set.
const std::vector<std::string>& icnsEntries() {
    // icnsEntryTypes must return exactly these eleven types in this order, the first one followed
    // by the ten that match the Mac set.
    static const std::vector<std::string> entries{"TOC ", "ic04", "ic11", "ic05", "ic12", "ic07",
                                                  "ic13", "ic08", "ic14", "ic09", "ic10"};
    return entries;
}

// The file is written through a temporary stream, and a failure to open or write is not reported.
// It is used for paths that putPicture does not cover: a file outside the pictures folder and a
// file inside a contested folder.
void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The file that marks an existing item: the item itself, or a file inside a folder.
std::string markerOf(const std::string& item) {
    // "logo(Mac)/" gives "logo(Mac)/mine.txt", and putPicture creates the folder as that file's
    // parent. A name without the slash is written as a plain file.
    return item.ends_with("/") ? item + "mine.txt" : item;
}

class IconSetTest : public ImageCommandTest {
  protected:
    // The folder holds exactly the list's files, each a PNG of its size.
    static void expectIconFolder(const std::string& folder, const IconList& list) {
        // The names are compared in the list's own order, so every list passed in must already be
        // in listing order.
        std::vector<std::string> names;
        for (const auto& [name, side] : list) {
            names.push_back(name);
        }
        ASSERT_EQ(entriesOf(folder), names) << folder;
        for (const auto& [name, side] : list) {
            const auto icon = decodeWithLibpng((fsys::path(folder) / name).string());
            // ASSERT stops only this helper, so the size checks on a file that failed to decode
            // are skipped.
            ASSERT_TRUE(icon) << name;
            EXPECT_EQ(icon->width, side) << name;
            EXPECT_EQ(icon->height, side) << name;
        }
    }
};

TEST_F(IconSetTest, MacSetHoldsTheTenImagesAndTakesTheNextNameAgain) {
    // The source is 64 x 48 with transparency, which shows that a non-square source still yields
    // the square sizes.
    const auto logo = putPicture("logo.png", pngOfSize(64, 48, true));
    enterGrantedSandbox();
    app().executeAction(fileRequest("imageToIconSetForMac", logo));
    expectIconFolder(pictures() + "/logo(Mac)", macIcons());
    // The first folder now exists, so the second run must take the next name, "logo(Mac) 2".
    app().executeAction(fileRequest("imageToIconSetForMac", logo));
    expectIconFolder(pictures() + "/logo(Mac) 2", macIcons());
    // The transparency of the source has to survive into the smallest icon.
    EXPECT_TRUE(decodeWithLibpng(pictures() + "/logo(Mac)/icon_16x16.png")->hasTransparency());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>(2, kSoundSuccess));
}

TEST_F(IconSetTest, IOSSetHoldsTheTwentySizes) {
    // The source is an opaque 50 x 40 JPEG, and the iOS set still holds all twenty square sizes.
    const auto photo = putPicture("photo.jpg", jpegFromStb(testPattern(50, 40, false), 90));
    enterGrantedSandbox();
    app().executeAction(fileRequest("imageToIconSetForiOS", photo));
    expectIconFolder(pictures() + "/photo(iOS)", iOSIcons());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{kSoundSuccess});
}

TEST_F(IconSetTest, IconFileListsTheMacEntriesAndLeavesNoFolder) {
    const auto logo = putPicture("logo.png", pngOfSize(64, 64, true));
    enterGrantedSandbox();
    app().executeAction(fileRequest("imageToIcnsForMac", logo));
    // Only the icon file is added beside the source, so no set folder or output folder is left
    // behind.
    EXPECT_EQ(entriesOf(pictures()), (std::vector<std::string>{"logo(Mac).icns", "logo.png"}));
    EXPECT_EQ(icnsEntryTypes(pictures() + "/logo(Mac).icns"), icnsEntries());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{kSoundSuccess});
}

// Items already named like the set's folder, the set or the icon file are left exactly as
// they were; the command takes the first number under which all three names are free.
TEST_F(IconSetTest, IconFileNeverTouchesItemsUnderItsNames) {
    struct Case {
        std::string name;
        std::vector<std::string> existing;  // a trailing "/" makes a folder with a file in it
        std::string expectedIcon;
    };
    // In the last case the bare name is blocked by the icon file, 2 by "logo(Mac) 2.iconset" and 3
    // by the plain file "logo(Mac) 3", which blocks the output folder name. Number 4 is the first
    // number under which all three names are free.
    const Case cases[] = {
        {"set folder", {"logo(Mac).iconset/"}, "logo(Mac) 2.icns"},
        {"icon file", {"logo(Mac).icns"}, "logo(Mac) 2.icns"},
        {"output folder", {"logo(Mac)/"}, "logo(Mac) 2.icns"},
        {"first two numbers",
         {"logo(Mac).icns", "logo(Mac) 2.iconset/", "logo(Mac) 3"},
         "logo(Mac) 4.icns"},
    };
    enterGrantedSandbox();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case gets its own subfolder, so icon files from earlier cases cannot shift the
        // numbering.
        const auto folder = "case " + std::to_string(i) + "/";
        const auto logo = putPicture(folder + "logo.png", pngOfSize(32, 32, false));
        for (const auto& item : c.existing) {
            putPicture(folder + markerOf(item), Bytes{'m', 'i', 'n', 'e'});
        }
        const auto caseFolder = pictures() + "/" + folder;
        // The listing is taken before the run and includes the source and the markers, so the only
        // expected change is one added icon file.
        auto expected = entriesOf(caseFolder);
        app().executeAction(fileRequest("imageToIcnsForMac", logo));
        expected.push_back(c.expectedIcon);
        // The listing is sorted, so the expected names are sorted the same way before comparing.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(entriesOf(caseFolder), expected);
        for (const auto& item : c.existing) {
            // Every existing item must keep its content. A folder must also hold nothing but its
            // marker, so the command did not write into it.
            EXPECT_EQ(readBytes(caseFolder + markerOf(item)), (Bytes{'m', 'i', 'n', 'e'})) << item;
            if (item.ends_with("/")) {
                EXPECT_EQ(entriesOf(caseFolder + item), std::vector<std::string>{"mine.txt"});
            }
        }
        EXPECT_EQ(icnsEntryTypes(caseFolder + c.expectedIcon), icnsEntries());
        EXPECT_EQ(soundsPlayed().back(), kSoundSuccess);
    }
}

TEST_F(IconSetTest, PathsWithShellCharactersWork) {
    const auto logo =
        putPicture("a $b (c) 'd' \"e\"/my logo $HOME (1) 'q'.png", pngOfSize(40, 40, false));
    // Only the folder with shell characters in its name is granted, not the pictures folder.
    const auto folder = fsys::path(logo).parent_path().string();
    grant(folder);
    enterSandbox();
    app().executeAction(fileRequest("imageToIconSetForMac", logo));
    app().executeAction(fileRequest("imageToIconSetForiOS", logo));
    app().executeAction(fileRequest("imageToIcnsForMac", logo));
    const std::string base = "my logo $HOME (1) 'q'";
    expectIconFolder(folder + "/" + base + "(Mac)", macIcons());
    expectIconFolder(folder + "/" + base + "(iOS)", iOSIcons());
    // The Mac set from the first command already holds "(Mac)", so the icon file takes the number
    // 2.
    EXPECT_EQ(icnsEntryTypes(folder + "/" + base + "(Mac) 2.icns"), icnsEntries());
    // The four entries are the source, the two set folders and the icon file.
    EXPECT_EQ(entriesOf(folder).size(), 4u);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>(3, kSoundSuccess));
}

TEST_F(IconSetTest, OnePixelImageMakesEverySize) {
    const auto dot = putPicture("dot.png", pngOfSize(1, 1, false));
    enterGrantedSandbox();
    app().executeAction(fileRequest("imageToIconSetForMac", dot));
    // A 1 x 1 source is scaled up to every Mac side, up to 1024.
    expectIconFolder(pictures() + "/dot(Mac)", macIcons());
}

// A source that is no readable image (or a folder) leaves nothing behind and ends with the
// failure sound, for every one of the three commands.
TEST_F(IconSetTest, SourcesThatAreNoImagesLeaveNothing) {
    std::vector<std::string> sources;
    for (const auto& bad : unreadableImages()) {
        sources.push_back(putPicture(bad.fileName, bad.make()));
    }
    // This is a folder named like a picture, used as one more source that is no image.
    const auto folder = pictures() + "/Album.png";
    fsys::create_directories(folder);
    sources.push_back(folder);
    // The listing before the runs already holds every bad source. Any file or folder left by a
    // failed command would change it.
    const auto before = entriesOf(pictures());
    enterGrantedSandbox();
    for (const auto& source : sources) {
        for (const char* command :
             {"imageToIconSetForMac", "imageToIconSetForiOS", "imageToIcnsForMac"}) {
            SCOPED_TRACE(std::string(command) + " " + source);
            app().executeAction(fileRequest(command, source));
            EXPECT_EQ(entriesOf(pictures()), before);
            EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
        }
    }
}

TEST_F(IconSetTest, AFileThatIsNoFullPathIsRefused) {
    putPicture("logo.png", pngOfSize(16, 16, false));
    enterGrantedSandbox();
    // These are a bare name, a path relative to home and a parent-relative path, and none of them
    // is absolute.
    for (const char* file : {"logo.png", "Pictures/logo.png", "../logo.png"}) {
        app().executeAction(fileRequest("imageToIconSetForMac", file));
    }
    EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"logo.png"});
    // This checks the current working folder, where a relative path would have been resolved.
    EXPECT_FALSE(fsys::exists("logo(Mac)")) << "made in the current folder";
    // An empty sound list shows the request was refused before any command ran.
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(IconSetTest, RefusedAccessDoesNothing) {
    const auto logo = putPicture("logo.png", pngOfSize(16, 16, false));
    enterSandbox();
    // The person cancels the open panel, so no grant is made and nothing is written or played.
    user().expectOpenPanel().cancel();
    app().executeAction(fileRequest("imageToIcnsForMac", logo));
    EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"logo.png"});
    EXPECT_TRUE(soundsPlayed().empty());
}

// The tools the commands run are in the application's sandbox with its grants: a link in the
// granted folder to a picture outside every grant makes no icons of that picture.
TEST_F(IconSetTest, ALinkToAPictureOutsideTheGrantMakesNoIcons) {
    const auto outside = inHome("Private/secret.png");
    fsys::create_directories(inHome("Private"));
    writeBytes(outside, pngOfSize(32, 32, false));
    fsys::create_directories(pictures());
    const auto link = pictures() + "/secret.png";
    // The link lies inside the granted folder, but its target lies outside every grant.
    fsys::create_symlink(outside, link);
    enterGrantedSandbox();
    for (const char* command :
         {"imageToIconSetForMac", "imageToIconSetForiOS", "imageToIcnsForMac"}) {
        SCOPED_TRACE(command);
        app().executeAction(fileRequest(command, link));
        EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"secret.png"});
        EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
    }
    // The folder outside the grant must also be untouched, with no icons written next to the real
    // picture.
    EXPECT_EQ(entriesOf(inHome("Private")), std::vector<std::string>{"secret.png"});
}

// Another program makes a folder under the set's name after the command chose the name and just
// before it creates the folder. After sips fails on the unreadable source, the command removes
// only a folder it made itself: the one that appeared is never taken over and removed.
TEST_F(IconSetTest, AFailedSetRemovesOnlyTheFolderItMade) {
    // Three bytes that are no image make the image tool fail after the set's folder has been
    // created.
    const auto bad = putPicture("photo.png", Bytes{'n', 'o', 't'});
    const auto contested = pictures() + "/photo(Mac)";
    enterGrantedSandbox();
    bool made = false;
    // The hook runs before the simulated file system creates a folder. On the first request for
    // the set's path it creates that folder itself and adds a file. `made` records whether that
    // creation succeeded.
    platform::sim::fs::setBeforeCreateDirectory([&](const std::string& path) {
        if (path == contested && !made) {
            made = fsys::create_directory(contested);
            writeBytes(contested + "/mine.txt", Bytes{'m'});
        }
    });
    app().executeAction(fileRequest("imageToIconSetForMac", bad));
    // The hook is cleared so later tests create their folders normally.
    platform::sim::fs::setBeforeCreateDirectory({});
    // If the hook never fired, the command never reached the folder's creation, and the later
    // check would prove nothing.
    ASSERT_TRUE(made) << "the command never created the set's folder";
    EXPECT_EQ(entriesOf(contested), std::vector<std::string>{"mine.txt"})
        << "a folder the command did not make was filled or removed";
    EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
}

}  // namespace
}  // namespace menuvia::testing
