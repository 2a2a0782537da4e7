#include "menu/finder_answer.h"

#include <algorithm>
#include <cstddef>

#include "platform/fs.h"
#include "platform/path.h"
#include "platform/text.h"

namespace menuvia {
namespace {

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isAbsolutePathLine(std::string_view line) {
    return !line.empty() && line.front() == '/' && line.find('\0') == std::string_view::npos;
}

// Finder names an item by its clean absolute path; anything else is part of a longer name or no
// path at all.
bool namesExistingItem(std::string_view line) {
    return isAbsolutePathLine(line) && platform::path::standardized(line) == line &&
           platform::fs::entryExists(std::string(line));
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    return platform::isValidUtf8(text);
}

std::vector<std::string> absolutePathLines(std::string_view text) {
    std::vector<std::string> paths;
    for (const auto line : linesOf(text)) {
        if (isAbsolutePathLine(line)) {
            paths.emplace_back(line);
        }
    }
    return paths;
}

bool isPathsAnswer(std::string_view text) {
    const auto lines = linesOf(text);
    return std::any_of(lines.begin(), lines.end(), isAbsolutePathLine);
}

FinderSelection selectionInFolder(std::string_view text, std::string_view folder) {
    if (!isValidUtf8(text)) {
        return {AnswerVerdict::NotUtf8, {}};
    }
    const auto lines = linesOf(text);
    if (std::none_of(lines.begin(), lines.end(), isAbsolutePathLine)) {
        return {AnswerVerdict::NoPath, {}};
    }
    if (!std::all_of(lines.begin(), lines.end(), namesExistingItem)) {
        return {AnswerVerdict::UnknownLine, {}};
    }
    const auto cleanFolder = platform::path::standardized(folder);
    const bool inFolder = std::all_of(lines.begin(), lines.end(), [&](std::string_view line) {
        return platform::path::isAbsolute(cleanFolder) &&
               platform::path::isInside(line, cleanFolder);
    });
    if (!inFolder) {
        return {AnswerVerdict::OutsideFolder, {}};
    }
    return {AnswerVerdict::Selection, std::vector<std::string>(lines.begin(), lines.end())};
}

}  // namespace menuvia
