/*
 * Builds translator addresses whose target language AllIsEnglish chooses: text with no Chinese
 * character goes to Chinese, any other text to English. Both encode the whole text with
 * percentEncodedComponent, which keeps only unreserved bytes and writes every other byte, each
 * byte of a multi-byte UTF-8 character included, as %XX.
 */
#include "service/translation_address.h"

#include <array>

#include "service/text_scan.h"

namespace menuvia::service {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string percentEncodedComponent(std::string_view text) {
    constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                        '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string encoded;
    // Three bytes out per byte in is the most any byte expands to, so one reservation covers the
    // worst case.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // The high and low four bits index the table: a space, byte 0x20, becomes "%20"; "é"
            // in UTF-8 (0xC3 0xA9) becomes "%C3%A9".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string baiduTranslationAddress(std::string_view text) {
    const char* target = AllIsEnglish(text) ? "zh" : "en";
    return std::string("https://") + kBaiduTranslatorHost + "/#auto/" + target + "/" +
           percentEncodedComponent(text);
}

std::string googleTranslationAddress(std::string_view text) {
    const char* target = AllIsEnglish(text) ? "zh-CN" : "en";
    return std::string("https://") + kGoogleTranslatorHost + "/?sl=auto&tl=" + target +
           "&text=" + percentEncodedComponent(text) + "&op=translate";
}

}  // namespace menuvia::service
