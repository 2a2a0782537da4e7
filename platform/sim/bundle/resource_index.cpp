#include "platform/sim/bundle/resource_index.h"

#include <system_error>
#include <utility>

#include "platform/sim/bundle/bundle_state.h"

namespace platform::sim {
namespace {

// The names of the entries in folder that exist as findInResources asks: a symbolic link counts
// when what it leads to is there.
std::set<std::string, std::less<>> existingNames(const std::filesystem::path& folder) {
    std::set<std::string, std::less<>> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (it->exists(ignored)) {
            names.insert(it->path().filename().string());
        }
    }
    return names;
}

// One component that names an entry of the folder it is joined to ("." and ".." do not).
bool isPlainName(const std::filesystem::path& relative) {
    const std::string text = relative.native();
    return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

}  // namespace

ResourceIndex::ResourceIndex(std::filesystem::path resources) : resources_(std::move(resources)) {
    names_[0] = existingNames(resources_);
    for (std::size_t i = 0; i < kLanguageFolders.size(); ++i) {
        names_[i + 1] = existingNames(resources_ / kLanguageFolders[i]);
    }
}

std::optional<std::filesystem::path> ResourceIndex::find(
    const std::filesystem::path& relative) const {
    if (!isPlainName(relative)) {
        return findInResources(resources_, relative);
    }
    return findPlainName(relative.native());
}

std::optional<std::filesystem::path> ResourceIndex::findPlainName(std::string_view name) const {
    if (names_[0].contains(name)) {
        return resources_ / name;
    }
    for (std::size_t i = 0; i < kLanguageFolders.size(); ++i) {
        if (names_[i + 1].contains(name)) {
            return resources_ / kLanguageFolders[i] / name;
        }
    }
    return std::nullopt;
}

}  // namespace platform::sim
