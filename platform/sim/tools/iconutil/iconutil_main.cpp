// iconutil: packs an icon set folder into an icon file.
//
//   iconutil -c icns [-o FILE] NAME.iconset
//
// Without -o the icon file is written beside the set as NAME.icns. A missing or empty set, or an
// image that cannot be read or has the wrong size, gets a message, exit status 1 and no file.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/sandbox.h"
#include "platform/sim/core/version_flag.h"
#include "platform/sim/tools/iconutil/iconset.h"

namespace {

struct Options {
    std::string type;
    std::string output;
    std::string iconset;
};

int convert(const Options& options) {
    std::vector<platform::sim::iconutil::IcnsEntry> entries;
    std::string failure;
    if (!platform::sim::iconutil::readIconset(options.iconset, entries, failure)) {
        fmt::print(stderr, "iconutil: {}\n", failure);
        return 1;
    }
    std::string output = options.output.empty()
                             ? platform::sim::iconutil::defaultIcnsPath(options.iconset)
                             : options.output;
    platform::fs::Status written =
        platform::fs::writeFile(output, platform::sim::iconutil::writeIcns(entries));
    if (!written) {
        fmt::print(stderr, "iconutil: {}\n", written.error().message);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("iconutil");
    platform::enterInheritedSandbox();
    CLI::App app{"Packs an icon set into an icon file.", "iconutil"};
    platform::sim::addVersionFlag(app, "iconutil");
    Options options;
    app.add_option("-c,--convert", options.type, "The kind of file to make")
        ->required()
        ->check(CLI::IsMember({"icns"}));
    app.add_option("-o,--output", options.output, "The icon file to write");
    app.add_option("iconset", options.iconset, "The icon set folder")->required();
    CLI11_PARSE(app, argc, argv);
    return convert(options);
}
