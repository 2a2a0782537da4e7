// rm: removes items, as far as the system uses the tool.
//
//   rm [-R|-r] [-f] [--] PATH...
//
// A folder is removed with everything in it only with -R; -f makes a missing item no error.
// The tool runs in its parent's sandbox, so it can remove only what its parent could.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/sandbox.h"
#include "platform/sim/core/version_flag.h"

namespace {

struct Options {
    bool recursive = false;
    bool force = false;
    std::vector<std::string> paths;
};

// 0 when the item is gone, otherwise 1 with a message.
int removeOne(const std::string& path, const Options& options) {
    if (!platform::fs::entryExists(path)) {
        if (options.force) {
            return 0;
        }
        fmt::print(stderr, "rm: {}: No such file or directory\n", path);
        return 1;
    }
    if (!options.recursive && platform::fs::itemType(path) == platform::fs::ItemType::Directory) {
        fmt::print(stderr, "rm: {}: is a directory\n", path);
        return 1;
    }
    if (auto removed = platform::fs::remove(path); !removed) {
        fmt::print(stderr, "rm: {}\n", removed.error().message);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("rm");
    platform::enterInheritedSandbox();
    CLI::App app{"Removes items.", "rm"};
    platform::sim::addVersionFlag(app, "rm");
    Options options;
    app.add_flag("-R,-r", options.recursive, "Remove folders with everything in them");
    app.add_flag("-f", options.force, "A missing item is no error");
    app.add_option("paths", options.paths, "The items to remove")->required();
    CLI11_PARSE(app, argc, argv);
    int status = 0;
    for (const auto& path : options.paths) {
        status |= removeOne(path, options);
    }
    return status;
}
