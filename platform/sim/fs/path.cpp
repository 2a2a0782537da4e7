/*
 * Lexical path operations on '/'-separated strings that never touch the file system or resolve
 * links. Inputs pass through trimmed first, so trailing slashes never yield an empty last
 * component. extension and deletingExtension share extensionDot, so they agree on where an
 * extension starts. standardized is built from components and appendingComponent.
 */
#include "platform/path.h"

namespace platform::path {
namespace {

// The path without trailing slashes, keeping a lone "/".
std::string_view trimmed(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return path;
}

// Where the extension's dot sits in the last component, or npos.
std::size_t extensionDot(std::string_view path) {
    const std::string_view clean = trimmed(path);
    const std::size_t slash = clean.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = clean.rfind('.');
    // There is no extension when the last dot lies before or at the start of the last component,
    // or ends it: "a.d/file", ".bashrc" and "a." have none, while "a.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot <= start || dot + 1 == clean.size()) {
        return std::string_view::npos;
    }
    return dot;
}

}  // namespace

std::string lastComponent(std::string_view path) {
    const std::string_view clean = trimmed(path);
    if (clean == "/") {
        return "/";
    }
    const std::size_t slash = clean.rfind('/');
    return std::string(slash == std::string_view::npos ? clean : clean.substr(slash + 1));
}

std::string deletingLastComponent(std::string_view path) {
    const std::string_view clean = trimmed(path);
    if (clean == "/") {
        return "/";
    }
    const std::size_t slash = clean.rfind('/');
    if (slash == std::string_view::npos) {
        // A bare name such as "a" yields "", not ".".
        return "";
    }
    // A slash at index 0 keeps the root, so "/a" gives "/". Doubled slashes before the last
    // component are trimmed, so "a//b" gives "a".
    return std::string(trimmed(clean.substr(0, slash == 0 ? 1 : slash)));
}

std::string appendingComponent(std::string_view base, std::string_view component) {
    while (!component.empty() && component.front() == '/') {
        component.remove_prefix(1);
    }
    if (base.empty()) {
        return std::string(component);
    }
    std::string joined(trimmed(base));
    if (component.empty()) {
        return joined;
    }
    // A root base already ends in '/', so "/" plus "x" gives "/x", not "//x".
    if (joined.back() != '/') {
        joined += '/';
    }
    joined += component;
    return joined;
}

std::string extension(std::string_view path) {
    const std::size_t dot = extensionDot(path);
    return dot == std::string_view::npos ? "" : std::string(trimmed(path).substr(dot + 1));
}

std::string deletingExtension(std::string_view path) {
    const std::size_t dot = extensionDot(path);
    return std::string(dot == std::string_view::npos ? trimmed(path)
                                                     : trimmed(path).substr(0, dot));
}

std::string appendingExtension(std::string_view path, std::string_view extensionText) {
    std::string result(trimmed(path));
    if (!extensionText.empty()) {
        result += '.';
        result += extensionText;
    }
    return result;
}

std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> parts;
    if (isAbsolute(path)) {
        parts.emplace_back("/");
    }
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        // Empty runs between doubled slashes are skipped: "/a//b/" gives "/", "a", "b".
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::string standardized(std::string_view path) {
    const bool absolute = isAbsolute(path);
    std::vector<std::string> kept;
    for (auto& part : components(path)) {
        if (part == "/" || part == ".") {
            continue;
        }
        if (part == "..") {
            // A ".." cancels the previous kept name but not an earlier ".." of a relative path. At
            // the root of an absolute path it is dropped. So "a/../../b" gives "../b", and "/../x"
            // gives "/x".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(std::move(part));
    }
    std::string result = absolute ? "/" : "";
    for (const auto& part : kept) {
        result = appendingComponent(result, part);
    }
    // An empty relative result, e.g. from "a/..", becomes ".".
    return result.empty() && !absolute ? "." : result;
}

bool isInside(std::string_view pathText, std::string_view folder) {
    const std::string_view cleanFolder = trimmed(folder);
    const std::string_view cleanPath = trimmed(pathText);
    if (cleanFolder.empty() || cleanPath.substr(0, cleanFolder.size()) != cleanFolder) {
        return false;
    }
    // Requiring a '/' right after the prefix stops "/ab" from counting as inside "/a". The folder
    // itself counts, and with "/" as the folder every absolute path does.
    return cleanPath.size() == cleanFolder.size() || cleanFolder == "/" ||
           cleanPath[cleanFolder.size()] == '/';
}

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

}  // namespace platform::path
