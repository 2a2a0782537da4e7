#pragma once

// The attributes the platform keeps for items beyond the POSIX ones, in the attribute store.

#include <optional>
#include <string>
#include <string_view>

#include "platform/sim/fs/posix.h"
#include "platform/value.h"

namespace platform::sim::fs {

inline constexpr std::string_view kExtensionHiddenAttribute = "extension-hidden";
inline constexpr std::string_view kIconAttribute = "icon";
inline constexpr std::string_view kCreationDateAttribute = "creation-date";
// The hidden flag of an item whose name cannot stand in a ".hidden" list (it holds a newline).
inline constexpr std::string_view kHiddenAttribute = "hidden";

// A flag is stored as "1" and removed when cleared. 0 or the errno value. follow says whether
// the flag is the link's destination's or the entry's own (Follow::NotFinalLink, the hidden
// flag).
bool flagAttribute(const std::string& path, std::string_view name, Follow follow = Follow::Links);
int setFlagAttribute(const std::string& path, std::string_view name, bool on,
                     Follow follow = Follow::Links);

bool extensionHiddenFlag(const std::string& path);

// A creation date set through the file manager (Linux cannot change a birth time).
std::optional<Date> recordedCreationDate(const std::string& path);
int recordCreationDate(const std::string& path, Date date, Follow follow = Follow::Links);

}  // namespace platform::sim::fs
