/*
 * Carries out an open request: with -a or -b every item goes to one chosen application, otherwise
 * each item is opened on its own. Items are sorted into non-file URLs, which go to the workspace,
 * and paths, taken from a URL's path or made absolute and normalized. Every path must exist before
 * anything is opened or launched. With -R a path is selected in Finder, an application bundle is
 * launched with the request's launch options, and any other path goes to the workspace. Each
 * failure prints at most one message to standard error and yields exit status 1.
 */
#include <fmt/format.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/fs.h"
#include "platform/sim/desktop/app_registry.h"
#include "platform/sim/desktop/application_launch.h"
#include "platform/sim/tools/open/open_request.h"
#include "platform/url.h"
#include "platform/workspace.h"

namespace platform::sim::open_tool {
namespace {

constexpr int kFailure = 1;

// Prints the message and a newline to standard error and returns the failure status, so callers
// can write return fail(...) in one step.
int fail(const std::string& message) {
    fmt::print(stderr, "{}\n", message);
    return kFailure;
}

// "scheme:..." with a scheme of letters (at least two, so "C:" never counts) is a URL.
bool looksLikeURL(const std::string& item) {
    const auto colon = item.find(':');
    // A colon at index 0 or 1 means an empty or one-letter scheme: "C:\x" has its colon at 1 and
    // is taken for a path.
    if (colon == std::string::npos || colon < 2) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = item[i];
        // The first character must be a letter; later ones may also be digits, '+', '-' or '.', so
        // "svn+ssh:" passes and "1a:" does not.
        const bool allowed = std::isalpha(static_cast<unsigned char>(c)) != 0 ||
                             (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                                        c == '+' || c == '-' || c == '.'));
        if (!allowed) {
            return false;
        }
    }
    // A well-formed scheme is not enough: the whole text must also parse as a valid URL, otherwise
    // the item is handled as a path.
    return Url::parse(item).isValid();
}

std::string absolutePath(const std::string& item) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(item, error);
    // When absolute() fails, the item is normalized as given, so a relative path still comes back;
    // lexically_normal folds "a/./b/../c" into "a/c" without touching the disk.
    return (error ? std::filesystem::path(item) : absolute).lexically_normal().string();
}

// The paths of the items, or the message about the first one that does not exist.
std::optional<std::string> collectPaths(const std::vector<std::string>& items,
                                        std::vector<std::string>& paths) {
    for (const auto& item : items) {
        auto path = looksLikeURL(item) ? Url::parse(item).path() : absolutePath(item);
        // Stops at the first bad item, leaving in paths only the items before it; the message
        // names the item itself when its path came out empty.
        if (path.empty() || !platform::fs::entryExists(path)) {
            return fmt::format("The file {} does not exist.", path.empty() ? item : path);
        }
        paths.push_back(std::move(path));
    }
    return std::nullopt;
}

// Finder is always installed and always the first application found, so "-b" with its
// identifier (what a program runs to bring Finder forward) needs no look through the
// applications folders.
std::optional<InstalledApplication> applicationWithIdentifier(const std::string& identifier) {
    if (identifier == kFinderBundleIdentifier) {
        return finderApplication();
    }
    return applicationWithBundleIdentifier(identifier);
}

// Sets error and returns nothing when no application is found; -b is checked first, though the
// command line lets only one of -a and -b through.
std::optional<InstalledApplication> chosenApplication(const Request& request, std::string& error) {
    if (!request.bundleIdentifier.empty()) {
        auto application = applicationWithIdentifier(request.bundleIdentifier);
        if (!application) {
            error = fmt::format("Unable to find application with identifier {}",
                                request.bundleIdentifier);
        }
        return application;
    }
    auto application = resolveApplication(request.applicationName);
    if (!application) {
        error = fmt::format("Unable to find application named '{}'", request.applicationName);
    }
    return application;
}

LaunchOptions launchOptions(const Request& request) {
    // Fills LaunchOptions in member order: new instance, then activation (the opposite of -g),
    // then the arguments after --args.
    return {request.newInstance, !request.background, request.programArguments};
}

// The application is found before the items are checked, and every item must exist before it is
// launched with all of them at once, so one missing item launches nothing.
int openWithChosenApplication(const Request& request) {
    std::string error;
    const auto application = chosenApplication(request, error);
    if (!application) {
        return fail(error);
    }
    std::vector<std::string> paths;
    if (auto missing = collectPaths(request.items, paths)) {
        return fail(*missing);
    }
    if (!openWithApplication(*application, launchOptions(request), paths)) {
        return fail(fmt::format("Unable to launch {}", application->path));
    }
    return 0;
}

int openOne(const Request& request, const std::string& item) {
    auto& workspace = Workspace::shared();
    // Only URLs that are not file URLs go to the workspace as URLs; a file URL falls through and
    // is handled by its path.
    if (looksLikeURL(item) && !Url::parse(item).isFileUrl()) {
        return workspace.openURL(item) ? 0 : fail(fmt::format("Unable to open the URL {}", item));
    }
    std::vector<std::string> paths;
    // On success a one-item list yields exactly one path, which is what makes paths.front() below
    // valid.
    if (auto missing = collectPaths({item}, paths)) {
        return fail(*missing);
    }
    const auto& path = paths.front();
    // -R takes precedence over launching or opening, also for application bundles.
    if (request.reveal) {
        return workspace.selectFile(path, {}) ? 0 : kFailure;
    }
    // A path is launched as an application only when describeApplication recognises it and it is a
    // bundle; any other folder or file goes to openFile.
    if (auto application = describeApplication(path); application && platform::fs::isBundle(path)) {
        return openWithApplication(*application, launchOptions(request), {}) ? 0 : kFailure;
    }
    return workspace.openFile(path) ? 0 : kFailure;
}

}  // namespace

int perform(const Request& request) {
    // Either -a or -b sends all items to one application; with no items the application is
    // launched with an empty path list instead of printing the usage.
    if (!request.applicationName.empty() || !request.bundleIdentifier.empty()) {
        return openWithChosenApplication(request);
    }
    if (request.items.empty()) {
        return fail("Usage: open [-a APPLICATION | -b BUNDLE_ID] [-n] [-g] [-R] ITEM...");
    }
    int status = 0;
    // Every item is tried even after one fails; the status is 1 when any of them failed.
    for (const auto& item : request.items) {
        if (openOne(request, item) != 0) {
            status = kFailure;
        }
    }
    return status;
}

}  // namespace platform::sim::open_tool
