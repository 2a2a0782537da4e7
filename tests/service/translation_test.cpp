// The translators' addresses: the target language the text decides, and the text coming back
// exactly when the page decodes its component.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/text_scan.h"
#include "service/translation_address.h"
#include "tests/service/address_parts.h"

namespace menuvia::service {
namespace {

using testing::fragmentText;
using testing::queryValues;

struct LanguageCase {
    const char* name;
    std::string text;
    bool english;  // no Chinese character: the target is Chinese
};

// U+4E00 itself does not count, while U+4E01 and U+9FFE do and U+9FFF does not. Kana, Hebrew, a
// combining mark and a code point outside the basic plane therefore leave a text "English".
TEST(AllIsEnglish, OnlyUnitsFrom4E01To9FFECount) {
    const std::vector<LanguageCase> cases{
        {"empty", "", true},
        {"latin", "Hello, world", true},
        {"U+4E00 alone", "\u4E00", true},
        {"U+4E01", "\u4E01", false},
        {"U+9FFE", "a\u9FFE", false},
        {"U+9FFF", "\u9FFF", true},
        {"chinese after latin", "héllo 你好", false},
        {"japanese kana", "ひらがな", true},
        {"right-to-left and combining", "שלום e\u0301", true},
        {"outside the plane", "\U0001F600", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AllIsEnglish(c.text), c.english) << c.name;
    }
}

TEST(IsValidUTF8, RefusesWhatNoTextHolds) {
    EXPECT_TRUE(isValidUTF8("héllo 你好 \U0001F600"));
    // An embedded NUL byte is still valid UTF-8.
    EXPECT_TRUE(isValidUTF8(std::string("a\0b", 3)));
    // Each bad string breaks a different UTF-8 rule. On a failure its bytes are printed.
    for (const std::string bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"}) {
        EXPECT_FALSE(isValidUTF8(bad)) << ::testing::PrintToString(bad);
    }
}

// A text with a counted character targets English. Any other text, including the empty one and
// U+4E00, targets Chinese: zh in the Baidu address, zh-CN in the Google address.
TEST(TranslationAddress, TheTargetFollowsTheText) {
    EXPECT_EQ(baiduTranslationAddress("hello"), "https://fanyi.baidu.com/#auto/zh/hello");
    // The text is escaped byte by byte as UTF-8, so the two characters become six escapes.
    EXPECT_EQ(baiduTranslationAddress("你好"),
              "https://fanyi.baidu.com/#auto/en/%E4%BD%A0%E5%A5%BD");
    EXPECT_EQ(baiduTranslationAddress(""), "https://fanyi.baidu.com/#auto/zh/");
    EXPECT_EQ(googleTranslationAddress("hello"),
              "https://translate.google.com/?sl=auto&tl=zh-CN&text=hello&op=translate");
    EXPECT_EQ(googleTranslationAddress("\u4E01"),
              "https://translate.google.com/?sl=auto&tl=en&text=%E4%B8%81&op=translate");
    EXPECT_EQ(googleTranslationAddress("\u4E00"),
              "https://translate.google.com/?sl=auto&tl=zh-CN&text=%E4%B8%80&op=translate");
}

TEST(TranslationAddress, AnyTextComesBackExactly) {
    const std::vector<std::string> texts{"C++ & C#",
                                         "a=b?c/d",
                                         "100%",
                                         "a&tl=fr",
                                         "line one\nline two",
                                         "tab\there",
                                         "#hash/slash",
                                         "~-._ unreserved",
                                         "+plus+",
                                         "שלום e\u0301",
                                         std::string("nul\0byte", 8),
                                         "%E4%BD%A0 already escaped",
                                         "héllo 你好"};
    // After its query or fragment is decoded, each text must come back byte for byte. The query
    // must keep a single tl even when the text holds "&tl=fr".
    for (const auto& text : texts) {
        const auto google = queryValues(googleTranslationAddress(text));
        EXPECT_EQ(google.at("text"), std::vector<std::string>{text}) << text;
        EXPECT_EQ(google.at("tl").size(), 1u) << text;
        EXPECT_EQ(google.at("sl"), std::vector<std::string>{"auto"});
        EXPECT_EQ(google.at("op"), std::vector<std::string>{"translate"});
        EXPECT_EQ(fragmentText(baiduTranslationAddress(text)), text) << text;
    }
}

TEST(PercentEncodedComponent, LeavesOnlyTheUnreservedCharacters) {
    EXPECT_EQ(percentEncodedComponent("AZaz09-._~"), "AZaz09-._~");
    // Every reserved character and the percent sign itself are escaped, with uppercase hex.
    EXPECT_EQ(percentEncodedComponent(" !\"#$&'()*+,/:;=?@[]%"),
              "%20%21%22%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D%25");
    // Control characters and bytes above ASCII are escaped as well, each byte on its own.
    EXPECT_EQ(percentEncodedComponent("\n\xff"), "%0A%FF");
}

}  // namespace
}  // namespace menuvia::service
