// Writes one key of a defaults suite again and again, as another program of the session would.
//   defaults_writer <suite> <key> <count> [payload bytes]
// A count of 0 writes until the process is killed. A payload makes every write of the file
// large, so a kill is likely to land in the middle of one.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/defaults.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    platform::Defaults& suite = platform::Defaults::suite(argv[1]);
    const std::string key = argv[2];
    const long long count = std::atoll(argv[3]);
    if (argc > 4) {
        const auto size = static_cast<std::size_t>(std::atoll(argv[4]));
        suite.set("Payload", platform::Data(size, 0x5a));
    }
    for (long long i = 1; count == 0 || i <= count; ++i) {
        suite.set(key, i);
        if (suite.integer(key) < i) {
            return 1;
        }
    }
    return 0;
}
