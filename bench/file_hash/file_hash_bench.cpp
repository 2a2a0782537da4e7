// Digests one large file with the file-information command's SHA256 and with sha256sum, each in
// a child process of its own, and prints the time ratio and each one's peak memory. Without a
// file argument it fills a 1 GiB temporary file from /dev/urandom and removes it afterwards.
//
//   bench_file_hash [--rounds N] [FILE]

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_delegate.h"
#include "bench/digest/child_run.h"

namespace {

using menuvia::bench::ChildRun;
using menuvia::bench::runChild;

constexpr double kTargetRatio = 1.1;
constexpr double kTargetPeakMiB = 64.0;
constexpr std::string_view kHashOneOption = "--hash-one";

int hashOne(const std::string& path) {
    std::string digest = menuvia::AppDelegate::fileHashString(path, "SHA256");
    if (digest.empty()) {
        return 1;
    }
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    fmt::print("{}  {}\n", digest, path);
    return 0;
}

std::filesystem::path makeLargeFile() {
    const auto path =
        std::filesystem::temp_directory_path() / fmt::format("menuvia-file-hash-{}", ::getpid());
    const auto made = runChild(
        {"dd", "if=/dev/urandom", "of=" + path.string(), "bs=1M", "count=1024", "status=none"});
    return made.succeeded ? path : std::filesystem::path();
}

// The fastest of the rounds, and the largest peak memory any round needed.
struct Measure {
    Measure(std::string name, std::vector<std::string> line)
        : label(std::move(name)), command(std::move(line)) {}

    std::string label;
    std::vector<std::string> command;
    double seconds = 0;
    double peakMiB = 0;
    std::string digest;

    bool run(bool counted) {
        const ChildRun child = runChild(command);
        if (!child.succeeded) {
            fmt::print(stderr, "{} failed\n", label);
            return false;
        }
        digest = child.output.substr(0, child.output.find(' '));
        if (counted) {
            const double elapsed = child.elapsed.count();
            seconds = seconds == 0 ? elapsed : std::min(seconds, elapsed);
            peakMiB = std::max(peakMiB, static_cast<double>(child.peakResidentKiB) / 1024.0);
        }
        return true;
    }
};

int compare(const std::filesystem::path& file, int rounds, const std::string& self) {
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    Measure reference{"sha256sum", {"sha256sum", "--", file.string()}};
    Measure ours{"fileHashString SHA256", {self, std::string(kHashOneOption), file.string()}};
    // A first, uncounted run of each puts the file in the page cache for both alike.
    for (int round = 0; round <= rounds; ++round) {
        if (!reference.run(round > 0) || !ours.run(round > 0)) {
            return 1;
        }
    }
    if (reference.digest != ours.digest) {
        fmt::print(stderr, "digests differ: {} vs {}\n", reference.digest, ours.digest);
        return 1;
    }
    fmt::print("SHA256 of {} ({:.0f} MB), best of {} rounds\n", file.string(), megabytes, rounds);
    for (const Measure* measure : {&reference, &ours}) {
        fmt::print("{:<24} {:8.3f} s {:8.0f} MB/s   peak {:6.1f} MiB\n", measure->label,
                   measure->seconds, megabytes / measure->seconds, measure->peakMiB);
    }
    const double ratio = ours.seconds / reference.seconds;
    fmt::print("time ratio fileHashString / sha256sum: {:.2f} (target <= {:.2f}: {})\n", ratio,
               kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED");
    fmt::print("peak memory of fileHashString: {:.1f} MiB (target < {:.0f} MiB: {})\n",
               ours.peakMiB, kTargetPeakMiB, ours.peakMiB < kTargetPeakMiB ? "met" : "MISSED");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 2 && arguments[0] == kHashOneOption) {
        return hashOne(arguments[1]);
    }
    int rounds = 3;
    std::filesystem::path file;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--rounds" && i + 1 < arguments.size()) {
            rounds = std::max(1, std::atoi(arguments[++i].c_str()));
        } else if (!arguments[i].starts_with("-") && file.empty()) {
            file = arguments[i];
        } else {
            fmt::print(stderr, "usage: {} [--rounds N] [FILE]\n", argv[0]);
            return 2;
        }
    }
    const bool madeFile = file.empty();
    if (madeFile && (file = makeLargeFile()).empty()) {
        fmt::print(stderr, "cannot write the test file\n");
        return 1;
    }
    const int status = compare(file, rounds, std::filesystem::read_symlink("/proc/self/exe"));
    if (madeFile) {
        std::filesystem::remove(file);
    }
    return status;
}
