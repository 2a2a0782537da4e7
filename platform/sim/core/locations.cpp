#include "platform/locations.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace platform::locations {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    return value;
}

}  // namespace

std::filesystem::path home() {
    auto path = fromEnvironment("HOME");
    return path.empty() ? std::filesystem::path("/") : path.lexically_normal();
}

std::filesystem::path configRoot() {
    auto base = fromEnvironment("XDG_CONFIG_HOME");
    if (base.empty()) {
        base = home() / ".config";
    }
    return base / "menuvia";
}

std::filesystem::path preferencesFolder() {
    return configRoot() / "Preferences";
}

std::filesystem::path dataRoot() {
    auto base = fromEnvironment("XDG_DATA_HOME");
    if (base.empty()) {
        base = home() / ".local" / "share";
    }
    return base / "menuvia";
}

std::filesystem::path runtimeRoot() {
    auto base = fromEnvironment("XDG_RUNTIME_DIR");
    if (!base.empty()) {
        return base / "menuvia";
    }
    // Without a runtime folder the session lives in a folder private to this user.
    auto fallback =
        std::filesystem::temp_directory_path() / ("menuvia-" + std::to_string(::getuid()));
    std::error_code ignored;
    std::filesystem::create_directories(fallback, ignored);
    std::filesystem::permissions(fallback, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
    return fallback;
}

std::string loginName() {
    auto name = home().filename().string();
    if (name.empty()) {
        name = home().parent_path().filename().string();
    }
    return name;
}

}  // namespace platform::locations
