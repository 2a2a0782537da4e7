#pragma once

// The temporary files an atomic write fills next to its target before renaming them over it,
// named ".<name>.<writer pid>.<counter>.<ticks>.tmp". A writer that dies half-way leaves its
// file behind; a later writer of the same target clears it away.

#include <filesystem>

namespace platform::sim {

// A fresh name for a temporary file next to path.
std::filesystem::path temporarySibling(const std::filesystem::path& path);

// Removes the temporary files next to path whose writer process is gone and that no writer
// holds locked (a writer locks its file from just after creating it). Callers that serialise
// their writes of path call it while they hold their lock.
void removeAbandonedTemporaries(const std::filesystem::path& path);

}  // namespace platform::sim
