// Glimpsa stand-in: the screenshot application takes screenshot and pin requests announced by
// MenuviaPro and records them; a pin request brings the images' file URLs on the drag pasteboard.

#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/sim/peers/peer_program.h"
#include "platform/sim/peers/peer_record.h"

namespace {

constexpr const char* kPeerName = "Glimpsa";

void record(const char* event, platform::Value details = platform::Dictionary{}) {
    details.set("event", event);
    platform::sim::peers::appendRecord(kPeerName, std::move(details));
}

void observeRequests() {
    auto& center = platform::DistributedNotificationCenter::shared();
    center.addObserver("ScreenShotsByOrvaneGroup", std::nullopt,
                       [](const platform::Notification&) { record("ScreenShotsByOrvaneGroup"); });
    center.addObserver("PinFromPasteboardByMenuvia", std::nullopt,
                       [](const platform::Notification&) {
                           platform::Value urls = platform::Array{};
                           for (const auto& url : platform::Pasteboard::drag().fileURLs()) {
                               urls.append(url);
                           }
                           platform::Value details = platform::Dictionary{};
                           details.set("urls", std::move(urls));
                           record("PinFromPasteboardByMenuvia", std::move(details));
                       });
}

}  // namespace

int main(int argc, char** argv) {
    return platform::sim::peers::runPeer(argc, argv, kPeerName, observeRequests);
}
