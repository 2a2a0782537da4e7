#include "platform/sim/fs/hidden_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/path.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::hidden_list {
namespace {

std::string listIn(const std::string& folder) {
    return path::appendingComponent(folder, kFileName);
}

// The list's lines; error set when there is a list that cannot be read. A ".hidden" that is a
// symbolic link or no regular file is not read: it is not the platform's to take or change.
std::vector<std::string> readLines(const std::string& file, int& error) {
    Data bytes;
    std::vector<std::string> lines;
    error = readWhole(file, bytes);
    if (error == ENOENT) {
        error = 0;
    }
    if (error != 0) {
        return lines;
    }
    std::string text(bytes.begin(), bytes.end());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

int writeLines(const std::string& file, const std::vector<std::string>& lines) {
    const bool empty = std::all_of(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.empty(); });
    if (empty) {
        return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return writeAtomically(file, text.data(), text.size());
}

// The folder and name an entry is listed under.
std::pair<std::string, std::string> placeOf(const std::string& entryPath) {
    const std::string absolute = absolutePath(entryPath);
    return {path::deletingLastComponent(absolute), path::lastComponent(absolute)};
}

}  // namespace

bool contains(const std::string& folder, const std::string& name) {
    int ignored = 0;
    const auto lines = readLines(listIn(folder), ignored);
    return std::find(lines.begin(), lines.end(), name) != lines.end();
}

int setListed(const std::string& folder, const std::string& name, bool listed) {
    if (name.find('\n') != std::string::npos) {
        return EINVAL;
    }
    const FolderLock lock(folder);
    const std::string file = listIn(folder);
    int error = 0;
    auto lines = readLines(file, error);
    if (error != 0) {
        return error;
    }
    const bool present = std::find(lines.begin(), lines.end(), name) != lines.end();
    if (listed == present) {
        return 0;
    }
    if (listed) {
        lines.push_back(name);
    } else {
        lines.erase(std::remove(lines.begin(), lines.end(), name), lines.end());
    }
    return writeLines(file, lines);
}

void carryToCopy(const std::string& from, const std::string& to) {
    const auto [fromFolder, fromName] = placeOf(from);
    if (contains(fromFolder, fromName)) {
        const auto [toFolder, toName] = placeOf(to);
        setListed(toFolder, toName, true);
    }
}

void carryToMove(const std::string& from, const std::string& to) {
    const auto [fromFolder, fromName] = placeOf(from);
    if (contains(fromFolder, fromName)) {
        setListed(fromFolder, fromName, false);
        const auto [toFolder, toName] = placeOf(to);
        setListed(toFolder, toName, true);
    }
}

void forgetRemoved(const std::string& entryPath) {
    const auto [folder, name] = placeOf(entryPath);
    if (contains(folder, name)) {
        setListed(folder, name, false);
    }
}

}  // namespace platform::sim::fs::hidden_list
