#include "menu/finder_late_copies.h"

#include <string>
#include <utility>

#include "menu/finder_answer.h"
#include "platform/log.h"
#include "platform/runloop.h"

namespace menuvia {
namespace {

// Which of the capture's copy keys Finder answered with contents: the items of Command-C (file
// URLs) or the paths of Command-Option-C, the last key's answer.
enum class LateCopy { None, Items, Paths };

LateCopy lateCopyIn(const std::vector<platform::Pasteboard::Item>& items) {
    if (items.empty()) {
        return LateCopy::None;
    }
    bool fileUrls = false;
    for (const auto& item : items) {
        for (const auto& [type, data] : item.entries) {
            fileUrls = fileUrls || type == platform::pasteboard_type::FileURL;
        }
    }
    for (const auto& [type, data] : items.front().entries) {
        if (type == platform::pasteboard_type::String &&
            isPathsAnswer(std::string(data.begin(), data.end()))) {
            return LateCopy::Paths;
        }
    }
    return fileUrls ? LateCopy::Items : LateCopy::None;
}

}  // namespace

void keepLateAnswersOffTheClipboard(std::vector<platform::Pasteboard::Item> personsContents) {
    auto pasteboard = platform::Pasteboard::general();
    for (int read = 0; read < kLateAnswerPollCount; ++read) {
        platform::sleepFor(kLateAnswerPollInterval);
        auto now = pasteboard.snapshot();
        if (now.items.empty() || now.items == personsContents) {
            continue;  // a writer clears before it writes
        }
        const auto copy = lateCopyIn(now.items);
        if (copy == LateCopy::None) {
            personsContents = std::move(now.items);
            continue;
        }
        if (pasteboard.replaceItemsIfUnchanged(personsContents, now.changeCount) &&
            copy == LateCopy::Paths) {
            platform::log::info(
                "Finder answered after the capture had given up; the clipboard is given back");
            return;
        }
    }
    platform::log::info("Finder did not answer the capture's keys in time");
}

}  // namespace menuvia
