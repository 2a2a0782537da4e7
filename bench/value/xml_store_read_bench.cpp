// Reading a store's XML as the program reads it at start (the one-pass reader of the written
// form) beside the library's general reader, on stores of rule records at 1 000 and 100 000
// records, with well-formed records and with every third record of the wrong kind or types.
// The two readers run in alternating pairs on the same bytes; processor time of this thread, so
// other work on the machine weighs less. Prints the median time per record of each and the
// median of the pairs' ratios.
//
//   bench_xml_store_read [--rounds N]      (5 rounds unless told)

#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "bench/support/store_records.h"
#include "bench/value/codec_contest.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/value.h"

namespace {

using menuvia::bench::threadSeconds;

// A store holding the common-path list, as the start-up benchmark fills it.
platform::Data storeBytes(int records, bool wrongTyped) {
    return platform::serializePropertyList(
        menuvia::bench::storeWithCommonPaths(records, wrongTyped),
        platform::PropertyListFormat::Xml);
}

template <typename Read>
double timeOne(const platform::Data& bytes, Read read) {
    std::string failure;
    const double start = threadSeconds();
    const auto value = read(bytes.data(), bytes.size(), failure);
    const double seconds = threadSeconds() - start;
    if (!value) {
        fmt::print(stderr, "the store was not read: {}\n", failure);
        std::exit(1);
    }
    return seconds;
}

void compare(int records, bool wrongTyped, int rounds) {
    const platform::Data bytes = storeBytes(records, wrongTyped);
    const auto times = menuvia::bench::timeInTurns(
        rounds, [&] { return timeOne(bytes, platform::sim::decodePropertyList); },
        [&] { return timeOne(bytes, platform::sim::decodeAnyPropertyList); });
    menuvia::bench::printContest(records, wrongTyped, bytes.size(), "reads", times);
}

}  // namespace

int main(int argc, char** argv) {
    return menuvia::bench::runContests(argc, argv, "bench_xml_store_read", compare);
}
