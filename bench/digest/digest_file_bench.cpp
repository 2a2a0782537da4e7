// Digests one large file with the platform's SHA-256, with sha256sum and with "openssl dgst",
// each in its own child process, and prints each program's time and peak memory. The fair
// reference is openssl: it hashes with the processor's SHA instructions as the platform does,
// which sha256sum (coreutils' own code) does not use. The one-core limit is what
// "openssl speed -evp sha256" hashes per second from memory on 1 MiB blocks: no file reader on
// one core can do better, and the platform's share of it is the figure to watch. Without a file
// argument it writes a 1 GiB file of pseudo-random bytes to the temporary folder and removes it
// afterwards.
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
constexpr double kTargetShareOfLimit = 0.9;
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
    double bestCpuSeconds = 0;  // user and system time, which a loaded machine inflates less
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
        const double cpu = run.cpu.count();
        contender.bestCpuSeconds =
            contender.bestCpuSeconds == 0 ? cpu : std::min(contender.bestCpuSeconds, cpu);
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

// Bytes per second that "openssl speed" hashes on one core from memory in 1 MiB blocks; 0 when
// it cannot be run or its answer not read. Its last line reads "sha256  1234567.89k", in
// thousands of bytes per second.
double oneCoreLimit() {
    auto run = menuvia::bench::runChild(
        {"openssl", "speed", "-evp", "sha256", "-bytes", "1048576", "-seconds", "3"});
    if (!run.succeeded) {
        return 0;
    }
    const auto line = run.output.rfind("sha256");
    if (line == std::string::npos) {
        return 0;
    }
    const auto number = run.output.find_first_of("0123456789", line + 6);
    return number == std::string::npos ? 0 : std::atof(run.output.c_str() + number) * 1000.0;
}

int compare(const Options& options, const std::string& self) {
    const auto size = std::filesystem::file_size(options.file);
    std::vector<Contender> contenders{
        {"sha256sum", {"sha256sum", "--", options.file.string()}},
        {"openssl dgst -sha256", {"openssl", "dgst", "-sha256", "-r", options.file.string()}},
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
    for (const auto& contender : contenders) {
        if (contender.digest != contenders[0].digest) {
            fmt::print(stderr, "digests differ: {} vs {}\n", contender.digest,
                       contenders[0].digest);
            return 1;
        }
    }
    const double limit = oneCoreLimit();
    fmt::print("SHA-256 of {} ({} bytes), best of {} rounds\n", options.file.string(), size,
               options.rounds);
    for (const auto& contender : contenders) {
        printContender(contender, size);
    }
    const Contender& sha256sum = contenders[0];
    const Contender& openssl = contenders[1];
    const Contender& platform = contenders[2];
    fmt::print("time ratio digestFile / sha256sum (no SHA instructions): {:.2f}\n",
               platform.bestSeconds / sha256sum.bestSeconds);
    const double ratio = platform.bestSeconds / openssl.bestSeconds;
    fmt::print("time ratio digestFile / openssl dgst: {:.2f} (target <= {:.2f}: {})\n", ratio,
               kTargetRatio, ratio <= kTargetRatio ? "met" : "MISSED");
    if (limit > 0) {
        const double share = static_cast<double>(size) / platform.bestSeconds / limit;
        fmt::print("one-core limit (openssl speed -evp sha256, 1 MiB blocks): {:.0f} MB/s\n",
                   limit / 1e6);
        fmt::print("digestFile share of the one-core limit: {:.2f} (target >= {:.2f}: {})\n", share,
                   kTargetShareOfLimit, share >= kTargetShareOfLimit ? "met" : "MISSED");
        fmt::print("openssl dgst share of the one-core limit: {:.2f}\n",
                   static_cast<double>(size) / openssl.bestSeconds / limit);
        // openssl speed counts the processor time it used; so do these, for a busy machine.
        fmt::print("by processor time: digestFile {:.2f}, openssl dgst {:.2f} of the limit\n",
                   static_cast<double>(size) / platform.bestCpuSeconds / limit,
                   static_cast<double>(size) / openssl.bestCpuSeconds / limit);
    } else {
        fmt::print("one-core limit: openssl speed could not be run\n");
    }
    const double peakMiB = static_cast<double>(platform.peakKiB) / 1024.0;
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
