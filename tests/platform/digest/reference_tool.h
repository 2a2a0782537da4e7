#pragma once

// Runs a reference checksum tool (md5sum, sha256sum, ...) on a file, so the platform's digests
// are checked against an implementation that is not ours.

#include <filesystem>
#include <optional>
#include <string>

namespace menuvia::testing {

// The hexadecimal digest the tool prints for the file, or nullopt when it could not be run.
std::optional<std::string> referenceDigest(const std::string& tool,
                                           const std::filesystem::path& file);

}  // namespace menuvia::testing
