#pragma once

// A session of its own for a benchmark that starts the programs: a home and XDG folders under
// one root, named by this process's environment, so every program it starts inherits them and
// the person's own home is never touched. Sounds go nowhere.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace menuvia::bench {

inline void enterSessionAt(const std::filesystem::path& root) {
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, folder] : folders) {
        std::filesystem::create_directories(root / folder);
        ::setenv(variable, (root / folder).c_str(), 1);
    }
    std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
    ::setenv("MENUVIA_AUDIO", "null", 1);
}

// A new root in the temporary folder, named from the prefix, entered; nothing when it cannot be
// made.
inline std::optional<std::filesystem::path> enterNewSession(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    enterSessionAt(pattern);
    return std::filesystem::path(pattern);
}

// The session's folder goes with the benchmark: with large stores it holds tens of megabytes.
class RemovedAtEnd {
  public:
    explicit RemovedAtEnd(std::filesystem::path root) : root_(std::move(root)) {}
    ~RemovedAtEnd() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

  private:
    std::filesystem::path root_;
};

}  // namespace menuvia::bench
