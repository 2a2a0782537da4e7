/*
 * Tests the customIcon and cancelCustomIcon commands, which put one icon from the stored
 * "arrOfCustomIcon" list on every selected file or folder, or remove it. The fixture stores three
 * TIFF icons (enabled, disabled, enabled) and gives both items an old icon of a fourth colour. It
 * grants the Work folder before entering the sandbox, so those writes are the test's own. Each
 * test sends an action with a Tag and the selection as a file-URL list, then reads the icons back
 * from the file system, sometimes with the log captured.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/sandbox.h"
#include "tests/app/commands/command_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Value;

// A small opaque picture of one colour, in the TIFF form the icon list stores.
platform::Data tiffOfColour(std::uint8_t red) {
    // A 4×4 bitmap with alpha last has four bytes per pixel, so i steps pixel by pixel and i + 3
    // is alpha. Only red and alpha are set, so the four pictures differ only in their red byte and
    // can be told apart by plain equality.
    auto bitmap = platform::makeBitmap(4, 4, platform::AlphaInfo::Last);
    for (std::size_t i = 0; i < bitmap->pixels.size(); i += 4) {
        bitmap->pixels[i] = red;
        bitmap->pixels[i + 3] = 255;
    }
    // value() throws if encoding fails, so the fixture fails instead of storing empty data.
    return platform::encodeImage(*bitmap, platform::ImageFormat::TIFF).value();
}

// enable is a Value so a test can store the flag as a number or as text.
Value iconRecord(Value enable, platform::Data icon) {
    Value record;
    record.set("enable", std::move(enable));
    record.set("icon", std::move(icon));
    record.set("displayName", "icon.png");
    return record;
}

class CustomIconTest : public CommandTest {
  protected:
    void SetUp() override {
        // A enabled, B disabled, C enabled.
        setStandard("arrOfCustomIcon",
                    platform::Array{iconRecord(Value(1), a_), iconRecord(Value(0), b_),
                                    iconRecord(Value("1"), c_)});
        items_ = {writeFile("Work/one.txt"), makeFolder("Work/Two")};
        for (const auto& item : items_) {
            ASSERT_TRUE(platform::fs::setCustomIcon(item, old_));
        }
        grant(inHome("Work"));
        enterSandbox();
    }

    void customIcon(Value tag) {
        Value action;
        action.set("Action", "customIcon");
        action.set("Tag", std::move(tag));
        action.set("SelectedFilesUrl", fileUrlList(items_, true));
        app().customIcon(action);
    }

    const platform::Data a_ = tiffOfColour(10);
    const platform::Data b_ = tiffOfColour(20);
    const platform::Data c_ = tiffOfColour(30);
    const platform::Data old_ = tiffOfColour(40);
    std::vector<std::string> items_;
};

// Tag 1 is the first enabled icon; disabled records are not counted.
TEST_F(CustomIconTest, TagNamesTheEnabledIcon) {
    struct Case {
        std::int64_t tag;
        const platform::Data* icon;
    };
    // Tag 1 picks A. Tag 2 skips disabled B and picks C. Both cases run on the same items, so the
    // second also shows an icon the command set being replaced.
    const Case cases[] = {{1, &a_}, {2, &c_}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        customIcon(c.tag);
        for (const auto& item : items_) {
            EXPECT_EQ(platform::fs::customIcon(item), *c.icon) << item;
        }
    }
}

// Every tag that names no icon leaves the items without a custom icon; the odd ones say so.
TEST_F(CustomIconTest, TagsWithoutAnIconOnlyRemoveIt) {
    struct Case {
        Value tag;
        bool logged = false;
    };
    // Tag 0 removes the icon without logging. Tag 3 is logged even though a third record exists,
    // because only two records are enabled. The extreme integers, text and data tags are logged
    // too.
    const Case cases[] = {{Value(0), false},
                          {Value(-3), true},
                          {Value(3), true},
                          {Value(INT64_MAX), true},
                          {Value(INT64_MIN), true},
                          {Value("two"), true},
                          {Value(platform::Data{}), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.describe());
        {
            // The test's own setting up is no work of the sandboxed application.
            platform::SandboxExemption exemption;
            for (const auto& item : items_) {
                ASSERT_TRUE(platform::fs::setCustomIcon(item, old_));
            }
        }
        platform::log::Capture log;
        customIcon(c.tag);
        for (const auto& item : items_) {
            EXPECT_FALSE(platform::fs::hasCustomIcon(item)) << item;
        }
        // Only whether anything was logged is compared, not the message.
        EXPECT_EQ(log.count() > 0, c.logged);
    }
}

TEST_F(CustomIconTest, DataThatIsNoPictureOnlyRemovesTheIcon) {
    // Two bytes that decode to no picture.
    setStandard("arrOfCustomIcon", platform::Array{iconRecord(Value(1), {'n', 'o'})});
    platform::log::Capture log;
    customIcon(1);
    for (const auto& item : items_) {
        EXPECT_FALSE(platform::fs::hasCustomIcon(item)) << item;
    }
    EXPECT_TRUE(log.contains("no picture"));
}

// The old icon goes and the new one comes 10 ms later, item by item.
TEST_F(CustomIconTest, NewIconFollowsTheRemovalAfterAPause) {
    const auto start = platform::clock().now();
    customIcon(1);
    // The lower bound grows with the item count: two items give at least 0.02 s.
    EXPECT_GE(platform::clock().now() - start,
              platform::Seconds(0.01 * static_cast<double>(items_.size())));
}

TEST_F(CustomIconTest, CancelRemovesTheIcons) {
    Value action;
    action.set("Action", "cancelCustomIcon");
    // Tag 0 is sent, and the test expects the icons to be removed.
    action.set("Tag", 0);
    action.set("SelectedFilesUrl", fileUrlList(items_));
    app().cancelCustomIcon(action);
    for (const auto& item : items_) {
        EXPECT_FALSE(platform::fs::hasCustomIcon(item)) << item;
    }
}

}  // namespace
}  // namespace menuvia::testing
