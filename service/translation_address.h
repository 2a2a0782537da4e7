#pragma once

// The addresses of the two web translators for a selected text. The text travels as one
// percent-encoded component, so whatever it holds ("&", "=", "#", "/", "%", a newline) comes back
// unchanged when the page decodes the query value or the fragment's last segment.

#include <string>
#include <string_view>

namespace menuvia::service {

inline constexpr const char* kBaiduTranslatorHost = "fanyi.baidu.com";
inline constexpr const char* kGoogleTranslatorHost = "translate.google.com";

// Every byte but A–Z a–z 0–9 - . _ ~ as "%XX" (upper-case hexadecimal).
std::string percentEncodedComponent(std::string_view text);

// "https://<host>/#auto/zh/<text>" for a text without a Chinese character, "/#auto/en/" with one.
std::string baiduTranslationAddress(std::string_view text);
// "https://<host>/?sl=auto&tl=zh-CN&text=<text>&op=translate", "tl=en" for a Chinese text.
std::string googleTranslationAddress(std::string_view text);

}  // namespace menuvia::service
