// The provider's handlers, called in this process as the Services deliver a request: the page
// each translator opens, the QR code on the general pasteboard, and the text the speech tool
// receives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/sim/audio/record_log.h"
#include "platform/sim/tools/say/say_log.h"
#include "service/services_provider.h"
#include "tests/platform/qrcode/png_pixels.h"
#if MENUVIA_QR_READER
#include "tests/platform/qrcode/qr_reader.h"
#endif
#include "tests/service/address_parts.h"
#include "tests/support/environment_setting.h"
#include "tests/support/temp_session.h"

namespace menuvia::service {
namespace {

using menuvia::testing::EnvironmentSetting;
using platform::Pasteboard;

class ServicesProviderTest : public menuvia::testing::SessionTest {
  protected:
    // The desktop session starts before a test captures the log: its first start makes the
    // home's usual folders and logs each, which is none of the handlers' doing.
    ServicesProviderTest() { platform::desktop::openedItems(); }
    ~ServicesProviderTest() override { request.release(); }

    // A service pasteboard holding the text, as the asking program leaves it.
    Pasteboard& withText(const std::string& text) {
        request.clearContents();
        request.setString(text);
        return request;
    }

    static std::vector<std::string> openedAddresses() {
        std::vector<std::string> addresses;
        for (const auto& opened : platform::desktop::openedItems()) {
            addresses.push_back(opened.item);
        }
        return addresses;
    }
    static std::vector<std::string> spokenTexts() {
        std::vector<std::string> texts;
        for (const auto& record : platform::sim::readRecords(platform::sim::spokenTextLogFile())) {
            texts.push_back(record.text);
        }
        return texts;
    }

    VXServicesProvider provider;
    Pasteboard request = Pasteboard::withUniqueName();
    std::string error;
    EnvironmentSetting silent_{"MENUVIA_AUDIO", "null"};
    EnvironmentSetting tools_{"MENUVIA_TOOLS_DIR", MENUVIA_TOOLS_DIR};
};

TEST_F(ServicesProviderTest, EachTranslatorOpensItsPageForTheText) {
    provider.translatebyBaidu(withText("Hello"), "", error);
    provider.translatebyGoogle(withText("你好 a&tl=fr"), "", error);
    const auto opened = openedAddresses();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://fanyi.baidu.com/#auto/zh/Hello");
    const auto query = menuvia::testing::queryValues(opened[1]);
    EXPECT_EQ(query.at("tl"), std::vector<std::string>{"en"});
    EXPECT_EQ(query.at("text"), std::vector<std::string>{"你好 a&tl=fr"});
    EXPECT_TRUE(error.empty());
}

TEST_F(ServicesProviderTest, APasteboardWithoutTextChangesNothing) {
    auto general = Pasteboard::general();
    general.clearContents();
    general.setString("kept");
    const auto changes = general.changeCount();
    request.clearContents();
    request.setData({1, 2, 3}, platform::pasteboard_type::PNG);
    const platform::log::Capture log;

    provider.translatebyBaidu(request, "", error);
    provider.translatebyGoogle(request, "", error);
    provider.changeToQRCode(request, "", error);
    provider.readingAloud(request, "", error);

    EXPECT_TRUE(openedAddresses().empty());
    EXPECT_EQ(general.changeCount(), changes);
    EXPECT_EQ(general.string(), "kept");
    EXPECT_TRUE(spokenTexts().empty());
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(ServicesProviderTest, TheQRCodeIsTheOnlyThingOnTheGeneralPasteboard) {
    auto general = Pasteboard::general();
    general.clearContents();
    general.setString("old text");
    const std::string text = "héllo 你好";
    provider.changeToQRCode(withText(text), "", error);

    EXPECT_EQ(general.types(), std::vector<std::string>{platform::pasteboard_type::PNG});
    EXPECT_EQ(general.itemCount(), 1u);
    const auto png = general.data(platform::pasteboard_type::PNG).value_or(platform::Data{});
    ASSERT_GT(png.size(), 26u);
    // IHDR: bit depth 8, colour type 0 (grey, no alpha).
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 0);
    const auto image = menuvia::testing::decodePng(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kQRCodeImageSize);
    EXPECT_EQ(image->height, kQRCodeImageSize);
    for (const auto pixel : image->pixels) {
        ASSERT_TRUE(pixel == 0 || pixel == 255) << int{pixel};
    }
#if MENUVIA_QR_READER
    EXPECT_EQ(menuvia::testing::readQrCode(*image), text);
#endif
}

// The width in pixels of one module of the code in the picture, measured on the top-left
// finder pattern (seven modules wide), and where the symbol starts; 0 when that pattern is not
// a whole number of pixels per module.
struct DrawnModules {
    int size = 0;
    int left = 0;
    int right = 0;  // light columns right of the symbol
};

DrawnModules drawnModules(const platform::QrImage& image) {
    DrawnModules drawn;
    for (int y = 0; y < image.height && drawn.size == 0; ++y) {
        int x = 0;
        while (x < image.width && image.at(x, y) != platform::QrImage::kDark) {
            ++x;
        }
        if (x == image.width) {
            continue;
        }
        drawn.left = x;
        int run = 0;
        while (x + run < image.width && image.at(x + run, y) == platform::QrImage::kDark) {
            ++run;
        }
        drawn.size = run % 7 == 0 ? run / 7 : 0;
        int last = image.width - 1;
        while (last > x && image.at(last, y) != platform::QrImage::kDark) {
            --last;
        }
        drawn.right = image.width - 1 - last;
    }
    return drawn;
}

// Byte capacity of level Q for each symbol version, from the QR code standard's tables.
constexpr int kLevelQBytes[] = {11,   20,   32,   46,   60,   74,   86,   108,  130,  151,
                                177,  203,  241,  258,  292,  322,  364,  394,  442,  482,
                                509,  565,  611,  661,  715,  751,  805,  868,  908,  982,
                                1030, 1112, 1168, 1228, 1283, 1351, 1423, 1499, 1579, 1663};

// Text of exactly that many UTF-8 bytes, mixing one-, two- and three-byte characters.
std::string textOfBytes(std::size_t bytes) {
    const std::string pieces[] = {"Menuvia ", "café ", "你好 ", "naïve, ", "12345 "};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        const std::string& piece = pieces[i % std::size(pieces)];
        text += text.size() + piece.size() <= bytes ? piece : std::string(bytes - text.size(), 'x');
    }
    return text;
}

TEST_F(ServicesProviderTest, TheLongestTextsOfEachSymbolVersionReadBackFromTheSharpPicture) {
    for (int version = 1; version <= 40; ++version) {
        const auto bytes = static_cast<std::size_t>(kLevelQBytes[version - 1]);
        const std::string text = textOfBytes(bytes);
        SCOPED_TRACE(::testing::Message() << "version " << version << ", " << bytes << " bytes");
        provider.changeToQRCode(withText(text), "", error);

        const auto png = Pasteboard::general().data(platform::pasteboard_type::PNG);
        ASSERT_TRUE(png);
        const auto image = menuvia::testing::decodePng(*png);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->width, kQRCodeImageSize);
        ASSERT_EQ(image->height, kQRCodeImageSize);
        EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(), [](auto pixel) {
            return pixel == platform::QrImage::kDark || pixel == platform::QrImage::kLight;
        }));
        // The symbol of this version is 17 + 4 × version modules on a side, plus a quiet zone
        // of four on each side: modules as large as fit whole, and the symbol centred.
        const int modules = 17 + 4 * version;
        const auto drawn = drawnModules(*image);
        EXPECT_EQ(drawn.size, kQRCodeImageSize / (modules + 8));
        EXPECT_EQ(drawn.left + drawn.size * modules + drawn.right, kQRCodeImageSize);
        EXPECT_LE(std::abs(drawn.left - drawn.right), 1);
#if MENUVIA_QR_READER
        // The text is over a kilobyte: say only whether it came back.
        const auto read = menuvia::testing::readQrCode(*image);
        EXPECT_TRUE(read == text) << (read ? "a different text was read" : "no code was found");
#endif
    }
}

TEST_F(ServicesProviderTest, ATextTooLongForACodeLeavesThePasteboardAsItWas) {
    auto general = Pasteboard::general();
    general.clearContents();
    general.setString("kept");
    const auto changes = general.changeCount();
    // Level Q holds at most 1663 bytes.
    for (const auto size : {std::size_t{1664}, std::size_t{1} << 20}) {
        error.clear();
        provider.changeToQRCode(withText(std::string(size, 'x')), "", error);
        EXPECT_EQ(error, "no QR code for a text of " + std::to_string(size) +
                             " bytes (too long for level Q)");
    }
    EXPECT_EQ(general.changeCount(), changes);
    EXPECT_EQ(general.string(), "kept");
}

TEST_F(ServicesProviderTest, TheSpeechToolGetsTheWholeTextAsText) {
    const std::vector<std::string> texts{"-v Alex --help", "--", "two\nlines \"quoted\" $HOME | ;",
                                         std::string("nul\0byte", 8)};
    for (const auto& text : texts) {
        provider.readingAloud(withText(text), "", error);
    }
    EXPECT_EQ(spokenTexts(), texts);
}

// The reason goes back to whoever asked, as the handler's error.
TEST_F(ServicesProviderTest, TextsThatCannotBeServedSayWhy) {
    provider.translatebyGoogle(withText("caf\xe9"), "", error);  // Latin-1, not UTF-8
    EXPECT_EQ(error, "the pasteboard's text is not UTF-8; nothing done");
    error.clear();
    provider.translatebyBaidu(withText(std::string(1 << 20, 'a')), "", error);
    EXPECT_NE(error.find("the text is too long to translate"), std::string::npos) << error;
    error.clear();
    provider.readingAloud(withText("\xff\xfe"), "", error);
    EXPECT_EQ(error, "the pasteboard's text is not UTF-8; nothing done");
    EXPECT_TRUE(openedAddresses().empty());
    EXPECT_TRUE(spokenTexts().empty());
}

TEST(ResizeCodeImage, NothingStaysNothingAndTheSizeIsExact) {
    EXPECT_FALSE(VXServicesProvider::resizeCodeImage(std::nullopt, 200, 200));
    const auto code = VXServicesProvider::generateQRCodeImageWithString("x");
    ASSERT_TRUE(code);
    const auto scaled = VXServicesProvider::resizeCodeImage(code, 200, 120);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 200);
    EXPECT_EQ(scaled->height, 120);
    EXPECT_FALSE(VXServicesProvider::resizeCodeImage(code, -1, 200));
}

}  // namespace
}  // namespace menuvia::service
