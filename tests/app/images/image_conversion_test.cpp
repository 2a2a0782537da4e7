#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/app/images/image_command_fixture.h"
#include "tests/app/images/image_sources.h"
#include "tests/app/images/independent_readers.h"
#include "tests/support/special_files.h"

namespace menuvia::testing {
namespace {

namespace fsys = std::filesystem;

struct Target {
    std::string action;
    std::string extension;
};

const std::vector<Target>& targets() {
    static const std::vector<Target> list{
        {"convertToWebp", "webp"}, {"convertToJPG", "jpg"}, {"convertToPNG", "png"}};
    return list;
}

std::string withExtension(const std::string& path, const std::string& extension) {
    return fsys::path(path).replace_extension(extension).string();
}

SourceImage sourceNamed(const std::string& fileName) {
    for (auto& source : everySourceFormat()) {
        if (source.fileName == fileName) {
            return source;
        }
    }
    ADD_FAILURE() << "no source " << fileName;
    return {};
}

class ConversionTest : public ImageCommandTest {};

// Files a writer left behind under a temporary name.
std::vector<std::string> temporaryFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fsys::directory_iterator(folder)) {
        if (auto name = entry.path().filename().string(); name.ends_with(".tmp")) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// Every readable format becomes each target beside the source, readable by another program at
// the source's size; transparent parts survive into WebP and PNG.
class ConversionOfEveryFormat : public ImageCommandTest,
                                public ::testing::WithParamInterface<SourceImage> {};

TEST_P(ConversionOfEveryFormat, WritesEachTargetReadableAtTheSourceSize) {
    const SourceImage& source = GetParam();
    const auto path = putPicture(source.fileName, source.make());
    enterGrantedSandbox();
    for (const auto& target : targets()) {
        SCOPED_TRACE(target.action);
        const auto before = entriesOf(pictures());
        app().executeAction(selectionOf(target.action, {path}));
        const auto after = entriesOf(pictures());
        ASSERT_EQ(after.size(), before.size() + 1) << "exactly one new file";
        // A PNG converted to PNG (or a WebP to WebP) cannot take its own name.
        const auto expected = withExtension(path, target.extension);
        const auto output =
            expected == path ? withExtension(path, "") + " 2." + target.extension : expected;
        const auto decoded = decodeIndependently(output);
        ASSERT_TRUE(decoded) << output << " is not a readable " << target.extension;
        EXPECT_EQ(decoded->width, kSourceWidth);
        EXPECT_EQ(decoded->height, kSourceHeight);
        if (target.extension != "jpg") {
            EXPECT_EQ(decoded->hasTransparency(), source.transparent);
        }
        EXPECT_EQ(soundsPlayed().back(), kSoundSuccess);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ConversionOfEveryFormat, ::testing::ValuesIn(everySourceFormat()),
                         sourceTestName);

// The WebP file is the one the reference encoder makes with quality 75 and method 4: lossy, and
// made with exactly those settings (a change of either changes the bytes).
TEST_F(ConversionTest, WebpIsLossyQuality75Method4) {
    enterGrantedSandbox();
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        const auto path = putPicture(alpha ? "clear.png" : "opaque.png", noisyPng(128, 96, alpha));
        app().executeAction(selectionOf("convertToWebp", {path}));
        const auto output = withExtension(path, "webp");
        const auto written = readBytes(output);
        EXPECT_EQ(written, cwebpOutput(path, {"-q", "75", "-m", "4"}));
        for (const auto& other : {std::vector<std::string>{"-q", "75", "-m", "3"},
                                  std::vector<std::string>{"-q", "75", "-m", "5"},
                                  std::vector<std::string>{"-q", "70", "-m", "4"},
                                  std::vector<std::string>{"-q", "75", "-m", "4", "-lossless"}}) {
            EXPECT_NE(written, cwebpOutput(path, other)) << other[1] << " " << other[3];
        }
        const auto report = webpinfoReport(output);
        EXPECT_NE(report.find("Format: Lossy"), std::string::npos) << report;
        EXPECT_NE(report.find(alpha ? "Alpha: 1" : "Alpha: 0"), std::string::npos) << report;
    }
}

// Premultiplied pixels (a tiled TIFF) are divided out before encoding: a half-transparent
// pixel keeps its colour instead of turning dark.
TEST_F(ConversionTest, HalfTransparentColoursKeepTheirBrightness) {
    const auto tiled = sourceNamed("layers.tif");
    const auto path = putPicture(tiled.fileName, tiled.make());
    enterGrantedSandbox();
    for (const auto& target : {std::string("convertToWebp"), std::string("convertToPNG")}) {
        app().executeAction(selectionOf(target, {path}));
    }
    const auto straight = testPattern(kSourceWidth, kSourceHeight, true);
    // The second quarter of the columns is half transparent.
    const int x = kSourceWidth * 3 / 8;
    const int y = kSourceHeight / 2;
    const auto* expected = straight.row(y) + static_cast<std::size_t>(x) * straight.bytesPerPixel();
    for (const auto& output : {withExtension(path, "webp"), withExtension(path, "png")}) {
        SCOPED_TRACE(output);
        const auto decoded = decodeIndependently(output);
        ASSERT_TRUE(decoded);
        EXPECT_NEAR(decoded->pixel(x, y)[3], expected[3], 8);
        for (int component = 0; component < 3; ++component) {
            EXPECT_NEAR(decoded->pixel(x, y)[component], expected[component], 24) << component;
        }
    }
}

TEST_F(ConversionTest, ThreePngsBecomeThreeJpegsBesideThem) {
    std::vector<std::string> paths;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        paths.push_back(putPicture(name, pngOfSize(20, 10, false)));
    }
    enterGrantedSandbox();
    app().executeAction(selectionOf("convertToJPG", paths));
    EXPECT_EQ(entriesOf(pictures()),
              (std::vector<std::string>{"a.jpg", "a.png", "b.jpg", "b.png", "c.jpg", "c.png"}));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{kSoundSuccess});
}

// Names are taken in turn, and nothing already there is replaced.
TEST_F(ConversionTest, TakenNamesGetTheNextNumber) {
    const auto path = putPicture("photo.png", pngOfSize(12, 8, true));
    const auto taken = putPicture("photo.webp", Bytes{'k', 'e', 'e', 'p'});
    enterGrantedSandbox();
    for (int run = 0; run < 2; ++run) {
        app().executeAction(selectionOf("convertToPNG", {path}));
        app().executeAction(selectionOf("convertToWebp", {path}));
    }
    EXPECT_EQ(entriesOf(pictures()),
              (std::vector<std::string>{"photo 2.png", "photo 2.webp", "photo 3.png",
                                        "photo 3.webp", "photo.png", "photo.webp"}));
    EXPECT_EQ(readBytes(taken), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>(4, kSoundSuccess));
}

// The images are encoded side by side but named in the selection's order: sources that want the
// same name get "name", "name 2", ... as one after the other would give them, and the sound
// comes once, at the end. The sources differ in width, so each output shows whose it is.
TEST_F(ConversionTest, SourcesWantingOneNameGetItInSelectionOrder) {
    const std::vector<std::string> extensions{"png", "jpg", "jpeg", "gif",
                                              "bmp", "tif", "tiff", "heic"};
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        paths.push_back(putPicture("shot." + extensions[i], pngOfSize(10 + int(i), 8, false)));
    }
    enterGrantedSandbox();
    app().executeAction(selectionOf("convertToWebp", paths));
    for (std::size_t i = 0; i < extensions.size(); ++i) {
        const auto name = i == 0 ? "shot.webp" : "shot " + std::to_string(i + 1) + ".webp";
        const auto decoded = decodeIndependently((fsys::path(pictures()) / name).string());
        ASSERT_TRUE(decoded) << name;
        EXPECT_EQ(decoded->width, 10 + int(i)) << name;
    }
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{kSoundSuccess});
}

// A selected file that an earlier conversion of the same run writes is converted as written.
TEST_F(ConversionTest, ASourceMadeEarlierInTheRunIsConvertedAsWritten) {
    const auto png = putPicture("made.png", pngOfSize(14, 6, false));
    const auto jpeg = (fsys::path(pictures()) / "made.jpg").string();
    enterGrantedSandbox();
    app().executeAction(selectionOf("convertToJPG", {png, jpeg}));
    EXPECT_EQ(entriesOf(pictures()),
              (std::vector<std::string>{"made 2.jpg", "made.jpg", "made.png"}));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{kSoundSuccess});
}

// Everything selected counts: folders and other files are not converted, so the run ends with
// the failure sound even when every image was written.
TEST_F(ConversionTest, FoldersAndOtherFilesEndWithTheFailureSound) {
    struct Case {
        std::string name;
        std::vector<std::string> selection;
        std::size_t written;
    };
    const auto image = putPicture("one.png", pngOfSize(8, 8, false));
    const auto folder = pictures() + "/Album";
    fsys::create_directories(folder);
    const auto text = putPicture("notes.txt", Bytes{'h', 'i'});
    const Case cases[] = {
        {"image and folder", {image, folder}, 1},
        {"folder first", {folder, image}, 1},
        {"image and text", {image, text}, 1},
        {"only other files", {text, folder}, 0},
    };
    enterGrantedSandbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = entriesOf(pictures()).size();
        app().executeAction(selectionOf("convertToJPG", c.selection));
        EXPECT_EQ(entriesOf(pictures()).size(), before + c.written);
        EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
        for (const auto& jpeg : {pictures() + "/one.jpg", pictures() + "/one 2.jpg"}) {
            if (fsys::exists(jpeg)) {
                EXPECT_TRUE(decodeWithDjpeg(jpeg)) << jpeg;
            }
        }
    }
    EXPECT_FALSE(fsys::exists(folder + ".jpg"));
}

// A FIFO named like an image is no image: the run ends with the failure sound at once instead
// of waiting for a writer.
TEST_F(ConversionTest, AFifoNamedLikeAnImageFailsWithoutWaiting) {
    const auto fifo = pictures() + "/pipe.png";
    fsys::create_directories(pictures());
    ASSERT_TRUE(makeFifo(fifo));
    enterGrantedSandbox();
    for (const auto& target : targets()) {
        SCOPED_TRACE(target.action);
        const auto before = entriesOf(pictures());
        EXPECT_TRUE(finishesWithoutWaitingOn(
            fifo, [&] { app().executeAction(selectionOf(target.action, {fifo})); }));
        EXPECT_EQ(entriesOf(pictures()), before);
        EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
    }
}

// Files that claim to be images but cannot be read: no output, no crash, the failure sound;
// a readable image in the same selection is still converted.
class UnreadableImage : public ImageCommandTest,
                        public ::testing::WithParamInterface<SourceImage> {};

TEST_P(UnreadableImage, IsSkippedAndTheRunFails) {
    const auto bad = putPicture(GetParam().fileName, GetParam().make());
    const auto good = putPicture("good.png", pngOfSize(8, 8, true));
    enterGrantedSandbox();
    for (const auto& target : targets()) {
        SCOPED_TRACE(target.action);
        const auto before = entriesOf(pictures());
        app().executeAction(selectionOf(target.action, {bad}));
        EXPECT_EQ(entriesOf(pictures()), before) << "nothing written";
        EXPECT_EQ(soundsPlayed().back(), kSoundFailure);

        app().executeAction(selectionOf(target.action, {bad, good}));
        EXPECT_EQ(entriesOf(pictures()).size(), before.size() + 1);
        EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
        EXPECT_EQ(temporaryFilesIn(pictures()), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(BadFiles, UnreadableImage, ::testing::ValuesIn(unreadableImages()),
                         sourceTestName);

// The content decides the format, not the name: a JPEG named .png is read as the JPEG it is.
TEST_F(ConversionTest, ImagesAreReadByTheirContent) {
    const auto path = putPicture("really-a-jpeg.png", jpegFromStb(testPattern(16, 12, false), 90));
    enterGrantedSandbox();
    app().executeAction(selectionOf("convertToWebp", {path}));
    const auto decoded = decodeWithDwebp(pictures() + "/really-a-jpeg.webp");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(soundsPlayed().back(), kSoundSuccess);
}

TEST_F(ConversionTest, OnePixelImageConvertsToEveryTarget) {
    const auto path = putPicture("dot.png", pngOfSize(1, 1, false));
    enterGrantedSandbox();
    for (const auto& target : targets()) {
        SCOPED_TRACE(target.action);
        app().executeAction(selectionOf(target.action, {path}));
        EXPECT_EQ(soundsPlayed().back(), kSoundSuccess);
    }
    for (const auto& output :
         {pictures() + "/dot.webp", pictures() + "/dot.jpg", pictures() + "/dot 2.png"}) {
        const auto decoded = decodeIndependently(output);
        ASSERT_TRUE(decoded) << output;
        EXPECT_EQ(decoded->width, 1);
        EXPECT_EQ(decoded->height, 1);
    }
    EXPECT_TRUE(pngcheckPasses(pictures() + "/dot 2.png"));
}

TEST_F(ConversionTest, NamesWithShellCharactersWork) {
    const std::string name = "my \"best\" (shot) $HOME 'x'.png";
    const auto path = putPicture("a $b (c) 'd'/" + name, pngOfSize(10, 6, false));
    grant(fsys::path(path).parent_path().string());
    enterSandbox();
    app().executeAction(selectionOf("convertToWebp", {path}));
    EXPECT_TRUE(decodeWithDwebp(withExtension(path, "webp")));
    EXPECT_EQ(soundsPlayed().back(), kSoundSuccess);
}

// The person refuses access in the panel: nothing is written and no sound plays.
TEST_F(ConversionTest, RefusedAccessDoesNothing) {
    const auto path = putPicture("private.png", pngOfSize(8, 8, false));
    enterSandbox();
    user().expectOpenPanel().cancel();
    const auto before = entriesOf(pictures());
    app().executeAction(selectionOf("convertToPNG", {path}));
    EXPECT_EQ(entriesOf(pictures()), before);
    EXPECT_TRUE(soundsPlayed().empty());
}

// The sandbox decides too: a grant of the first file alone does not let results be written
// beside it, and the run says so with the failure sound.
TEST_F(ConversionTest, AGrantOfTheFileAloneCannotWriteBesideIt) {
    const auto path = putPicture("single.png", pngOfSize(8, 8, false));
    grant(path);
    enterSandbox();
    app().executeAction(selectionOf("convertToJPG", {path}));
    EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"single.png"});
    EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
}

// A GIF of a few dozen bytes whose logical screen is 16384 x 16384 (within the platform's pixel
// limit, beyond WebP's) and whose one frame is a single pixel.
Bytes gifWithAHugeCanvas() {
    return {'G',  'I', 'F',  '8',  '9', 'a', 0x00, 0x40, 0x00, 0x40,
            0x80, 0,   0,                                          // screen, 2 colours
            0,    0,   0,    255,  255, 255,                       // colour table
            0x2C, 0,   0,    0,    0,   1,   0,    1,    0,    0,  // 1 x 1 frame
            2,    2,   0x44, 0x01, 0,                              // clear, 0, end
            0x3B};
}

// A few bytes of GIF asking for a gigabyte of canvas are refused before anything is allocated,
// whatever the target.
TEST_F(ConversionTest, AGifCanvasItsDataCannotPaintIsRefused) {
    const auto path = putPicture("huge.gif", gifWithAHugeCanvas());
    enterGrantedSandbox();
    for (const auto& target : targets()) {
        SCOPED_TRACE(target.action);
        const platform::log::Capture log;
        app().executeAction(selectionOf(target.action, {path}));
        EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"huge.gif"});
        EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
        EXPECT_TRUE(log.contains("(16384 x 16384 pixels) is far larger than 35 bytes"));
    }
}

// The size is read from the headers and held against WebP's limit before anything is decoded.
TEST_F(ConversionTest, AnImageTooLargeForWebpIsRefusedBeforeDecoding) {
    const auto path = putPicture("wide.png", pngOfSize(16384, 1, false));
    enterGrantedSandbox();
    const platform::log::Capture log;
    app().executeAction(selectionOf("convertToWebp", {path}));
    EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"wide.png"});
    EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
    EXPECT_TRUE(log.contains("the image is too large for webp (16384 x 1 pixels"));
}

// A small PNG whose header announces the largest picture WebP can hold: the decoded picture and
// the encoder's copy would take gigabytes, so the size in the header turns it away in words a
// person can read, before any pixel is decoded.
TEST_F(ConversionTest, APictureTooLargeToConvertToWebpInMemoryIsRefusedBeforeDecoding) {
    Bytes claiming = pngOfSize(2, 2, false);
    for (std::size_t offset : {16U, 20U}) {  // the header's width and height, big-endian
        claiming[offset + 2] = 0x3F;
        claiming[offset + 3] = 0xFF;
    }
    const auto path = putPicture("claiming.png", claiming);
    enterGrantedSandbox();
    const platform::log::Capture log;
    app().executeAction(selectionOf("convertToWebp", {path}));
    EXPECT_EQ(entriesOf(pictures()), std::vector<std::string>{"claiming.png"});
    EXPECT_EQ(soundsPlayed().back(), kSoundFailure);
    EXPECT_TRUE(
        log.contains("the image is too large for webp (16383 x 16383 pixels need 2048 MiB "
                     "of memory; a picture may take at most 1024 MiB)"));
}

TEST_F(ConversionTest, ARequestWithoutFileUrlsIsLoggedAndDoesNothing) {
    enterGrantedSandbox();
    platform::Value request;
    request.set("Action", "convertToPNG");
    request.set("SelectedFilesUrl", "not a url|neither");
    platform::log::Capture log;
    app().executeAction(request);
    EXPECT_TRUE(entriesOf(pictures()).empty());
    // Refused where it enters, before the command runs: no sound.
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(soundsPlayed().empty());
}

}  // namespace
}  // namespace menuvia::testing
