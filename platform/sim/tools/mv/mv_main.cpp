// mv: moves or renames an item, as far as the system uses the tool.
//
//   mv [-f] [--] SOURCE TARGET
//
// A TARGET that is a folder receives SOURCE under its own name. An item already at the place
// is never replaced (the system only renames to free names), and the move fails instead. The
// tool runs in its parent's sandbox, so it can reach only what its parent could.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/sim/core/version_flag.h"

namespace {

int move(const std::string& source, const std::string& target) {
    std::string destination = target;
    if (platform::fs::isDirectory(target)) {
        destination =
            platform::path::appendingComponent(target, platform::path::lastComponent(source));
    }
    if (auto moved = platform::fs::move(source, destination); !moved) {
        fmt::print(stderr, "mv: {}\n", moved.error().message);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("mv");
    platform::enterInheritedSandbox();
    CLI::App app{"Moves or renames an item.", "mv"};
    platform::sim::addVersionFlag(app, "mv");
    bool force = false;
    std::string source;
    std::string target;
    app.add_flag("-f", force, "Accepted for compatibility; nothing is ever replaced");
    app.add_option("source", source, "The item to move")->required();
    app.add_option("target", target, "The new path, or a folder to move it into")->required();
    CLI11_PARSE(app, argc, argv);
    return move(source, target);
}
