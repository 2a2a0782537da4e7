#pragma once

// An exclusive advisory lock on a sidecar file, held while the object lives. The kernel drops
// it when the holder dies, so a killed writer never leaves the domain locked.

#include <filesystem>
#include <string>

#include "platform/sim/value/unique_fd.h"

namespace platform::sim {

class FileLock {
  public:
    // Blocks until the lock is held; locked() is false when the lock file cannot be used.
    explicit FileLock(const std::filesystem::path& lockPath);
    bool locked() const { return locked_; }
    const std::string& failure() const { return failure_; }

  private:
    UniqueFd fd_;
    bool locked_ = false;
    std::string failure_;
};

}  // namespace platform::sim
