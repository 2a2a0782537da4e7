/*
 * Converts folder paths between absolute form and a form in which "~" stands for the users folder
 * joined with the login name.
 */
#include "rules/home_relative_path.h"

#include "platform/folders.h"

namespace menuvia {
namespace {

std::string realHome() {
    return platform::folders::usersFolder() + "/" + platform::folders::loginName();
}

}  // namespace

std::string homeRelativePath(std::string_view path) {
    const std::string home = realHome();
    if (!path.starts_with(home)) {
        return std::string(path);
    }
    const std::string_view rest = path.substr(home.size());
    // Rejects a match that ends mid-name, so "<home>2/x" stays as it is, while the home folder
    // itself becomes "~".
    if (!rest.empty() && !rest.starts_with('/')) {
        return std::string(path);
    }
    return "~" + std::string(rest);
}

std::string absolutePathFromHomeRelative(std::string_view path) {
    if (!path.starts_with('~')) {
        return std::string(path);
    }
    return realHome() + std::string(path.substr(1));
}

}  // namespace menuvia
