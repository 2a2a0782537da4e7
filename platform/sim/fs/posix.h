#pragma once

// Thin helpers over the system calls the file manager is built on.

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs_error.h"
#include "platform/sim/value/unique_fd.h"
#include "platform/value.h"

namespace platform::sim::fs {

// What the file manager needs to know about an entry, read with statx so that the birth time
// comes along where the file system records one.
struct ItemStat {
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    std::uint64_t size = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::int64_t birthNs = 0;  // 0 when the file system does not record it
};

enum class Follow { Links, NotFinalLink };

// 0 and out filled, or the errno value.
int statItem(const std::string& path, Follow follow, ItemStat& out);
// The same for an entry of a folder held open (AT_FDCWD: name is a path).
int statItem(int folderFd, const std::string& name, Follow follow, ItemStat& out);
std::optional<ItemStat> statItem(const std::string& path, Follow follow);

// A path that the system calls can take: not empty and without NUL bytes.
bool isUsablePath(const std::string& path);
// The error for an unusable path.
platform::fs::Error unusablePathError(const std::string& path, const std::string& verb);

// The path made absolute against the current folder (lexically, no links resolved).
std::string absolutePath(const std::string& path);

struct AtomicWrite {
    // Fail (EEXIST) when something is already at the path, instead of replacing it.
    bool createOnly = false;
    // Flush the data to disk before it is renamed into place. Caches that can be rebuilt
    // skip it: a crash loses them whole, never leaves them half-written.
    bool flushToDisk = true;
};

// Writes data to a temporary file beside path and renames it into place. A replaced file's
// permissions are kept. 0 or the errno value; nothing changes at path on failure.
int writeAtomically(const std::string& path, const void* data, std::size_t size,
                    AtomicWrite how = {});

// renameat2 with RENAME_NOREPLACE; falls back to link + unlink where the file system lacks it.
int renameNoReplace(const std::string& from, const std::string& to);

// Every entry name of a folder but "." and "..", in the order the folder gives them. 0 or the
// errno value. openFlags are added to the folder's open (O_NOFOLLOW).
int entryNames(const std::string& folder, std::vector<std::string>& names, int openFlags = 0);
// The same for a folder the caller holds open; the descriptor stays the caller's.
int entryNames(int folderFd, std::vector<std::string>& names);

// The path through which the item an open descriptor refers to is reached, whatever its name
// is now ("/proc/self/fd/N").
std::string descriptorPath(int fd);
// Where a symbolic link leads, as written in it; for a descriptor's path ("/proc/self/fd/N"),
// where the descriptor's item is now. The buffer grows for a target longer than PATH_MAX (the
// kernel names a deep folder by such a path). nullopt, with errno set, when it cannot be read.
std::optional<std::string> linkTarget(const std::string& path);
// Where an open descriptor really leads now, whatever path opened it.
std::optional<std::string> whereDescriptorLeads(int fd);
// An entry of a folder held open, reached through the folder's descriptor
// ("/proc/self/fd/N/name"); with AT_FDCWD the name itself.
std::string pathThroughFolder(int folderFd, const std::string& name);

// A path as the *at system calls take it. An entry reached through a descriptor of this process
// ("/proc/self/fd/N/name", as pathThroughFolder makes it) is the folder N and the name: the
// same entry, without the kernel walking /proc to the descriptor first, which costs more than
// the call itself. Any other path is itself against AT_FDCWD. name points into the path given.
struct AtPath {
    int folder = AT_FDCWD;
    const char* name = nullptr;
};
AtPath atPath(const std::string& path);

// Opens a regular file for reading, without waiting (a FIFO without a writer would block an
// ordinary open) and with the type taken from the open descriptor. The descriptor, or minus the
// errno value: EISDIR for a folder, EINVAL for a FIFO, socket or device. dirFd and extraFlags
// let callers open relative to a folder they hold (O_NOFOLLOW and the like).
int openRegularFile(const std::string& path, int dirFd = AT_FDCWD, int extraFlags = 0);

// Reads a whole regular file that the platform keeps (".hidden", a sidecar, a session log). A
// symbolic link in its place is not followed (ELOOP). 0 or the errno value.
int readWhole(const std::string& path, Data& out);
int readWhole(int fd, Data& out);

// Holds an exclusive advisory lock on a folder while it lives, so that read-modify-write cycles
// on files the platform keeps in it (".hidden", the attribute sidecar) do not lose each other's
// changes, across threads and processes. A folder that cannot be opened is left unlocked.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    UniqueFd fd_;
};

// A fresh name for a temporary item in folder (nothing created).
std::string temporarySiblingName(const std::string& folder);

// Writes every byte, going on after partial writes and interruptions. 0 or the errno value.
int writeAll(int fd, const void* data, std::size_t size);

}  // namespace platform::sim::fs
