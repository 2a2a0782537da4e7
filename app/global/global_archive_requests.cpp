// Archive requests: the menu stores a request in the archiver's suite, and this hands it over.

#include "app/constants.h"
#include "app/global/global.h"
#include "platform/defaults.h"
#include "platform/notify.h"
#include "platform/runloop.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

constexpr platform::Seconds kNotificationDelay{0.1};
constexpr platform::Seconds kWithdrawalDelay{0.5};

// Withdraws the request the call delivered. A newer request stored under the same key in the
// meantime has its own withdrawal coming and stays until then, so it is not lost.
void withdrawRequest(const char* key, const platform::Value& delivered) {
    auto& suite = platform::Defaults::suite(kCrateonSuite);
    suite.synchronize();
    if (suite.object(key) == delivered) {
        suite.remove(key);
    }
    suite.synchronize();
}

void deliverRequest(const char* key, const char* notification) {
    auto& workspace = platform::Workspace::shared();
    auto& runLoop = platform::RunLoop::main();
    if (workspace.runningApplications(kArchiverBundleIdentifier).empty()) {
        // It finds the request in its suite when it starts.
        workspace.launchApplicationWithBundleIdentifier(kArchiverBundleIdentifier);
    } else {
        runLoop.postAfter(kNotificationDelay, [notification] {
            platform::DistributedNotificationCenter::shared().post(
                notification, {}, {}, platform::DeliverImmediately | platform::PostToAllSessions);
        });
    }
    auto delivered = platform::Defaults::suite(kCrateonSuite).object(key);
    runLoop.postAfter(kWithdrawalDelay,
                      [key, delivered = std::move(delivered)] { withdrawRequest(key, delivered); });
}

}  // namespace

void Global::postNotificationWithCompress() {
    deliverRequest(kCompressRequestKey, kCompressNotification);
}

void Global::postNotificationWithDecompress() {
    deliverRequest(kDecompressRequestKey, kDecompressNotification);
}

}  // namespace menuvia
