#pragma once

// Notes kept about archives being worked on in a temporary folder: one keyed store per folder,
// in the file "<folder>information", addressed by the path an archive will have once it leaves
// the temporary folder.

#include <string>

#include "platform/value.h"

namespace menuvia {

// Stores the value under the archive's key (written atomically).
void storeArchiveInformation(const platform::Value& value, const std::string& keyPath,
                             const std::string& folderPath);

// The value stored under the archive's key, or the empty string when there is none.
platform::Value archiveInformationForPath(const std::string& keyPath,
                                          const std::string& folderPath);

}  // namespace menuvia
