// Crateon stand-in: the archiver takes compress and decompress requests from its app-group suite
// when it starts and whenever MenuviaPro announces one, and records what it found.

#include <string>

#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/sim/peers/peer_program.h"
#include "platform/sim/peers/peer_record.h"

namespace {

constexpr const char* kPeerName = "Crateon";
constexpr const char* kSuite = "Q7RX2MZP9K.group.cn.orvane.Crateon";
constexpr const char* kCompressKey = "DicOfCompressFromFinderSync";
constexpr const char* kDecompressKey = "DicOfDecompressFromFinderSync";

struct Request {
    const char* notification;
    const char* key;
};
// Pairs each request's distributed notification with the suite key that holds its dictionary;
// waitingRequests and observeRequests both walk this table.
constexpr Request kRequests[] = {{"CompressFromFinderSync", kCompressKey},
                                 {"DecompressFromFinderSync", kDecompressKey}};

// At launch, collects the request dictionaries already waiting in the suite, keyed by their suite
// key; null values are left out, so when nothing is waiting the launch record carries only its
// event.
platform::Value waitingRequests() {
    auto& suite = platform::Defaults::suite(kSuite);
    platform::Value found = platform::Dictionary{};
    for (const auto& request : kRequests) {
        if (auto value = suite.object(request.key); !value.isNull()) {
            found.set(request.key, std::move(value));
        }
    }
    return found;
}

// Adds one observer for each request, matching its notification name from any object.
void observeRequests() {
    for (const auto& request : kRequests) {
        platform::DistributedNotificationCenter::shared().addObserver(
            request.notification, std::nullopt, [request](const platform::Notification&) {
                platform::Value record = platform::Dictionary{};
                record.set("event", request.notification);
                record.set("request", platform::Defaults::suite(kSuite).object(request.key));
                platform::sim::peers::appendRecord(kPeerName, std::move(record));
            });
    }
}

}  // namespace

int main(int argc, char** argv) {
    // runPeer calls observeRequests before waitingRequests, so observers are in place before the
    // waiting requests are read.
    return platform::sim::peers::runPeer(argc, argv, kPeerName, observeRequests, waitingRequests);
}
