// open: opens files, folders and URLs, and launches applications, in the desktop session.
//
//   open [-a APPLICATION | -b BUNDLE_ID] [-n] [-g] [-R] [--] [ITEM...] [--args ARGUMENT...]
//
// Everything after "--" is an item, also text that begins with "-"; callers that pass paths
// from outside put them there.
// A folder opens in a Finder window, which is in front when the tool returns; an application
// bundle is launched (or activated when it runs; -n starts another instance); any other file
// goes to its application. -a and -b name the application to use, -R shows the items in Finder
// instead of opening them, -g leaves the frontmost application in front.

#include <CLI/CLI.hpp>

#include <algorithm>

#include "platform/log.h"
#include "platform/sim/core/version_flag.h"
#include "platform/sim/tools/open/open_request.h"

int main(int argc, char** argv) {
    platform::log::setProgramName("open");
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    platform::sim::open_tool::Request request;
    // What follows --args belongs to the launched program; the tool never reads it.
    if (auto marker = std::find(arguments.begin(), arguments.end(), "--args");
        marker != arguments.end()) {
        request.programArguments.assign(marker + 1, arguments.end());
        arguments.erase(marker, arguments.end());
    }
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first

    CLI::App app{"Opens files, folders and URLs, and launches applications."};
    platform::sim::addVersionFlag(app, "open");
    auto* byName = app.add_option("-a", request.applicationName, "the application to use");
    auto* byIdentifier =
        app.add_option("-b", request.bundleIdentifier, "the bundle identifier of the application");
    byName->excludes(byIdentifier);
    app.add_flag("-n", request.newInstance, "start a new instance even when one runs");
    app.add_flag("-g", request.background, "do not bring the application to the front");
    app.add_flag("-R", request.reveal, "show the items in Finder");
    app.add_option("items", request.items, "files, folders, applications or URLs");
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 1;
    }
    return platform::sim::open_tool::perform(request);
}
