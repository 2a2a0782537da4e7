// Selected text handed to MenuviaService: the UTF-8 check, the Chinese-text test and the
// translators' addresses must take any bytes, and the encoded text must decode to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/text_scan.h"
#include "service/translation_address.h"

namespace {

int hexValue(char c) {
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

std::string decoded(std::string_view encoded) {
    std::string text;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%') {
            text += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            text += encoded[i];
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (menuvia::service::isValidUTF8(text)) {
        (void)menuvia::service::AllIsEnglish(text);
    }
    const auto encoded = menuvia::service::percentEncodedComponent(text);
    if (encoded.find_first_of("&=?#/+ ") != std::string::npos || decoded(encoded) != text) {
        std::abort();
    }
    (void)menuvia::service::googleTranslationAddress(text);
    return 0;
}
