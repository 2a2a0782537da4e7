/*
 * Tests the Image type: loading a file by its content and handing out its pixels, the failure
 * reasons reported for files that are no images, and imageWithInsets, which adds transparent
 * margins or crops. The fixture's put writes test bytes into the session's home folder and returns
 * the path.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "app/image_category.h"
#include "tests/platform/media/image_fixtures.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

using platform::AlphaInfo;

class ImageTest : public SessionTest {
  protected:
    // Writes the bytes under the session's home folder and returns the full path as a string.
    std::string put(const std::string& name, const Bytes& bytes) {
        const auto path = session_.home() / name;
        writeBytes(path, bytes);
        return path.string();
    }
};

TEST_F(ImageTest, LoadsByContentAndHandsOutItsPixels) {
    const auto image =
        Image::initWithContentsOfFile(put("a.png", pngFromStb(testPattern(7, 5, true))));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 7);
    EXPECT_EQ(image->height(), 5);
    const auto pixels = image->CGImage();
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->alphaInfo, AlphaInfo::Last);
    // The pixels must match the generated pattern exactly, so the PNG round trip loses nothing.
    EXPECT_EQ(maxDifference(*pixels, testPattern(7, 5, true)), 0);
}

TEST_F(ImageTest, FilesThatAreNoImagesSayWhy) {
    struct Case {
        std::string name;
        std::string path;
    };
    const Case cases[] = {
        {"missing", (session_.home() / "missing.png").string()},
        {"text", put("text.png", Bytes{'h', 'i'})},
        {"empty", put("empty.jpg", Bytes{})},
        {"folder", session_.home().string()},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Image::initWithContentsOfFile(c.path, &why)) << c.name;
        // Each failure must also fill in a reason. A null return with no reason fails the test.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST_F(ImageTest, InsetsAddATransparentMarginAroundThePicture) {
    struct Case {
        std::string name;
        EdgeInsets insets;
        int width;
        int height;
        int left;  // where the picture's top left corner lands (left, top), in pixels
        int top;
    };
    // The insets run top, left, bottom, right. In "all sides" the width is 6+2+4 = 12 and the
    // height is 4+1+3 = 8, so the picture lands at (2, 1). In "rounded" 0.4 rounds to 0 and 1.6 to
    // 2. Negative insets crop, so "cropping" shows a 4 x 3 window with the picture at (-2, -1).
    const Case cases[] = {
        {"none", {0, 0, 0, 0}, 6, 4, 0, 0},
        {"all sides", {1, 2, 3, 4}, 12, 8, 2, 1},
        {"rounded", {0.4, 1.6, 0, 0}, 8, 4, 2, 0},
        {"cropping", {-1, -2, 0, 0}, 4, 3, -2, -1},
    };
    const auto source = testPattern(6, 4, false);
    const auto image = Image::withBitmap(source);
    ASSERT_TRUE(image);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = image->imageWithInsets(c.insets);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->width(), c.width);
        ASSERT_EQ(result->height(), c.height);
        const auto pixels = result->CGImage();
        ASSERT_TRUE(pixels->hasAlpha());
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const auto* pixel = pixels->row(y) + static_cast<std::size_t>(x) * 4;
                const int sx = x - c.left;
                const int sy = y - c.top;
                // A pixel that maps outside the source belongs to the margin and must be fully
                // transparent.
                if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) {
                    ASSERT_EQ(pixel[3], 0) << x << "," << y;
                    continue;
                }
                const auto* expected = source.row(sy) + static_cast<std::size_t>(sx) * 3;
                ASSERT_EQ(pixel[0], expected[0]) << x << "," << y;
                ASSERT_EQ(pixel[1], expected[1]);
                ASSERT_EQ(pixel[2], expected[2]);
                ASSERT_EQ(pixel[3], 255);
            }
        }
    }
}

TEST_F(ImageTest, InsetsThatLeaveNoPixelsGiveNoImage) {
    const auto image = Image::withBitmap(testPattern(6, 4, true));
    ASSERT_TRUE(image);
    // Left and right insets of -3 leave no width, and a top inset of -4 leaves no height, so
    // neither gives an image. A left margin of 70000 also gives none, rather than a
    // 70006-pixel-wide image.
    EXPECT_FALSE(image->imageWithInsets({0, -3, 0, -3}));
    EXPECT_FALSE(image->imageWithInsets({-4, 0, 0, 0}));
    EXPECT_FALSE(image->imageWithInsets({0, 70000, 0, 0}));
}

}  // namespace
}  // namespace menuvia::testing
