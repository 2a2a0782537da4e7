// Digests cached files of 1 MiB, 100 MiB and 1 GiB with the platform's digestFile beside
// openssl dgst and sha256sum, and holds each against the one-core limit (see
// digest_contest.h). A smaller file is named on the command line as often as it takes to make
// about 1 GiB, so the programs' start does not hide the reading and hashing.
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
#include <string>
#include <string_view>
#include <vector>

#include "bench/digest/digest_contest.h"
#include "platform/digest.h"

namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kBytesPerRun = std::uint64_t{1} << 30;
constexpr std::uint64_t kDefaultSizes[] = {kMiB, 100 * kMiB, 1024 * kMiB};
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

bool compare(const stdfs::path& file, int rounds, const std::string& self) {
    const auto size = stdfs::file_size(file);
    const auto repeats =
        std::max<std::uint64_t>(1, kBytesPerRun / std::max<std::uint64_t>(size, 1));
    fmt::print("SHA-256 of a file of {} bytes, named {} times ({} bytes in all)\n", size, repeats,
               size * repeats);
    return menuvia::bench::runDigestContest({"digestFile", {self, std::string(kDigestFilesOption)}},
                                            std::vector<std::string>(repeats, file.string()),
                                            rounds);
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
