#pragma once

// The check every file operation makes before it touches the disk.

#include <optional>
#include <string>

#include "platform/fs_error.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs {

enum class Access { Read, Write };

// nullopt when the sandbox allows the access (always outside the sandbox); otherwise the error
// the operation fails with. follow says whether the operation acts on a final symbolic link's
// destination or on the link itself.
std::optional<platform::fs::Error> sandboxRefusal(const std::string& path, Access access,
                                                  Follow follow, const std::string& verb);

// The same, after making sure the path is one the system calls can take.
std::optional<platform::fs::Error> refusal(const std::string& path, Access access, Follow follow,
                                           const std::string& verb);

}  // namespace platform::sim::fs
