#pragma once

// File types judged by a path's extension, and the archives among a selection.

#include <string>
#include <string_view>
#include <vector>

namespace menuvia {

// Whether the type the path's extension stands for conforms to the type identifier. The file
// itself is not looked at.
bool fileConformsToType(const std::string& path, std::string_view typeIdentifier);

// An archive or a zip archive by its extension.
bool isArchiveFile(const std::string& path);

// The archives among the paths: files judged by isArchiveFile, and inside each folder (not an
// application) every such entry whose relative path does not pass through an application.
std::vector<std::string> collectArchivePaths(const std::vector<std::string>& paths);

}  // namespace menuvia
