#pragma once

#include <filesystem>
#include <string>

#include "platform/locations.h"

namespace menuvia::testing {

// Where the current session keeps a defaults domain.
inline std::filesystem::path preferencesFile(const std::string& domain) {
    return platform::locations::preferencesFolder() / (domain + ".plist");
}

}  // namespace menuvia::testing
