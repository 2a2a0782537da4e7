// sips: the platform's image tool, as far as the system uses it.
//
//   sips -z HEIGHT WIDTH [--] IMAGE... [-o|--out FILE_OR_FOLDER]
//
// Resamples each image to HEIGHT x WIDTH pixels. Without --out the image is replaced; with a
// folder each result goes into it under the image's name. An input that is not a readable image
// gets a message and leaves nothing written; the exit status is then 1.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <utility>

#include "platform/fs.h"
#include "platform/image.h"
#include "platform/log.h"
#include "platform/sandbox.h"
#include "platform/sim/core/version_flag.h"
#include "platform/sim/tools/sips/sips_resample.h"

namespace {

struct Options {
    std::pair<int, int> heightWidth{0, 0};
    std::vector<std::string> images;
    std::string out;
};

int run(const Options& options) {
    if (options.images.size() > 1 && !options.out.empty() &&
        !platform::fs::isDirectory(options.out)) {
        fmt::print(stderr, "sips: --out must name a folder when several images are given\n");
        return 1;
    }
    int status = 0;
    for (const std::string& image : options.images) {
        platform::sim::sips::ResampleJob job{
            options.heightWidth.first, options.heightWidth.second, image,
            platform::sim::sips::outputPathFor(image, options.out)};
        std::string failure;
        if (platform::sim::sips::resampleFile(job, failure)) {
            fmt::print("{}\n  {}\n", image, job.output);
        } else {
            fmt::print(stderr, "sips: {}\n", failure);
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("sips");
    platform::enterInheritedSandbox();
    CLI::App app{"Resamples images.", "sips"};
    platform::sim::addVersionFlag(app, "sips");
    Options options;
    app.add_option("-z,--resampleHeightWidth", options.heightWidth,
                   "Resample to this height and width in pixels")
        ->required()
        ->check(CLI::Range(1, platform::kMaxImageSide));
    app.add_option("images", options.images, "The images to resample")->required();
    app.add_option("-o,--out", options.out, "The result file, or a folder for the results");
    CLI11_PARSE(app, argc, argv);
    return run(options);
}
