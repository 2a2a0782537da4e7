#pragma once

// What a performed service gave back, as the services tool shows it: the service pasteboard
// when the provider changed it, the general pasteboard when it changed, and the items opened
// meanwhile.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/pasteboard.h"

namespace platform::sim::services_tool {

// The session as it was before the perform.
struct Before {
    std::int64_t servicePasteboardChanges = 0;
    std::int64_t generalPasteboardChanges = 0;
    std::size_t openedItems = 0;
    static Before take(const Pasteboard& servicePasteboard);
};

// Prints the answer; writes the first PNG or TIFF data to outputFile when given (atomically).
// False when the file cannot be written.
bool showAnswer(std::ostream& out, const Before& before, const Pasteboard& servicePasteboard,
                const std::optional<std::string>& outputFile);

}  // namespace platform::sim::services_tool
