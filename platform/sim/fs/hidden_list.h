#pragma once

// The ".hidden" file of a folder: the names of the items in it that file viewers hide, one per
// line, as Linux file managers read it. Edits are made under the folder's lock and written
// atomically; a list that becomes empty is removed. While a ChangeBatch is open on the thread,
// each folder's list is read once and written once, when the batch ends.

#include <string>
#include <string_view>

namespace platform::sim::fs::hidden_list {

inline constexpr std::string_view kFileName = ".hidden";

bool contains(const std::string& folder, const std::string& name);
// 0 or the errno value. A name holding a newline cannot be listed (EINVAL).
int setListed(const std::string& folder, const std::string& name, bool listed);

// Keeps the flag with an item that was copied or moved from one entry to another: lists the
// new entry when the old one is listed, and for a move unlists the old one.
void carryToCopy(const std::string& from, const std::string& to);
void carryToMove(const std::string& from, const std::string& to);
// Unlists an entry that was removed, so a later item of that name is not hidden.
void forgetRemoved(const std::string& path);

}  // namespace platform::sim::fs::hidden_list
