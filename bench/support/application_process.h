#pragma once

// MenuviaPro started by a benchmark as its own process on an action file, answering from a
// script, with its standard streams going nowhere (no prompt waits for a person at a terminal).

#include <sys/types.h>

#include <filesystem>

namespace menuvia::bench {

// The bundle this build made.
std::filesystem::path builtBundle();

// The child's pid, or -1 when it could not be started. bundle names another copy of the bundle
// to start (a build to compare with); the child's environment is the caller's.
pid_t startMenuviaPro(const std::filesystem::path& plist, const std::filesystem::path& answers,
                      const std::filesystem::path& bundle = builtBundle());
// The same as another user (the caller being root): for commands whose work root skips, as the
// permission bits do not stop it. The user must be able to reach every path given.
pid_t startMenuviaProAs(const std::filesystem::path& plist, const std::filesystem::path& answers,
                        uid_t user, gid_t group,
                        const std::filesystem::path& bundle = builtBundle());

}  // namespace menuvia::bench
