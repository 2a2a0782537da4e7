// Digests one large file with the platform's SHA-256 and with sha256sum, each in its own child
// process, and prints the time ratio and each program's peak memory. Without a file argument it
// writes a 1 GiB file of pseudo-random bytes to the temporary folder and removes it afterwards.
//
//   bench_digest_file [--rounds N] [FILE]

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/digest/child_run.h"
#include "platform/digest.h"

namespace {

constexpr std::uint64_t kDefaultSize = std::uint64_t{1} << 30;
constexpr double kTargetRatio = 1.1;
constexpr double kTargetPeakMiB = 64.0;
constexpr std::string_view kDigestOneOption = "--digest-one";

int digestOne(const char* path) {
    auto digest = platform::digestFile(platform::DigestAlgorithm::SHA256, path);
    if (!digest) {
        return 1;
    }
    fmt::print("{}  {}\n", platform::hexString(*digest), path);
    return 0;
}

std::filesystem::path writeLargeFile(std::uint64_t size) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "menuvia-bench-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    std::ofstream out(pattern, std::ios::binary | std::ios::trunc);
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::uint64_t written = 0; written < size && out;) {
        std::generate(block.begin(), block.end(), std::ref(random));
        auto count = std::min<std::uint64_t>(size - written, block.size() * sizeof(block[0]));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
        written += count;
    }
    return out ? std::filesystem::path(pattern) : std::filesystem::path();
}

struct Contender {
    Contender(std::string name, std::vector<std::string> line)
        : label(std::move(name)), command(std::move(line)) {}

    std::string label;
    std::vector<std::string> command;
    double bestSeconds = 0;
    long peakKiB = 0;
    std::string digest;
};

bool runOnce(Contender& contender, bool timed) {
    auto run = menuvia::bench::runChild(contender.command);
    if (!run.succeeded) {
        fmt::print(stderr, "{} failed\n", contender.label);
        return false;
    }
    contender.digest = run.output.substr(0, run.output.find(' '));
    if (timed) {
        double seconds = run.elapsed.count();
        contender.bestSeconds =
            contender.bestSeconds == 0 ? seconds : std::min(contender.bestSeconds, seconds);
        contender.peakKiB = std::max(contender.peakKiB, run.peakResidentKiB);
    }
    return true;
}

void printContender(const Contender& contender, std::uint64_t size) {
    fmt::print("{:<22} {:8.3f} s {:8.0f} MB/s   peak {:6.1f} MiB\n", contender.label,
               contender.bestSeconds, static_cast<double>(size) / contender.bestSeconds / 1e6,
               static_cast<double>(contender.peakKiB) / 1024.0);
}

struct Options {
    int rounds = 3;
    std::filesystem::path file;
};

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (!argument.starts_with("-") && options.file.empty()) {
            options.file = argument;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

int compare(const Options& options, const std::string& self) {
    const auto size = std::filesystem::file_size(options.file);
    std::vector<Contender> contenders{
        {"sha256sum", {"sha256sum", "--", options.file.string()}},
        {"platform digestFile", {self, std::string(kDigestOneOption), options.file.string()}},
    };
    // An untimed first run of each brings the file into the page cache for both alike.
    for (auto& contender : contenders) {
        if (!runOnce(contender, false)) {
            return 1;
        }
    }
    for (int round = 0; round < options.rounds; ++round) {
        for (auto& contender : contenders) {
            if (!runOnce(contender, true)) {
                return 1;
            }
        }
    }
    if (contenders[0].digest != contenders[1].digest) {
        fmt::print(stderr, "digests differ: {} vs {}\n", contenders[0].digest,
                   contenders[1].digest);
        return 1;
    }
    fmt::print("SHA-256 of {} ({} bytes), best of {} rounds\n", options.file.string(), size,
               options.rounds);
    for (const auto& contender : contenders) {
        printContender(contender, size);
    }
    double ratio = contenders[1].bestSeconds / contenders[0].bestSeconds;
    double peakMiB = static_cast<double>(contenders[1].peakKiB) / 1024.0;
    fmt::print("time ratio digestFile / sha256sum: {:.2f} (target <= {:.2f}: {})\n", ratio,
               kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED");
    fmt::print("peak memory of digestFile: {:.1f} MiB (target < {:.0f} MiB: {})\n", peakMiB,
               kTargetPeakMiB, peakMiB < kTargetPeakMiB ? "met" : "MISSED");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && argv[1] == kDigestOneOption) {
        return digestOne(argv[2]);
    }
    auto options = parseOptions(argc, argv);
    if (!options) {
        fmt::print(stderr, "usage: {} [--rounds N] [FILE]\n", argv[0]);
        return 2;
    }
    bool madeFile = options->file.empty();
    if (madeFile) {
        options->file = writeLargeFile(kDefaultSize);
        if (options->file.empty()) {
            fmt::print(stderr, "cannot write the test file\n");
            return 1;
        }
    }
    int status = compare(*options, std::filesystem::read_symlink("/proc/self/exe").string());
    if (madeFile) {
        std::filesystem::remove(options->file);
    }
    return status;
}
