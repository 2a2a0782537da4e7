/*
 * Runs sha256sum, openssl dgst and our program over the same file list. Each runs once untimed,
 * then once per round with the one-core limit measured between them, and the starting program
 * rotates from round to round. Index r of seconds, cpuSeconds and limits all belong to round r,
 * which sharesOfLimit pairs up. The report is printed only after every digest list agrees in
 * order, each list holds one digest per file, and every limit is nonzero.
 */
#include "bench/digest/digest_contest.h"
#include "bench/support/median.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/digest/child_run.h"
#include "bench/digest/one_core_limit.h"

namespace menuvia::bench {
namespace {

// Ours may take at most 1.1 times openssl's wall time, should reach 0.9 of the limit by clock and
// must peak under 64 MiB; each openssl speed run lasts 2 seconds.
constexpr double kTargetRatio = 1.1;
constexpr double kTargetShareOfLimit = 0.9;
constexpr double kTargetPeakMiB = 64.0;
constexpr int kLimitSeconds = 2;

using menuvia::bench::median;

// Only lower-case hex passes, so a program printing upper-case digests would yield none.
bool isSha256Hex(std::string_view word) {
    return word.size() == 64 &&
           word.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The digests, each the first word of a line, whatever each program prints after them. A name
// with a line break breaks a line in two; sha256sum then marks the line with a backslash.
std::vector<std::string> digestsIn(const std::string& output) {
    std::vector<std::string> digests;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::string_view word(line);
        // The first word ends at the first space, and a line without one is taken whole. A leading
        // backslash is dropped before the check. Lines whose first word is not 64 hex digits add
        // nothing.
        word = word.substr(0, word.find(' '));
        if (word.starts_with('\\')) {
            word.remove_prefix(1);
        }
        if (isSha256Hex(word)) {
            digests.emplace_back(word);
        }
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

    // A failed run returns before digests is replaced. An untimed run still records the digests.
    // peakKiB keeps the largest peak seen over the timed runs.
    bool run(bool timed) {
        const auto child = runChild(command);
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

std::vector<Contender> contendersFor(const DigestContender& ours,
                                     const std::vector<std::string>& files) {
    // The same file list goes after each command's fixed words. The "--" given to sha256sum keeps
    // a name that starts with a dash from being read as an option.
    const auto withFiles = [&](std::vector<std::string> line) {
        line.insert(line.end(), files.begin(), files.end());
        return line;
    };
    // The order matters: report takes index 0 as sha256sum, 1 as openssl and 2 as ours, and every
    // digest list is compared with index 0.
    return {
        {"sha256sum", withFiles({"sha256sum", "--"})},
        {"openssl dgst", withFiles({"openssl", "dgst", "-sha256", "-r"})},
        {ours.label, withFiles(ours.command)},
    };
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five;
    in >> one >> five;
    // The first two fields are the 1- and 5-minute load averages; if either cannot be read, the
    // text is "unknown".
    return in ? one + " " + five : std::string("unknown");
}

struct Shares {
    double byClock = 0;
    double byCpu = 0;
};

Shares sharesOfLimit(const Contender& contender, double bytes,
                     const std::vector<OneCoreLimit>& limits) {
    std::vector<double> byClock, byCpu;
    for (std::size_t round = 0; round < limits.size(); ++round) {
        // Each round's throughput is divided by that round's own limit. For example, 1.07e9 bytes
        // in 1.0 s against a 1.2e9 B/s limit gives about 0.89.
        byClock.push_back(bytes / contender.seconds[round] / limits[round].bytesPerSecond);
        byCpu.push_back(bytes / contender.cpuSeconds[round] / limits[round].bytesPerCpuSecond);
    }
    return {median(byClock), median(byCpu)};
}

double medianRatio(const Contender& numerator, const Contender& denominator) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < numerator.seconds.size(); ++round) {
        // Ratios are paired by round before the median is taken, so a round in which the machine
        // was busy weighs on both sides. For example, ratios 1.05, 1.2 and 0.98 give 1.05.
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
        fmt::print("  {:<16} {:8.3f} s {:8.0f} MB/s   processor {:7.3f} s   peak {:6.1f} MiB\n",
                   contender.label, median(contender.seconds),
                   bytes / median(contender.seconds) / 1e6, median(contender.cpuSeconds),
                   static_cast<double>(contender.peakKiB) / 1024.0);
    }
    const Contender& sha256sum = contenders[0];
    const Contender& openssl = contenders[1];
    const Contender& ours = contenders[2];
    fmt::print("  time ratio {} / sha256sum (no SHA instructions): {:.2f}\n", ours.label,
               medianRatio(ours, sha256sum));
    const double ratio = medianRatio(ours, openssl);
    fmt::print("  time ratio {} / openssl dgst: {:.2f} (target <= {:.2f}: {})\n", ours.label, ratio,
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
    const Shares our = sharesOfLimit(ours, bytes, limits);
    fmt::print(
        "  {} share of the one-core limit: {:.2f} by clock, {:.2f} by processor time "
        "(target >= {:.2f}: {})\n",
        ours.label, our.byClock, our.byCpu, kTargetShareOfLimit,
        verdict(our.byClock >= kTargetShareOfLimit));
    const Shares theirs = sharesOfLimit(openssl, bytes, limits);
    fmt::print(
        "  openssl dgst share of the one-core limit: {:.2f} by clock, {:.2f} by processor "
        "time\n",
        theirs.byClock, theirs.byCpu);
    const double peakMiB = static_cast<double>(ours.peakKiB) / 1024.0;
    fmt::print("  peak memory of {}: {:.1f} MiB (target < {:.0f} MiB: {})\n", ours.label, peakMiB,
               kTargetPeakMiB, verdict(peakMiB < kTargetPeakMiB));
}

// Runs every contender and the limit once per round, each of them first in turn.
bool runRounds(std::vector<Contender>& contenders, std::vector<OneCoreLimit>& limits, int rounds) {
    const std::size_t steps = contenders.size() + 1;
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t step = 0; step < steps; ++step) {
            // There are four steps with three contenders, and round r starts at step r mod 4.
            // Round 0 runs sha256sum, openssl, ours and then the limit. Round 1 runs openssl,
            // ours, the limit and then sha256sum.
            const std::size_t which = (static_cast<std::size_t>(round) + step) % steps;
            if (which == contenders.size()) {
                limits.push_back(measureOneCoreLimit(kLimitSeconds));
            } else if (!contenders[which].run(true)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool runDigestContest(const DigestContender& ours, const std::vector<std::string>& files,
                      int rounds) {
    double bytes = 0;
    for (const auto& file : files) {
        // file_size without an error code throws on a missing file, so a bad path ends the contest
        // with an exception, not false.
        bytes += static_cast<double>(std::filesystem::file_size(file));
    }
    auto contenders = contendersFor(ours, files);
    // An untimed first run of each brings the files into the page cache for all alike.
    for (auto& contender : contenders) {
        if (!contender.run(false)) {
            return false;
        }
    }
    // The load is read after the warm-up, just before the timed rounds.
    const std::string loadBefore = loadAverage();
    std::vector<OneCoreLimit> limits;
    if (!runRounds(contenders, limits, rounds)) {
        return false;
    }
    for (const auto& contender : contenders) {
        // A program that skipped or repeated a file fails here even if its digests are all
        // correct.
        if (contender.digests != contenders[0].digests ||
            contender.digests.size() != files.size()) {
            fmt::print(stderr, "digests differ: {} gave {}\n", contender.label,
                       contender.digests.empty() ? "nothing" : contender.digests.front());
            return false;
        }
    }
    // A zero from either clock in any round means openssl speed failed or printed no readable
    // figure; the shares would then divide by zero.
    const bool limitKnown = std::all_of(limits.begin(), limits.end(), [](const auto& limit) {
        return limit.bytesPerSecond > 0 && limit.bytesPerCpuSecond > 0;
    });
    if (!limitKnown) {
        fmt::print(stderr, "the one-core limit could not be measured (openssl speed)\n");
        return false;
    }
    fmt::print("  median of {} rounds; load average {} before, {} after\n", rounds, loadBefore,
               loadAverage());
    report(contenders, limits, bytes);
    return true;
}

}  // namespace menuvia::bench
