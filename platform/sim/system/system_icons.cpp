// The system's icon files, shipped with the platform in a folder of their own.

#include <cstdlib>
#include <span>
#include <system_error>

#include "platform/bundle.h"
#include "platform/log.h"
#include "platform/sim/system/icon_file.h"
#include "platform/sim/value/atomic_file.h"
#include "platform/system.h"

namespace platform::system {
namespace {

constexpr const char* kIconsFolderVariable = "MENUVIA_SYSTEM_ICONS_DIR";
constexpr const char* kIconsFolderName = "system-icons";

// $MENUVIA_SYSTEM_ICONS_DIR, else the folder beside an installed or built bundle, else the
// build's own.
std::filesystem::path iconsFolder() {
    if (const char* chosen = std::getenv(kIconsFolderVariable); chosen != nullptr && *chosen) {
        return chosen;
    }
    std::error_code ignored;
    if (auto beside = Bundle::main().bundlePath().parent_path() / kIconsFolderName;
        std::filesystem::is_directory(beside, ignored)) {
        return beside;
    }
    return MENUVIA_BUILT_SYSTEM_ICONS_DIR;
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string systemIconPath(std::string_view fileName) {
    if (!isPlainFileName(fileName)) {
        return {};
    }
    return (iconsFolder() / fileName).string();
}

// The system's icons are readable by every program, sandboxed or not, as the system's own
// folders are; so they are read here directly rather than through the file manager.
std::optional<Data> systemIcon(std::string_view fileName) {
    const std::string path = systemIconPath(fileName);
    if (path.empty()) {
        return std::nullopt;
    }
    std::string failure;
    auto bytes = sim::readWholeFile(path, failure);
    if (!bytes) {
        log::warning("system icon {}: {}", path, failure);
        return std::nullopt;
    }
    if (!sim::system::isIconFile(std::span<const std::uint8_t>(*bytes))) {
        log::warning("system icon {}: not an icon file", path);
        return std::nullopt;
    }
    return bytes;
}

}  // namespace platform::system
