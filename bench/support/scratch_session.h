#pragma once

// A private preferences folder for a benchmark, so it never touches the user's own; removed at
// the end.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/session.h"

namespace menuvia::bench {

class ScratchSession {
  public:
    explicit ScratchSession(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        platform::resetSession();
    }
    ~ScratchSession() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchSession(const ScratchSession&) = delete;
    ScratchSession& operator=(const ScratchSession&) = delete;

  private:
    std::filesystem::path root_;
};

}  // namespace menuvia::bench
