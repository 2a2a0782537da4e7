/*
 * Tests the sips tool by running it at its system path and reading the written image's format,
 * size and alpha with the platform image reader. Source images are gradients encoded by the
 * tool_files helpers. A parameterized suite covers -z resampling, including height-before-width
 * order and choosing the format from the output extension or the source content. The other tests
 * cover paths with shell characters, inputs that are not images, special files, keeping an
 * existing output after a failure, replacing the source in place, output folders, and sizes that
 * are not positive.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image.h"
#include "platform/task.h"
#include "tests/support/special_files.h"
#include "tests/support/temp_session.h"
#include "tests/tools/tool_files.h"

namespace menuvia::testing {
namespace {

using platform::ImageFormat;
namespace fs = std::filesystem;

platform::TaskResult sips(const std::vector<std::string>& arguments) {
    platform::TaskOptions options;
    options.captureOutput = true;
    return platform::runTask("/usr/bin/sips", arguments, options);
}

// Runs "sips -z H W SOURCE -o OUTPUT" the way the icon commands do.
platform::TaskResult resample(int height, int width, const fs::path& source,
                              const fs::path& output) {
    // sips takes the height before the width after -z, and the argument order here follows it.
    return sips({"-z", std::to_string(height), std::to_string(width), source.string(), "-o",
                 output.string()});
}

std::optional<platform::ImageProperties> propertiesOf(const fs::path& file) {
    return platform::readImageProperties(fileBytes(file));
}

class SipsTool : public SessionTest {
  protected:
    fs::path home() const { return session_.home(); }
};

struct ResampleCase {
    std::string name;
    ImageFormat sourceFormat;
    bool alpha;
    std::string sourceName;
    std::string outputName;
    int height;
    int width;
    ImageFormat expectedFormat;

    // Lets gtest print the case by its name in failure messages, instead of as raw bytes.
    friend void PrintTo(const ResampleCase& value, std::ostream* out) { *out << value.name; }
};

class SipsResample : public SipsTool, public ::testing::WithParamInterface<ResampleCase> {};

TEST_P(SipsResample, WritesTheResampledImage) {
    const ResampleCase& c = GetParam();
    fs::path source = home() / c.sourceName;
    // Every source is 40 by 30 pixels, so each case either shrinks it or, in "Enlarges", grows it.
    putFile(source, encoded(gradient(40, 30, c.alpha), c.sourceFormat));
    fs::path output = home() / "out" / c.outputName;
    fs::create_directories(output.parent_path());

    platform::TaskResult run = resample(c.height, c.width, source, output);
    ASSERT_TRUE(run.succeeded()) << run.standardError;
    std::optional<platform::ImageProperties> written = propertiesOf(output);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->format, c.expectedFormat);
    EXPECT_EQ(written->width, c.width);
    EXPECT_EQ(written->height, c.height);
    // Alpha survives only when the source had it and the output is not JPEG, since JPEG has no
    // alpha channel.
    EXPECT_EQ(written->hasAlpha, c.alpha && c.expectedFormat != ImageFormat::JPEG);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, SipsResample,
    ::testing::Values(ResampleCase{"PngIcon", ImageFormat::PNG, true, "logo.png", "icon_16x16.png",
                                   16, 16, ImageFormat::PNG},
                      ResampleCase{"JpegToNamedPng", ImageFormat::JPEG, false, "photo.jpg",
                                   "icon_29x29.png", 29, 29, ImageFormat::PNG},
                      ResampleCase{"HeightComesFirst", ImageFormat::PNG, false, "wide.png",
                                   "thumb.jpg", 10, 20, ImageFormat::JPEG},
                      ResampleCase{"UnknownExtensionKeepsSourceFormat", ImageFormat::TIFF, true,
                                   "scan.tiff", "scan.out", 12, 8, ImageFormat::TIFF},
                      ResampleCase{"ContentNotNameDecides", ImageFormat::JPEG, false,
                                   "really-a-jpeg.png", "icon.png", 64, 64, ImageFormat::PNG},
                      ResampleCase{"Enlarges", ImageFormat::PNG, true, "small.png",
                                   "icon_512x512@2x.png", 1024, 1024, ImageFormat::PNG}),
    [](const auto& test) { return test.param.name; });

TEST_F(SipsTool, PathsWithShellCharactersNeedNoQuoting) {
    // Quotes, $, &, ;, |, a backtick and * in the path would all break a shell command line.
    // Passing means the arguments reach the tool unchanged.
    fs::path folder = home() / "Shots (2) 'single' \"double\" $HOME & ; | `x` *";
    fs::path source = folder / "my logo $1 (final).png";
    putFile(source, encoded(gradient(40, 30, true), ImageFormat::PNG));
    fs::path output = folder / "logo(Mac) 2" / "icon_32x32@2x.png";
    fs::create_directories(output.parent_path());

    platform::TaskResult run = resample(64, 64, source, output);
    ASSERT_TRUE(run.succeeded()) << run.standardError;
    ASSERT_TRUE(propertiesOf(output));
    EXPECT_EQ(propertiesOf(output)->width, 64);
}

TEST_F(SipsTool, WritesNothingForAnInputThatIsNotAnImage) {
    fs::path text = home() / "notes.png";
    // Five bytes of text with a .png name, which is not a valid image.
    putFile(text, Bytes{'n', 'o', 't', 'e', 's'});
    fs::path folder = home() / "Folder";
    fs::create_directories(folder);
    fs::path truncated = home() / "cut.png";
    Bytes png = encoded(gradient(40, 30, false), ImageFormat::PNG);
    // Keeping only the first half of a valid PNG gives a file that starts correctly but ends
    // early.
    png.resize(png.size() / 2);
    putFile(truncated, png);

    // A text file, a folder, a cut PNG and a missing file must each fail, name the source on
    // standard error, and create no output.
    for (const fs::path& source : {text, folder, truncated, home() / "missing.png"}) {
        fs::path output = home() / "icon_16x16.png";
        platform::TaskResult run = resample(16, 16, source, output);
        EXPECT_TRUE(run.launched);
        EXPECT_NE(run.exitStatus, 0) << source;
        EXPECT_NE(run.standardError.find(source.filename().string()), std::string::npos)
            << run.standardError;
        EXPECT_FALSE(fs::exists(output)) << source;
    }
}

// Special files are refused without waiting for a writer or reading a device without end.
TEST_F(SipsTool, RefusesSpecialFilesWithoutWaiting) {
    fs::path fifo = home() / "pipe.png";
    // A fifo with no writer would block any open for reading, and /dev/zero never ends. Both must
    // be refused with exit status 1.
    ASSERT_TRUE(makeFifo(fifo.string()));
    for (const fs::path& source : {fifo, fs::path("/dev/zero")}) {
        fs::path output = home() / "icon_16x16.png";
        platform::TaskResult run;
        EXPECT_TRUE(finishesWithoutWaitingOn(fifo.string(), [&] {
            run = resample(16, 16, source, output);
        })) << source;
        EXPECT_EQ(run.exitStatus, 1) << source;
        EXPECT_FALSE(fs::exists(output)) << source;
    }
}

TEST_F(SipsTool, AFailureLeavesAnExistingOutputAlone) {
    fs::path text = home() / "notes.png";
    putFile(text, Bytes{'n', 'o'});
    fs::path output = home() / "icon.png";
    Bytes before = encoded(gradient(8, 8, false), ImageFormat::PNG);
    // After the failure, an existing output must still hold exactly the same bytes.
    putFile(output, before);
    EXPECT_NE(resample(16, 16, text, output).exitStatus, 0);
    EXPECT_EQ(fileBytes(output), before);
}

TEST_F(SipsTool, ReplacesTheImageWhenNoOutputIsGiven) {
    fs::path source = home() / "photo.jpg";
    putFile(source, encoded(gradient(40, 30, false), ImageFormat::JPEG));
    // Without -o the source file itself is replaced: -z 5 7 gives an image 7 wide and 5 high,
    // still in JPEG.
    platform::TaskResult run = sips({"-z", "5", "7", source.string()});
    ASSERT_TRUE(run.succeeded()) << run.standardError;
    EXPECT_EQ(propertiesOf(source)->format, ImageFormat::JPEG);
    EXPECT_EQ(propertiesOf(source)->width, 7);
    EXPECT_EQ(propertiesOf(source)->height, 5);
}

TEST_F(SipsTool, AnOutputFolderReceivesTheImageUnderItsName) {
    fs::path source = home() / "logo.png";
    putFile(source, encoded(gradient(40, 30, true), ImageFormat::PNG));
    fs::path folder = home() / "Icons";
    fs::create_directories(folder);
    // --out names a folder, so the image is written there under the source's file name, and the
    // 40-pixel source stays unchanged.
    platform::TaskResult run = sips({"-z", "16", "16", source.string(), "--out", folder.string()});
    ASSERT_TRUE(run.succeeded()) << run.standardError;
    ASSERT_TRUE(propertiesOf(folder / "logo.png"));
    EXPECT_EQ(propertiesOf(folder / "logo.png")->width, 16);
    EXPECT_EQ(propertiesOf(source)->width, 40);
}

TEST_F(SipsTool, RefusesSizesThatAreNotPositive) {
    fs::path source = home() / "logo.png";
    putFile(source, encoded(gradient(40, 30, true), ImageFormat::PNG));
    for (std::vector<std::string> size :
         {std::vector<std::string>{"0", "16"}, {"16", "-4"}, {"sixteen", "16"}}) {
        platform::TaskResult run =
            sips({"-z", size[0], size[1], source.string(), "-o", (home() / "x.png").string()});
        EXPECT_NE(run.exitStatus, 0) << size[0] << " " << size[1];
        EXPECT_FALSE(fs::exists(home() / "x.png"));
    }
}

}  // namespace
}  // namespace menuvia::testing
