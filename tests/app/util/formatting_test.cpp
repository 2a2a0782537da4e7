/*
 * Checks four display formatters against tables of inputs: German names for the standard home
 * folders, byte sizes, durations and disk sizes. Only the exact home path plus a standard folder
 * name, or the literal "Undefined", is renamed. Every other path, including one with a trailing
 * slash or a tilde, comes back unchanged. The fixture supplies the home folder the cases are built
 * from.
 */
#include "app/util/formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

class Formatting : public UtilTest {};

TEST_F(Formatting, StandardHomeFoldersGetTheirLocalizedNames) {
    struct Case {
        std::string path;
        std::string name;
    };
    const std::string h = home();
    const Case cases[] = {
        {h + "/Downloads", "Heruntergeladen"},
        {h + "/Pictures", "Bilder"},
        {h + "/Music", "Musik"},
        {h + "/Movies", "Filme"},
        {h + "/Desktop", "Schreibtisch"},
        {h + "/Documents", "Dokumente"},
        {"Undefined", "Nicht festgelegt"},
        // Only the exact paths are named.
        {h + "/Desktop/", h + "/Desktop/"},
        {"~/Desktop", "~/Desktop"},
        {h + "/Desktop/Projects", h + "/Desktop/Projects"},
        {h + "/Public", h + "/Public"},
        {h, h},
        {"/Users/someone-else/Desktop", "/Users/someone-else/Desktop"},
        {"undefined", "undefined"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localizedFolderName(c.path), c.name) << c.path;
    }
}

TEST_F(Formatting, ByteSizesStepInThousands) {
    struct Case {
        double bytes;
        const char* text;
    };
    // Bytes stay bytes up to and including 1000, and each unit switches only above its thousand
    // step, so 1000000 reads 1000.0 KB but 1000001 reads 1.0 MB. Zero, negatives and NaN all read
    // Null Byte, and bytes are rounded to whole numbers (999.4 gives 999). Higher units keep one
    // decimal, and GB is the last unit (12345678901234 gives 12345.7 GB).
    const Case cases[] = {
        {0, "Null Byte"},       {-5, "Null Byte"},
        {NAN, "Null Byte"},     {1, "1 Byte"},
        {999.4, "999 Byte"},    {1000, "1000 Byte"},
        {1001, "1.0 KB"},       {1550, "1.6 KB"},
        {1000000, "1000.0 KB"}, {1000001, "1.0 MB"},
        {2500000, "2.5 MB"},    {1000000000, "1000.0 MB"},
        {1500000000, "1.5 GB"}, {12345678901234, "12345.7 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formattedByteSize(c.bytes), c.text) << c.bytes;
    }
}

TEST_F(Formatting, DurationsNameHoursMinutesAndSeconds) {
    struct Case {
        int seconds;
        const char* text;
    };
    // Every part ends in a space and the unit words are never singular. Once a larger unit shows,
    // each smaller one follows even at zero, and hours never roll into days, so 90061 is 25 hours,
    // 1 minute and 1 second.
    const Case cases[] = {
        {0, "0 Sekunden "},
        {59, "59 Sekunden "},
        {60, "1 Minuten 0 Sekunden "},
        {125, "2 Minuten 5 Sekunden "},
        {3599, "59 Minuten 59 Sekunden "},
        {3600, "1 Stunden 0 Minuten 0 Sekunden "},
        {3725, "1 Stunden 2 Minuten 5 Sekunden "},
        {90061, "25 Stunden 1 Minuten 1 Sekunden "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formattedDuration(c.seconds), c.text) << c.seconds;
    }
}

TEST_F(Formatting, DiskSizesUseMegabytesThenGigabytesThenTerabytes) {
    struct Case {
        float megabytes;
        const char* size;
        const char* unit;
    };
    // Bounds are inclusive as with bytes: 1000 MB stays MB with one decimal. 1536 becomes 1.536
    // and then 1.54 GB with two decimals, and TB begins only above 1000000 MB.
    const Case cases[] = {
        {0, "0.0", "MB"},           {512.25f, "512.2", "MB"}, {1000, "1000.0", "MB"},
        {1000.5f, "1.00", "GB"},    {1536, "1.54", "GB"},     {999999, "1000.00", "GB"},
        {1000000, "1000.00", "GB"}, {1000001, "1.00", "TB"},  {2500000, "2.50", "TB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.megabytes);
        const auto info = diskSizeDisplayInfo(c.megabytes);
        EXPECT_EQ(info["DisplaySize"], platform::Value(c.size));
        EXPECT_EQ(info["Unit"], platform::Value(c.unit));
        // The result holds exactly the two keys and nothing else.
        EXPECT_EQ(info.size(), 2u);
    }
}

}  // namespace
}  // namespace menuvia
