// Digests files of 1 MiB, 100 MiB and 1 GiB (cached) with the platform's SHA-256, with
// sha256sum and with "openssl dgst", each in its own child process, and holds each against the
// one-core limit (see one_core_limit.h). The fair reference is openssl dgst: it hashes with the
// processor's SHA instructions as the platform does, which sha256sum (coreutils' own code) does
// not use. A smaller file is named on the command line as often as it takes to make about
// 1 GiB, so the programs' start does not hide the reading and hashing.
//
// Every round runs each program once and then measures the limit, in an order that turns from
// round to round, so a machine that grows busier or quieter weighs on all alike; the figures are
// medians of the rounds, each share taken against the limit of its own round, by the wall clock
// and by processor time. The load average is printed beside them.
//
// Without a file argument it writes the three files of pseudo-random bytes to the temporary
// folder and removes them afterwards; with one it measures that file alone.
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
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/digest/child_run.h"
#include "bench/digest/one_core_limit.h"
#include "platform/digest.h"

namespace {

namespace stdfs = std::filesystem;
using menuvia::bench::OneCoreLimit;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kBytesPerRun = std::uint64_t{1} << 30;
constexpr std::uint64_t kDefaultSizes[] = {kMiB, 100 * kMiB, 1024 * kMiB};
constexpr double kTargetRatio = 1.1;
constexpr double kTargetShareOfLimit = 0.9;
constexpr double kTargetPeakMiB = 64.0;
constexpr int kLimitSeconds = 2;
constexpr std::string_view kDigestFilesOption = "--digest-files";

int digestFiles(int count, char** paths) {
    for (int i = 0; i < count; ++i) {
        auto digest = platform::digestFile(platform::DigestAlgorithm::SHA256, paths[i]);
        if (!digest) {
            return 1;
        }
        fmt::print("{}  {}\n", platform::hexString(*digest), paths[i]);
    }
    return 0;
}

// The same pseudo-random bytes for every size, so a smaller file is the start of a larger one.
stdfs::path writeRandomFile(std::uint64_t size) {
    std::string pattern = (stdfs::temp_directory_path() / "menuvia-bench-XXXXXX").string();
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
    return out ? stdfs::path(pattern) : stdfs::path();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The first word of every line: the digests, whatever each program prints after them.
std::vector<std::string> digestsIn(const std::string& output) {
    std::vector<std::string> digests;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        digests.push_back(line.substr(0, line.find(' ')));
    }
    return digests;
}

struct Contender {
    Contender(std::string name, std::vector<std::string> line)
        : label(std::move(name)), command(std::move(line)) {}

    std::string label;
    std::vector<std::string> command;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;  // user and system time
    long peakKiB = 0;
    std::vector<std::string> digests;

    bool run(bool timed) {
        const auto child = menuvia::bench::runChild(command);
        if (!child.succeeded) {
            fmt::print(stderr, "{} failed\n", label);
            return false;
        }
        digests = digestsIn(child.output);
        if (timed) {
            seconds.push_back(child.elapsed.count());
            cpuSeconds.push_back(child.cpu.count());
            peakKiB = std::max(peakKiB, child.peakResidentKiB);
        }
        return true;
    }
};

std::vector<Contender> contendersFor(const stdfs::path& file, std::uint64_t repeats,
                                     const std::string& self) {
    const std::vector<std::string> files(repeats, file.string());
    const auto withFiles = [&](std::vector<std::string> line) {
        line.insert(line.end(), files.begin(), files.end());
        return line;
    };
    return {
        {"sha256sum", withFiles({"sha256sum", "--"})},
        {"openssl dgst -sha256", withFiles({"openssl", "dgst", "-sha256", "-r"})},
        {"platform digestFile", withFiles({self, std::string(kDigestFilesOption)})},
    };
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    return in ? one + " " + five : std::string("unknown");
}

struct Shares {
    double byClock = 0;
    double byCpu = 0;
};

// The reader's speed over the limit of the same round, the median of the rounds.
Shares sharesOfLimit(const Contender& contender, double bytes,
                     const std::vector<OneCoreLimit>& limits) {
    std::vector<double> byClock, byCpu;
    for (std::size_t round = 0; round < limits.size(); ++round) {
        byClock.push_back(bytes / contender.seconds[round] / limits[round].bytesPerSecond);
        byCpu.push_back(bytes / contender.cpuSeconds[round] / limits[round].bytesPerCpuSecond);
    }
    return {median(byClock), median(byCpu)};
}

double medianRatio(const Contender& numerator, const Contender& denominator) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < numerator.seconds.size(); ++round) {
        ratios.push_back(numerator.seconds[round] / denominator.seconds[round]);
    }
    return median(ratios);
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

void report(const std::vector<Contender>& contenders, const std::vector<OneCoreLimit>& limits,
            double bytes) {
    for (const auto& contender : contenders) {
        fmt::print("  {:<22} {:8.3f} s {:8.0f} MB/s   processor {:7.3f} s   peak {:6.1f} MiB\n",
                   contender.label, median(contender.seconds),
                   bytes / median(contender.seconds) / 1e6, median(contender.cpuSeconds),
                   static_cast<double>(contender.peakKiB) / 1024.0);
    }
    const Contender& sha256sum = contenders[0];
    const Contender& openssl = contenders[1];
    const Contender& platform = contenders[2];
    fmt::print("  time ratio digestFile / sha256sum (no SHA instructions): {:.2f}\n",
               medianRatio(platform, sha256sum));
    const double ratio = medianRatio(platform, openssl);
    fmt::print("  time ratio digestFile / openssl dgst: {:.2f} (target <= {:.2f}: {})\n", ratio,
               kTargetRatio, verdict(ratio <= kTargetRatio));
    std::vector<double> clockLimits, cpuLimits;
    for (const auto& limit : limits) {
        clockLimits.push_back(limit.bytesPerSecond);
        cpuLimits.push_back(limit.bytesPerCpuSecond);
    }
    fmt::print(
        "  one-core limit (openssl speed -evp sha256, 1 MiB blocks): {:.0f} MB/s by clock, "
        "{:.0f} MB/s by processor time\n",
        median(clockLimits) / 1e6, median(cpuLimits) / 1e6);
    const Shares ours = sharesOfLimit(platform, bytes, limits);
    const Shares theirs = sharesOfLimit(openssl, bytes, limits);
    fmt::print(
        "  digestFile share of the one-core limit: {:.2f} by clock, {:.2f} by processor time "
        "(target >= {:.2f}: {})\n",
        ours.byClock, ours.byCpu, kTargetShareOfLimit,
        verdict(ours.byClock >= kTargetShareOfLimit));
    fmt::print(
        "  openssl dgst share of the one-core limit: {:.2f} by clock, {:.2f} by processor "
        "time\n",
        theirs.byClock, theirs.byCpu);
    const double peakMiB = static_cast<double>(platform.peakKiB) / 1024.0;
    fmt::print("  peak memory of digestFile: {:.1f} MiB (target < {:.0f} MiB: {})\n", peakMiB,
               kTargetPeakMiB, verdict(peakMiB < kTargetPeakMiB));
}

bool compare(const stdfs::path& file, int rounds, const std::string& self) {
    const auto size = stdfs::file_size(file);
    const auto repeats =
        std::max<std::uint64_t>(1, kBytesPerRun / std::max<std::uint64_t>(size, 1));
    auto contenders = contendersFor(file, repeats, self);
    // An untimed first run of each brings the file into the page cache for all alike.
    for (auto& contender : contenders) {
        if (!contender.run(false)) {
            return false;
        }
    }
    const std::string loadBefore = loadAverage();
    std::vector<OneCoreLimit> limits;
    for (int round = 0; round < rounds; ++round) {
        // Each of the four goes first in turn.
        const int steps = static_cast<int>(contenders.size()) + 1;
        for (int step = 0; step < steps; ++step) {
            const auto which = static_cast<std::size_t>((round + step) % steps);
            if (which == contenders.size()) {
                limits.push_back(menuvia::bench::measureOneCoreLimit(kLimitSeconds));
            } else if (!contenders[which].run(true)) {
                return false;
            }
        }
    }
    for (const auto& contender : contenders) {
        if (contender.digests != contenders[0].digests || contender.digests.size() != repeats) {
            fmt::print(stderr, "digests differ: {} gave {}\n", contender.label,
                       contender.digests.empty() ? "nothing" : contender.digests.front());
            return false;
        }
    }
    fmt::print(
        "SHA-256 of {} bytes, the file named {} times ({} bytes in all), median of {} "
        "rounds; load average {} before, {} after\n",
        size, repeats, size * repeats, rounds, loadBefore, loadAverage());
    const bool limitKnown = std::all_of(limits.begin(), limits.end(), [](const auto& limit) {
        return limit.bytesPerSecond > 0 && limit.bytesPerCpuSecond > 0;
    });
    if (!limitKnown) {
        fmt::print(stderr, "the one-core limit could not be measured (openssl speed)\n");
        return false;
    }
    report(contenders, limits, static_cast<double>(size * repeats));
    return true;
}

struct Options {
    int rounds = 5;
    stdfs::path file;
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

int compareMadeFiles(int rounds, const std::string& self) {
    bool succeeded = true;
    for (const auto size : kDefaultSizes) {
        const auto file = writeRandomFile(size);
        if (file.empty()) {
            fmt::print(stderr, "cannot write the test file\n");
            return 1;
        }
        succeeded = compare(file, rounds, self) && succeeded;
        stdfs::remove(file);
    }
    return succeeded ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && argv[1] == kDigestFilesOption) {
        return digestFiles(argc - 2, argv + 2);
    }
    const auto options = parseOptions(argc, argv);
    if (!options) {
        fmt::print(stderr, "usage: {} [--rounds N] [FILE]\n", argv[0]);
        return 2;
    }
    const std::string self = stdfs::read_symlink("/proc/self/exe").string();
    if (options->file.empty()) {
        return compareMadeFiles(options->rounds, self);
    }
    return compare(options->file, options->rounds, self) ? 0 : 1;
}
