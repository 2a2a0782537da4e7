// Terminal-emulator stand-in (Tabby, Alacritty): records the argument vector it was started
// with, exactly as received, under its program name, and exits. A terminal opened on a folder
// by its command line is thereby observable byte for byte.

#include <filesystem>

#include "platform/sim/peers/peer_record.h"

int main(int argc, char** argv) {
    const std::string name = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "";
    platform::Value arguments = platform::Array{};
    for (int i = 1; i < argc; ++i) {
        arguments.append(argv[i]);  // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    }
    platform::Value record = platform::Dictionary{};
    record.set("event", "launched");
    record.set("arguments", std::move(arguments));
    platform::sim::peers::appendRecord(name.empty() ? "terminal" : name, std::move(record));
    return 0;
}
