#pragma once

// The platform's own per-item attributes (the extension-hidden flag, a custom icon, a set
// creation date): kept in user extended attributes "user.menuvia.<name>", which stay with the
// item through renames and moves, or, where the file system has no extended attributes, in a
// hidden sidecar file of the item's folder (".menuvia-attributes", a binary property list) keyed
// by inode and checked against the birth time, so a reused inode does not inherit them.
// Symbolic links are followed unless asked otherwise: most attributes belong to the item a link
// leads to; those of the entry itself (the hidden flag) are read and written with
// Follow::NotFinalLink, and a link's own are kept in the sidecar (Linux has no user extended
// attributes on links).

#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/fs/posix.h"
#include "platform/value.h"

namespace platform::sim::fs::attributes {

inline constexpr std::string_view kSidecarName = ".menuvia-attributes";

std::optional<Data> get(const std::string& path, std::string_view name,
                        Follow follow = Follow::Links);
// 0 or the errno value.
int set(const std::string& path, std::string_view name, const Data& value,
        Follow follow = Follow::Links);
int remove(const std::string& path, std::string_view name, Follow follow = Follow::Links);

// After a copy: every user extended attribute of from, and its sidecar entries, onto to, the
// fresh entry itself (a link in its place is not followed).
void copyAll(const std::string& from, const std::string& to);
// After an item moved from one folder to another: its sidecar entries follow it. inode and
// birthNs identify the item (unchanged by the move).
void followMove(const std::string& oldPath, const std::string& newPath);
// Before an item is removed: its sidecar entries go.
void forget(const std::string& path);
// The same for an item the caller has just looked at, of that type (st_mode).
void forget(const std::string& path, mode_t type);

// For tests of file systems without extended attributes: store everything in sidecars.
void setSidecarOnly(bool sidecarOnly);

}  // namespace platform::sim::fs::attributes
