// Reads binary property lists with the platform's reader, each in a child process of its own so
// that its peak memory is the reader's alone, and prints the best time of each input:
//
//   expanding   1 070 bytes: nineteen arrays, each holding the next one twice, the last holding
//               a 775-byte data object; read as written it is a tree of a million objects and
//               400 MB, so the reader must refuse it from the raw bytes;
//   store       an array of records (dictionaries of five keys sharing their key strings), as
//               the system writes its stores, at 1 000 and 100 000 records: time per record.
//
//   bench_plist_read [--rounds N]

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/digest/child_run.h"
#include "platform/value.h"

namespace {

namespace stdfs = std::filesystem;
using platform::Data;

constexpr std::string_view kReadOneOption = "--read-one";
constexpr std::string_view kWriteInputsOption = "--write-inputs";

struct Input {
    std::string name;
    Data bytes;
    int items;
};

void appendBigEndian(Data& out, std::uint64_t value, int width) {
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

Data expandingList() {
    constexpr std::uint32_t kLevels = 19;
    constexpr std::uint16_t kDataBytes = 775;
    Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::uint64_t> offsets;
    for (std::uint32_t level = 0; level < kLevels; ++level) {
        offsets.push_back(out.size());
        out.push_back(0xA2);
        appendBigEndian(out, level + 1, 4);
        appendBigEndian(out, level + 1, 4);
    }
    offsets.push_back(out.size());
    out.push_back(0x4F);
    out.push_back(0x11);
    appendBigEndian(out, kDataBytes, 2);
    out.insert(out.end(), kDataBytes, 0x5A);
    const std::uint64_t offsetTable = out.size();
    for (const auto offset : offsets) {
        appendBigEndian(out, offset, 4);
    }
    out.insert(out.end(), 6, 0);
    out.push_back(4);
    out.push_back(4);
    appendBigEndian(out, offsets.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, offsetTable, 8);
    return out;
}

Data store(int records) {
    platform::Array array;
    array.reserve(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) {
        platform::Dictionary record;
        record["Title"] = platform::Value("Record " + std::to_string(i));
        record["Path"] = platform::Value("~/Documents/Folder " + std::to_string(i % 50));
        record["Enabled"] = platform::Value(i % 3 != 0);
        record["Order"] = platform::Value(static_cast<long long>(i));
        record["Kind"] = platform::Value("folder");
        array.emplace_back(std::move(record));
    }
    return platform::serializePropertyList(platform::Value(std::move(array)),
                                           platform::PropertyListFormat::Binary);
}

int readOne(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    const auto value = platform::parsePropertyList(bytes);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    fmt::print("{} {:.9f}\n", value ? "read" : "refused", seconds.count());
    return 0;
}

struct Measured {
    std::string outcome;
    double seconds = 0;
    long peakKiB = 0;
};

std::optional<Measured> measure(const std::string& self, const stdfs::path& file, int rounds) {
    std::optional<Measured> best;
    for (int round = 0; round < rounds; ++round) {
        const auto run = menuvia::bench::runChild({self, std::string(kReadOneOption), file});
        const auto space = run.output.find(' ');
        if (!run.succeeded || space == std::string::npos) {
            return std::nullopt;
        }
        const Measured now{run.output.substr(0, space), std::atof(run.output.c_str() + space + 1),
                           run.peakResidentKiB};
        if (!best || now.seconds < best->seconds) {
            best = now;
        }
        // A read this slow is what the bench is there to show; once is enough.
        if (now.seconds > 5) {
            break;
        }
    }
    return best;
}

// The inputs are written by a child of their own: a process started from this one would
// otherwise count this one's peak memory as its own.
int writeInputs(const stdfs::path& folder) {
    const Input inputs[] = {
        {"expanding", expandingList(), 1},
        {"store-1000", store(1000), 1000},
        {"store-100000", store(100000), 100000},
    };
    for (const auto& input : inputs) {
        std::ofstream out(folder / (input.name + ".plist"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(input.bytes.data()),
                  static_cast<std::streamsize>(input.bytes.size()));
        if (!out) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && argv[1] == kReadOneOption) {
        return readOne(argv[2]);
    }
    if (argc == 3 && argv[1] == kWriteInputsOption) {
        return writeInputs(argv[2]);
    }
    int rounds = 3;
    if (argc == 3 && std::string_view(argv[1]) == "--rounds") {
        rounds = std::max(1, std::atoi(argv[2]));
    }
    const std::string self = stdfs::read_symlink("/proc/self/exe").string();
    const stdfs::path folder =
        stdfs::temp_directory_path() / ("menuvia-plist-bench-" + std::to_string(::getpid()));
    stdfs::create_directories(folder);
    if (!menuvia::bench::runChild({self, std::string(kWriteInputsOption), folder}).succeeded) {
        fmt::print("cannot write the inputs to {}\n", folder.string());
        return 1;
    }
    struct Row {
        const char* label;
        const char* name;
        int items;
    };
    const Row rows[] = {
        {"expanding list", "expanding", 1},
        {"store of 1000 records", "store-1000", 1000},
        {"store of 100000 records", "store-100000", 100000},
    };
    fmt::print("binary property lists read in a fresh process, best of {} rounds\n", rounds);
    int status = 0;
    for (const auto& row : rows) {
        const auto file = folder / (std::string(row.name) + ".plist");
        const auto measured = measure(self, file, rounds);
        if (!measured) {
            fmt::print("{:<26} failed\n", row.label);
            status = 1;
            continue;
        }
        fmt::print("{:<26} {:>9} bytes  {:<8} {:10.3f} ms  {:8.3f} us per item  peak {:7.1f} MiB\n",
                   row.label, stdfs::file_size(file), measured->outcome, measured->seconds * 1e3,
                   measured->seconds * 1e6 / row.items,
                   static_cast<double>(measured->peakKiB) / 1024.0);
    }
    stdfs::remove_all(folder);
    return status;
}
