// Feeds arbitrary property lists to the readers every command uses on its action dictionary: the
// dispatch lookup, the path check at the door, the typed readers and the file-URL lists they
// carry. None may crash, a list must keep one path per piece, and what passes the door holds
// absolute paths only.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/action_dictionary.h"
#include "app/action_dispatch.h"
#include "platform/value.h"
#include "rules/home_relative_path.h"

namespace {

void readEveryKey(const platform::Value& action) {
    (void)menuvia::describeActionName(action);
    if (const auto* name = action["Action"].string()) {
        (void)menuvia::dispatchedCommand(*name);
        (void)menuvia::openInApplicationName(*name);
    }
    const auto* entries = action.dictionary();
    if (entries == nullptr) {
        return;
    }
    if (const auto checked = menuvia::withCheckedPaths(action)) {
        for (const char* key : {"Path", "ToPath", "File", "PasteInPath"}) {
            const auto* path = (*checked)[key].string();
            if (path != nullptr && !path->empty() && !path->starts_with('/')) {
                std::abort();
            }
        }
    }
    for (const auto& [key, value] : *entries) {
        (void)menuvia::readString(action, key);
        (void)menuvia::readInteger(action, key);
        if (const auto* text = value.string()) {
            (void)menuvia::absolutePathFromHomeRelative(*text);
            const auto urls = menuvia::urlsOfFileUrlList(*text);
            if (menuvia::pathsOfUrls(urls).size() != urls.size()) {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (const auto action = platform::parsePropertyList(bytes, size)) {
        readEveryKey(*action);
    }
    return 0;
}
