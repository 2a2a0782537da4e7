#pragma once

// The check every file operation makes before it touches the disk.

#include <memory>
#include <optional>
#include <string>

#include "platform/fs_error.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/value/unique_fd.h"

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

// A path the sandbox allowed, held for the operation that follows. Inside the sandbox the
// folder the entry lies in is held open, the check is made on where that descriptor really
// leads, and path() names the entry through it ("/proc/self/fd/N/name"): a folder on the way
// that another process swaps for a symbolic link after the check cannot send the operation
// elsewhere. A final link the check followed was resolved to its destination; openFlags() adds
// O_NOFOLLOW so that a link put there afterwards is refused rather than followed. Outside the
// sandbox path() is the path as given and nothing is held.
class CheckedPath {
  public:
    explicit CheckedPath(std::string path) : path_(std::move(path)) {}
    CheckedPath(std::shared_ptr<const UniqueFd> folder, const std::string& name);

    const std::string& path() const { return path_; }
    // The entry at path(), looked at through the held folder where there is one.
    std::optional<ItemStat> stat(Follow follow) const;
    // Flags to add when opening path(): O_NOFOLLOW where the check resolved the entry.
    int openFlags() const { return folder_ ? O_NOFOLLOW : 0; }
    // How the operation treats a final symbolic link at path(): where the check resolved the
    // entry, a link found there now was put there afterwards and is acted on as itself, never
    // followed; elsewhere as the operation asks.
    Follow acting(Follow asked) const { return folder_ ? Follow::NotFinalLink : asked; }
    // The path an error names: the one the caller gave for path(), and for an entry below it
    // the caller's path with the rest appended.
    std::string shown(const std::string& actedOn, const std::string& given) const;

  private:
    std::shared_ptr<const UniqueFd> folder_;
    std::string name_;  // in the held folder
    std::string path_;
};

// Checks the path as sandboxRefusal does and holds what was checked; the error is the one the
// operation fails with.
platform::fs::Result<CheckedPath> checkedPath(const std::string& path, Access access, Follow follow,
                                              const std::string& verb);

}  // namespace platform::sim::fs
