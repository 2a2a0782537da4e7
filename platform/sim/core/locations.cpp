#include "platform/locations.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/log.h"

namespace platform::locations {
namespace {

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    return value;
}

std::string_view environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// A location derived from environment variables, kept per thread with the texts it came from:
// every store read and every menu item asks for one, and building a path is far dearer than
// reading the environment. A changed variable (a test's fresh home) derives it anew.
template <std::size_t Count, typename Derive>
const std::filesystem::path& remembered(const std::array<const char*, Count>& names,
                                        Derive&& derive) {
    struct Memo {
        bool known = false;
        std::array<std::string, Count> texts;
        std::filesystem::path location;
    };
    thread_local Memo memo;
    bool same = memo.known;
    for (std::size_t i = 0; i < Count && same; ++i) {
        same = environmentText(names[i]) == memo.texts[i];
    }
    if (!same) {
        for (std::size_t i = 0; i < Count; ++i) {
            memo.texts[i] = environmentText(names[i]);
        }
        memo.location = derive();
        memo.known = true;
    }
    return memo.location;
}

std::filesystem::path temporaryFolder() {
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

// Why a folder that is already there cannot hold this user's session; nothing when it can: a
// real folder (not a link to one), owned by this user, open to nobody else.
std::optional<std::string> unsafeBecause(const std::filesystem::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return std::string("cannot be examined (") + std::strerror(errno) + ")";
    }
    if (!S_ISDIR(status.st_mode)) {
        return "is not a folder";
    }
    if (status.st_uid != ::getuid()) {
        return "belongs to another user (" + std::to_string(status.st_uid) + ")";
    }
    if ((status.st_mode & 07777) != 0700) {
        return fmt::format("is open to other users (mode {:o}, not 700)", status.st_mode & 07777);
    }
    return std::nullopt;
}

[[noreturn]] void stopWithoutSession(const std::filesystem::path& folder,
                                     const std::string& reason) {
    log::error(
        "The session folder {} {}: another user could read or forge the session there. Set "
        "XDG_RUNTIME_DIR to a folder of your own, or remove that folder.",
        folder.string(), reason);
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// Without a runtime folder the session lives in a folder of the temporary folder that only this
// user may enter: made here, 0700, when it is not there yet, and otherwise taken only when it is
// safe. Another local user could have made it first (the temporary folder is open to all), and
// would then read and forge the pasteboards and the session state in it; no session is better.
std::filesystem::path privateRuntimeFolder() {
    const auto folder = temporaryFolder() / ("menuvia-" + std::to_string(::getuid()));
    if (::mkdir(folder.c_str(), 0700) == 0) {
        // The process's umask may have taken more than the group and other bits.
        ::chmod(folder.c_str(), 0700);
    } else if (errno != EEXIST) {
        stopWithoutSession(folder, std::string("cannot be made (") + std::strerror(errno) + ")");
    }
    if (const auto reason = unsafeBecause(folder)) {
        stopWithoutSession(folder, *reason);
    }
    return folder;
}

}  // namespace

std::filesystem::path home() {
    return remembered(std::array{"HOME"}, [] {
        auto path = fromEnvironment("HOME");
        return path.empty() ? std::filesystem::path("/") : path.lexically_normal();
    });
}

std::filesystem::path configRoot() {
    return remembered(std::array{"HOME", "XDG_CONFIG_HOME"}, [] {
        auto base = fromEnvironment("XDG_CONFIG_HOME");
        if (base.empty()) {
            base = home() / ".config";
        }
        return base / "menuvia";
    });
}

std::filesystem::path preferencesFolder() {
    return remembered(std::array{"HOME", "XDG_CONFIG_HOME"},
                      [] { return configRoot() / "Preferences"; });
}

std::filesystem::path dataRoot() {
    return remembered(std::array{"HOME", "XDG_DATA_HOME"}, [] {
        auto base = fromEnvironment("XDG_DATA_HOME");
        if (base.empty()) {
            base = home() / ".local" / "share";
        }
        return base / "menuvia";
    });
}

std::filesystem::path stateRoot() {
    return remembered(std::array{"HOME", "XDG_STATE_HOME"}, [] {
        auto base = fromEnvironment("XDG_STATE_HOME");
        if (base.empty()) {
            base = home() / ".local" / "state";
        }
        return base / "menuvia";
    });
}

std::filesystem::path runtimeRoot() {
    auto base = fromEnvironment("XDG_RUNTIME_DIR");
    if (!base.empty()) {
        return base / "menuvia";
    }
    return privateRuntimeFolder();
}

std::string loginName() {
    return remembered(std::array{"HOME"},
                      [] {
                          const auto folder = home();
                          auto name = folder.filename();
                          return name.empty() ? folder.parent_path().filename() : name;
                      })
        .string();
}

}  // namespace platform::locations
