#include "platform/sim/fs/canonical.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/path.h"

namespace platform::sim::fs {
namespace {

constexpr int kMaxLinkHops = 40;

std::optional<std::string> readLink(const std::string& path) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(n));
    return target;
}

void pushFront(std::deque<std::string>& pending, const std::string& text) {
    auto parts = path::components(text);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (*it != "/") {
            pending.push_front(*it);
        }
    }
}

// Resolves every component of an absolute path; links are followed wherever they are.
std::optional<std::string> resolveAll(const std::string& absolute, int& error) {
    std::deque<std::string> pending;
    pushFront(pending, absolute);
    std::string result = "/";
    bool reachedMissing = false;
    int hops = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            result = path::deletingLastComponent(result);
            continue;
        }
        const std::string candidate = path::appendingComponent(result, part);
        struct stat entry {};
        if (!reachedMissing) {
            if (::lstat(candidate.c_str(), &entry) != 0) {
                reachedMissing = true;
            } else if (S_ISLNK(entry.st_mode)) {
                const auto target = readLink(candidate);
                if (++hops > kMaxLinkHops || !target) {
                    error = ELOOP;
                    return std::nullopt;
                }
                if (path::isAbsolute(*target)) {
                    result = "/";
                }
                pushFront(pending, *target);
                continue;
            }
        }
        result = candidate;
    }
    return result;
}

}  // namespace

std::optional<std::string> canonicalPath(const std::string& pathText, Follow follow, int& error) {
    if (!isUsablePath(pathText)) {
        error = EINVAL;
        return std::nullopt;
    }
    const std::string absolute = absolutePath(pathText);
    const std::string name = path::lastComponent(absolute);
    if (follow == Follow::Links || name == "/" || name == "." || name == "..") {
        return resolveAll(absolute, error);
    }
    auto folder = resolveAll(path::deletingLastComponent(absolute), error);
    if (!folder) {
        return std::nullopt;
    }
    return path::appendingComponent(*folder, name);
}

}  // namespace platform::sim::fs
