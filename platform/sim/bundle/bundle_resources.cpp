#include <array>
#include <cctype>
#include <cstddef>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/sim/bundle/bundle_state.h"

namespace platform {
namespace {

constexpr std::array<std::string_view, 10> kImageTypes = {"png",  "tiff", "tif", "icns", "jpg",
                                                          "jpeg", "gif",  "bmp", "heic", "webp"};

// A relative path that stays inside the folder it is joined to: no root, no "..", no empty
// name. Resource names can come from stored records, so they must not reach other files.
bool staysInside(const std::filesystem::path& relative) {
    if (relative.empty() || relative.has_root_path()) {
        return false;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// One component that names an entry of the folder it is joined to ("." and ".." do not).
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::filesystem::path resourceFileName(std::string_view name, std::string_view type) {
    std::string file(name);
    if (!type.empty()) {
        file += '.';
        file += type;
    }
    return std::filesystem::path(file);
}

bool hasImageExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::string extension(name.substr(dot + 1));
    for (auto& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const auto type : kImageTypes) {
        if (extension == type) {
            return true;
        }
    }
    return false;
}

// Listed on the first look-up; the folder is resourcePath()'s.
const sim::ResourceIndex& resourceIndex(Bundle::State& state) {
    std::call_once(state.resourcesIndexed,
                   [&] { state.resources.emplace(state.contents / "Resources"); });
    return *state.resources;
}

constexpr std::size_t kPlainImagesKept = 1024;

// Every menu item asks, mostly for images that are not there: answered by name alone, from
// the resource lists, and remembered. The resources of a built bundle do not change while it
// runs.
std::optional<std::filesystem::path> plainImage(Bundle::State& state, std::string_view name) {
    {
        const std::lock_guard lock(state.plainImagesMutex);
        if (const auto known = state.plainImages.find(name); known != state.plainImages.end()) {
            return known->second;
        }
    }
    const auto& resources = resourceIndex(state);
    std::optional<std::filesystem::path> found;
    if (hasImageExtension(name)) {
        found = resources.findPlainName(name);
    }
    std::string file(name);
    for (auto type = kImageTypes.begin(); !found && type != kImageTypes.end(); ++type) {
        file.resize(name.size());
        file += '.';
        file += *type;
        found = resources.findPlainName(file);
    }
    const std::lock_guard lock(state.plainImagesMutex);
    // Names can come from stored records; a long run does not keep every one ever asked for.
    if (state.plainImages.size() >= kPlainImagesKept) {
        state.plainImages.clear();
    }
    state.plainImages.emplace(std::string(name), found);
    return found;
}

}  // namespace

namespace sim {

std::optional<std::filesystem::path> findInResources(const std::filesystem::path& resources,
                                                     const std::filesystem::path& relative) {
    std::error_code ignored;
    if (auto direct = resources / relative; std::filesystem::exists(direct, ignored)) {
        return direct;
    }
    for (const auto language : sim::kLanguageFolders) {
        if (auto localized = resources / language / relative;
            std::filesystem::exists(localized, ignored)) {
            return localized;
        }
    }
    return std::nullopt;
}

}  // namespace sim

std::filesystem::path Bundle::resourcePath() const {
    return state_->contents / "Resources";
}

std::filesystem::path Bundle::builtInPlugInsPath() const {
    return state_->contents / "PlugIns";
}

std::optional<std::filesystem::path> Bundle::executablePath() const {
    const auto* name = infoValue("CFBundleExecutable").string();
    if (name == nullptr || name->empty()) {
        return std::nullopt;
    }
    const std::filesystem::path file(*name);
    if (!staysInside(file) || file.has_parent_path()) {
        log::warning("bundle {} names an executable outside its MacOS folder: {}",
                     state_->path.string(), *name);
        return std::nullopt;
    }
    return state_->contents / "MacOS" / file;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name,
                                                             std::string_view type,
                                                             std::string_view subfolder) const {
    const auto relative = std::filesystem::path(subfolder) / resourceFileName(name, type);
    if (name.empty() || !staysInside(relative)) {
        log::warning("refused resource name \"{}\" (type \"{}\") of bundle {}", name, type,
                     state_->path.string());
        return std::nullopt;
    }
    auto found = resourceIndex(*state_).find(relative);
    if (!found) {
        log::warning("bundle {} has no resource {}", state_->path.string(), relative.string());
    }
    return found;
}

std::optional<std::filesystem::path> Bundle::pathForImageResource(std::string_view name) const {
    if (isPlainName(name)) {
        if (auto found = plainImage(*state_, name)) {
            return found;
        }
        log::debug("bundle {} has no image named {}", state_->path.string(), name);
        return std::nullopt;
    }
    const std::filesystem::path base(name);
    if (name.empty() || !staysInside(base)) {
        log::warning("refused image name \"{}\" of bundle {}", name, state_->path.string());
        return std::nullopt;
    }
    const auto& resources = resourceIndex(*state_);
    if (hasImageExtension(name)) {
        if (auto found = resources.find(base)) {
            return found;
        }
    }
    for (const auto type : kImageTypes) {
        if (auto found = resources.find(resourceFileName(name, type))) {
            return found;
        }
    }
    // Many callers probe for an image and fall back to another source, so a miss is routine.
    log::debug("bundle {} has no image named {}", state_->path.string(), name);
    return std::nullopt;
}

}  // namespace platform
