/*
 * Turns paths as a person types them into absolute normal paths, and tells what is at a path:
 * nothing, a file, a folder, or a package. A package is a folder whose extension is in a fixed
 * list. The remaining helpers split a path into parent, last component and extension, and compare
 * text ignoring case.
 */
#include "panel_paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "platform/locations.h"

namespace platform::ui::detail {
namespace {

namespace fs = std::filesystem;

// Compared ignoring case, so a folder named "Tool.APP" is a package.
constexpr std::array<std::string_view, 6> kPackageExtensions = {"app",    "bundle", "service",
                                                                "plugin", "appex",  "rtfd"};

// Stops at length one, so "/" stays "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace

// "~" gives a substring from position 1, which is empty, so the result is the home folder.
// "~/Docs/" gives home/"Docs/", and the trailing slash is removed. A relative "a/../b" in folder
// "/x" becomes "/x/b".
std::string panelPath(const std::string& path, const std::string& folder) {
    fs::path result;
    if (path == "~" || path.starts_with("~/")) {
        result = locations::home() / path.substr(std::min<std::size_t>(path.size(), 2));
    } else if (!path.empty() && path.front() == '/') {
        result = path;
    } else {
        result = (folder.empty() ? locations::home() : fs::path(folder)) / path;
    }
    return withoutTrailingSlash(result.lexically_normal().string());
}

ItemKind itemKind(const std::string& path) {
    std::error_code error;
    // The error-code form turns a failed lookup into Missing instead of an exception.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        return ItemKind::Missing;
    }
    if (!fs::is_directory(status)) {
        return ItemKind::File;
    }
    const std::string extension = extensionOf(path);
    const bool isPackage = std::any_of(
        kPackageExtensions.begin(), kPackageExtensions.end(), [&extension](std::string_view known) {
            return sameTextIgnoringCase(extension, std::string(known));
        });
    return isPackage ? ItemKind::Package : ItemKind::Folder;
}

std::string parentFolder(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    // A path with no parent, such as the relative "a", is treated as being in "/".
    return parent.empty() ? "/" : parent;
}

std::string lastComponent(const std::string& path) {
    return fs::path(path).filename().string();
}

std::string extensionOf(const std::string& path) {
    const std::string name = lastComponent(path);
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension, so ".profile" gives "". "a.tar.gz"
    // gives "gz", and "a." gives "".
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

bool sameTextIgnoringCase(const std::string& a, const std::string& b) {
    // The four-iterator form compares lengths too, so "ab" and "abc" differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace platform::ui::detail
