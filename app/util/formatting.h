#pragma once

// Texts shown to the user for folders, sizes and durations.

#include <string>

#include "platform/value.h"

namespace menuvia {

// The localized name of the user's Downloads, Pictures, Music, Movies, Desktop or Documents
// folder when path is exactly one of them, the localized "Undefined" for the marker "Undefined"
// (a copy-to rule without a folder), and the path unchanged otherwise.
std::string localizedFolderName(const std::string& path);

// A byte count in decimal steps: "1.5 GB", "2.0 MB", "1.2 KB", "512 bytes", "Zero bytes".
std::string formattedByteSize(double bytes);

// "42 seconds ", "3 minutes 5 seconds ", "2 hours 0 minutes 7 seconds " (words localized).
std::string formattedDuration(int seconds);

// {"DisplaySize": text, "Unit": "MB" | "GB" | "TB"} for a size in megabytes: one decimal up to
// 1000 MB, two decimals above.
platform::Value diskSizeDisplayInfo(float megabytes);

}  // namespace menuvia
