// The provider's handlers, called in this process as the Services deliver a request: the page
// each translator opens, the QR code on the general pasteboard, and the text the speech tool
// receives.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/sim/audio/record_log.h"
#include "platform/sim/tools/say/say_log.h"
#include "service/services_provider.h"
#include "tests/platform/qrcode/qr_reader.h"
#include "tests/service/address_parts.h"
#include "tests/support/environment_setting.h"
#include "tests/support/temp_session.h"

namespace menuvia::service {
namespace {

using menuvia::testing::EnvironmentSetting;
using platform::Pasteboard;

class ServicesProviderTest : public menuvia::testing::SessionTest {
  protected:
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
    EXPECT_EQ(menuvia::testing::readQrCode(*image), text);
}

TEST_F(ServicesProviderTest, ATextTooLongForACodeLeavesThePasteboardAsItWas) {
    auto general = Pasteboard::general();
    general.clearContents();
    general.setString("kept");
    const auto changes = general.changeCount();
    const platform::log::Capture log;
    // Level Q holds at most 1663 bytes.
    for (const auto size : {std::size_t{1664}, std::size_t{1} << 20}) {
        provider.changeToQRCode(withText(std::string(size, 'x')), "", error);
    }
    EXPECT_EQ(general.changeCount(), changes);
    EXPECT_EQ(general.string(), "kept");
    EXPECT_EQ(log.count(), 2u);
    EXPECT_TRUE(error.empty());
}

TEST_F(ServicesProviderTest, TheSpeechToolGetsTheWholeTextAsText) {
    const std::vector<std::string> texts{"-v Alex --help", "--", "two\nlines \"quoted\" $HOME | ;",
                                         std::string("nul\0byte", 8)};
    for (const auto& text : texts) {
        provider.readingAloud(withText(text), "", error);
    }
    EXPECT_EQ(spokenTexts(), texts);
}

TEST_F(ServicesProviderTest, TextsThatCannotBeServedAreLoggedOnce) {
    const platform::log::Capture log;
    provider.translatebyGoogle(withText("caf\xe9"), "", error);  // Latin-1, not UTF-8
    EXPECT_EQ(log.count(), 1u);
    provider.translatebyBaidu(withText(std::string(1 << 20, 'a')), "", error);
    EXPECT_EQ(log.count(), 2u);
    provider.readingAloud(withText("\xff\xfe"), "", error);
    EXPECT_EQ(log.count(), 3u);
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
