#pragma once

// Reading action dictionaries: the file-URL lists their selection keys carry, the home-relative
// paths of the rule lists, and typed readers of single keys that say in the log what was wrong.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace menuvia {

using ActionDictionary = platform::Value;

// The POSIX paths of a file-URL list: URL strings joined by "|". A file-reference URL gives its
// item's current path; a piece that is no file URL, or names nothing that exists any more, gives
// an empty path, so the list keeps one entry per piece.
std::vector<std::string> pathsOfFileUrlList(std::string_view list);
// The URL texts of a file-URL list, one per piece in order; file-reference URLs stay references,
// so an item can be handed on to another program by its identity. A piece that is no URL gives
// an empty text.
std::vector<std::string> urlsOfFileUrlList(std::string_view list);
// Whether every piece of the list is a file URL, as withCheckedPaths requires of the lists it
// lets through.
bool isFileUrlList(std::string_view list);
// The POSIX path of each URL text, as pathsOfFileUrlList gives them.
std::vector<std::string> pathsOfUrls(const std::vector<std::string>& urls);

// The dictionary as the commands may act on it. Every path it carries ("Path", "ToPath",
// "File", "PasteInPath") must be an absolute path or a file URL, and every piece of its file-URL
// lists ("SelectedFilesUrl", "CuttingFilesURL") a file URL; "ToPath", and "Path" of
// "openCommonPath", may also be home-relative. Paths come back absolute with "." and ".."
// resolved (file URLs as their POSIX paths), so that access is asked for the item the command
// then acts on. Anything else gives nothing and one line in the log. Values that are no text
// are left for the commands' own readers to report.
std::optional<ActionDictionary> withCheckedPaths(const ActionDictionary& action);

// The "Action" of a dictionary for log lines: the name, or a word saying there is none.
std::string describeActionName(const ActionDictionary& action);

// Typed readers. A missing key, a value of another type or an empty text gives nothing and one
// line in the log naming the action and the key.
std::optional<std::string> readString(const ActionDictionary& action, std::string_view key);
std::optional<std::int64_t> readInteger(const ActionDictionary& action, std::string_view key);
// The paths of a file-URL list under key (see pathsOfFileUrlList).
std::optional<std::vector<std::string>> readFileUrlList(const ActionDictionary& action,
                                                        std::string_view key);

}  // namespace menuvia
