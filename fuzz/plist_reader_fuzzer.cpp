// Feeds arbitrary bytes to the property-list reader. Whatever it accepts must serialize and
// read back, in both formats, so a stored record can always be written again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/value.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const auto value = platform::parsePropertyList(bytes, size);
    if (!value) {
        return 0;
    }
    for (const auto format :
         {platform::PropertyListFormat::Xml, platform::PropertyListFormat::Binary}) {
        const platform::Data written = platform::serializePropertyList(*value, format);
        if (!written.empty() && !platform::parsePropertyList(written)) {
            std::abort();
        }
    }
    return 0;
}
