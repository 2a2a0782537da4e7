/*
 * Scans a binary property list for dictionary keys whose text holds a NUL character, before the
 * library parses it. It reads the trailer through BinaryLayout and walks every object in the
 * offset table. For each dictionary it looks up the key objects and asks BinaryLayout whether
 * their text holds a NUL. Input that is not a binary property list passes unchecked.
 */
#include "platform/sim/value/binary_key_check.h"

#include <vector>

#include "platform/sim/value/binary_layout.h"

namespace platform::sim {

bool binaryKeysAreReadable(const std::uint8_t* bytes, std::size_t size, std::string& failure) {
    if (!isBinaryPropertyList(bytes, size)) {
        return true;
    }
    BinaryLayout layout(bytes, size);
    if (!layout.readTrailer()) {
        failure = "binary trailer out of bounds";
        return false;
    }
    // Each string object is checked once, however many dictionaries use it as a key.
    std::vector<bool> checked(layout.objectCount(), false);
    for (std::uint64_t index = 0; index < layout.objectCount(); ++index) {
        const auto offset = layout.objectOffset(index);
        if (!offset) {
            failure = "binary object offset out of bounds";
            return false;
        }
        if (layout.typeAt(*offset) != kBinaryDict) {
            continue;
        }
        std::uint64_t count = 0;
        // count is the number of keys. Key references come first in the payload, so only those
        // count references need to fit.
        const auto keys = layout.payload(*offset, count);
        if (!keys || !layout.referencesFit(*keys, count)) {
            failure = "binary dictionary out of bounds";
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto ref = layout.referenceAt(*keys, i);
            const auto keyOffset = ref ? layout.objectOffset(*ref) : std::nullopt;
            if (!keyOffset) {
                failure = "binary dictionary key out of bounds";
                return false;
            }
            if (checked[*ref]) {
                continue;
            }
            checked[*ref] = true;
            bool readable = true;
            // A key object that is not text reports no NUL and passes.
            const bool nul = layout.textHasNul(*keyOffset, readable);
            if (!readable) {
                failure = "binary dictionary key out of bounds";
                return false;
            }
            if (nul) {
                failure = "a dictionary key holds a NUL character";
                return false;
            }
        }
    }
    return true;
}

}  // namespace platform::sim
