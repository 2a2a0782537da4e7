// Digests one large file with the file-information command's SHA256 beside openssl dgst and
// sha256sum, each in a child process of its own, and holds each against the one-core limit (see
// bench/digest/digest_contest.h). Without a file argument it fills a 1 GiB temporary file from
// /dev/urandom and removes it afterwards.
//
//   bench_file_hash [--rounds N] [FILE]

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_delegate.h"
#include "bench/digest/child_run.h"
#include "bench/digest/digest_contest.h"

namespace {

constexpr std::string_view kHashFilesOption = "--hash-files";

int hashFiles(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        std::string digest = menuvia::AppDelegate::fileHashString(path, "SHA256");
        if (digest.empty()) {
            return 1;
        }
        std::transform(digest.begin(), digest.end(), digest.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        fmt::print("{}  {}\n", digest, path);
    }
    return 0;
}

std::filesystem::path makeLargeFile() {
    const auto path =
        std::filesystem::temp_directory_path() / fmt::format("menuvia-file-hash-{}", ::getpid());
    const auto made = menuvia::bench::runChild(
        {"dd", "if=/dev/urandom", "of=" + path.string(), "bs=1M", "count=1024", "status=none"});
    return made.succeeded ? path : std::filesystem::path();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == kHashFilesOption) {
        return hashFiles({arguments.begin() + 1, arguments.end()});
    }
    int rounds = 5;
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
    fmt::print("SHA256 of {} ({} bytes)\n", file.string(), std::filesystem::file_size(file));
    const bool succeeded = menuvia::bench::runDigestContest(
        {"fileHashString",
         {std::filesystem::read_symlink("/proc/self/exe"), std::string(kHashFilesOption)}},
        {file.string()}, rounds);
    if (madeFile) {
        std::filesystem::remove(file);
    }
    return succeeded ? 0 : 1;
}
