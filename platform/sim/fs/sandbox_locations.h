#pragma once

// Where a sandboxed program's own folders are, and which folders the sandbox opens to it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sandbox.h"

namespace platform::sim::fs {

// An identifier that can name a folder: not empty, no "/", not "." or "..", no NUL.
bool isUsableIdentifier(std::string_view identifier);

// The folders below the data root; nullopt for an unusable identifier.
std::optional<std::string> containerRoot(std::string_view bundleIdentifier);  // .../Containers/<id>
std::optional<std::string> groupContainerPath(std::string_view groupIdentifier);
std::optional<std::string> applicationScriptsPath(std::string_view bundleIdentifier);

// Read and write: the container (its Data and tmp inside) and the group containers.
std::vector<std::string> writableSandboxLocations(const SandboxProfile& profile);
// Read only, besides the writable ones: the Application Scripts folder (the program may run
// what the user put there, not change it), the program's own bundle and the system's folders.
std::vector<std::string> readableSandboxLocations(const SandboxProfile& profile);

// Creates the container's Data and tmp folders.
void prepareSandboxContainer(const SandboxProfile& profile);

}  // namespace platform::sim::fs
