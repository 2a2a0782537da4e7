#include "bench/digest/one_core_limit.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/digest/child_run.h"

namespace menuvia::bench {
namespace {

constexpr long kBlockBytes = 1048576;

// openssl speed counts the blocks it hashed in a line of its error output:
//   Doing sha256 for 1s on 1048576 size blocks: 1491 sha256's in 1.00s
// Without "-elapsed" the seconds are its user time, which leaves out the time the machine gave
// to others; with it they are the wall clock's.
struct SpeedReport {
    double blocks = 0;
    double seconds = 0;
};

SpeedReport parseSpeedReport(const std::string& text) {
    constexpr std::string_view kMarker = " sha256's in ";
    const auto marker = text.find(kMarker);
    if (marker == std::string::npos) {
        return {};
    }
    const auto countStart = text.find_last_of(' ', marker - 1);
    if (countStart == std::string::npos) {
        return {};
    }
    return {std::atof(text.c_str() + countStart + 1),
            std::atof(text.c_str() + marker + kMarker.size())};
}

}  // namespace

OneCoreLimit measureOneCoreLimit(int seconds) {
    // Two runs, each timed by openssl itself: its window leaves out its own start and the block
    // still being hashed when the time is up, which the child's whole processor time would not.
    const auto rate = [seconds](bool byClock) {
        std::vector<std::string> command{"openssl",  "speed",
                                         "-evp",     "sha256",
                                         "-bytes",   std::to_string(kBlockBytes),
                                         "-seconds", std::to_string(seconds)};
        if (byClock) {
            command.insert(command.begin() + 2, "-elapsed");
        }
        const auto run = runChild(command, ChildOutput::StandardAndErrors);
        const SpeedReport report = parseSpeedReport(run.output);
        return run.succeeded && report.blocks > 0 && report.seconds > 0
                   ? report.blocks * static_cast<double>(kBlockBytes) / report.seconds
                   : 0.0;
    };
    return {rate(true), rate(false)};
}

}  // namespace menuvia::bench
