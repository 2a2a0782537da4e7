// Writing a store's XML as the program writes it (the one-pass writer) beside the library's
// writer, on stores of rule records at 1 000 and 100 000 records, with well-formed records and
// with every third record of the wrong kind or types. Both give the same bytes (checked here
// too); the two run in alternating pairs on the same value, processor time of this thread, so
// other work on the machine weighs less. Prints the median time per record of each and the
// median of the pairs' ratios.
//
//   bench_xml_store_write [--rounds N]      (5 rounds unless told)

#include <fmt/format.h>

#include <cstdlib>

#include "bench/support/store_records.h"
#include "bench/value/codec_contest.h"
#include "platform/sim/value/property_list_codec.h"
#include "platform/value.h"

namespace {

using menuvia::bench::threadSeconds;
using platform::Value;

platform::Data ours(const Value& value) {
    return platform::serializePropertyList(value, platform::PropertyListFormat::Xml);
}

platform::Data library(const Value& value) {
    return platform::sim::encodeAnyPropertyList(value, platform::PropertyListFormat::Xml);
}

template <typename Write>
double timeOne(const Value& value, Write write) {
    const double start = threadSeconds();
    const platform::Data bytes = write(value);
    const double seconds = threadSeconds() - start;
    if (bytes.empty()) {
        fmt::print(stderr, "the store was not written\n");
        std::exit(1);
    }
    return seconds;
}

void compare(int records, bool wrongTyped, int rounds) {
    const Value store = menuvia::bench::storeWithCommonPaths(records, wrongTyped);
    const platform::Data written = ours(store);
    if (written != library(store)) {
        fmt::print(stderr, "the two writers wrote different bytes\n");
        std::exit(1);
    }
    const auto times = menuvia::bench::timeInTurns(
        rounds, [&] { return timeOne(store, ours); }, [&] { return timeOne(store, library); });
    menuvia::bench::printContest(records, wrongTyped, written.size(), "writes", times);
}

}  // namespace

int main(int argc, char** argv) {
    return menuvia::bench::runContests(argc, argv, "bench_xml_store_write", compare);
}
