#pragma once

// Entries the platform itself keeps in user folders, which listings leave out: the hidden
// list, the attribute sidecar and the temporary items of writes and copies in progress.

#include <string_view>

namespace platform::sim::fs {

bool isPlatformEntry(std::string_view name);

}  // namespace platform::sim::fs
