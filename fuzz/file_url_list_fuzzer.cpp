// Feeds arbitrary text to the file-URL list reader, as the Finder extension or a stored cut may
// hand it over: every piece gives one entry, and no text crashes the URL parser.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/action_dictionary.h"
#include "platform/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::size_t pieces = 1;
    for (const char c : text) {
        pieces += c == '|' ? 1 : 0;
    }
    if (menuvia::pathsOfFileUrlList(text).size() != pieces) {
        std::abort();
    }
    const auto url = platform::Url::parse(text);
    (void)url.path();
    (void)url.pathExtension();
    (void)url.fileReferenceUrl();
    return 0;
}
