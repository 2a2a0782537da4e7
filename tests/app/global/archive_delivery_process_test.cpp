// The archive requests reach the Crateon stand-in, a program of its own in the session.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/constants.h"
#include "app/global/global.h"
#include "platform/defaults.h"
#include "platform/runloop.h"
#include "platform/sim/peers/peer_record.h"
#include "platform/workspace.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

using testing::eventually;

// Installs a manual clock for the delivery timers and the archiver peer. The destructor clears the
// clock so that no later test sees it.
class ArchiveDeliveryToCrateon : public testing::AppProcessTest {
  protected:
    ArchiveDeliveryToCrateon() {
        platform::setClock(clock_);
        testing::installPeer("Crateon.app");
    }
    ~ArchiveDeliveryToCrateon() override { platform::setClock(nullptr); }

    // Moves the manual clock to an absolute time, then runs the main loop with no wait until
    // nothing fires. Every timer due by then has run. For example, 0.1 fires the notice and 0.5
    // fires the withdrawal.
    void runUntilTime(double seconds) {
        clock_->advanceTo(platform::Seconds(seconds));
        while (platform::RunLoop::main().runOnce(platform::Seconds(0))) {
        }
    }

    static platform::Defaults& archiverSuite() { return platform::Defaults::suite(kCrateonSuite); }

    // The stand-in's first record of the event.
    static std::optional<platform::Value> recordOf(const std::string& event) {
        for (const auto& record : platform::sim::peers::readRecords("Crateon")) {
            if (record["event"] == platform::Value(event)) {
                return record;
            }
        }
        return std::nullopt;
    }

    // Builds an equal dictionary on each call, so it can be compared with what the peer recorded.
    static platform::Value request() {
        platform::Value record = platform::Dictionary{};
        record.set("filePaths", platform::Array{platform::Value("/Users/tester/report.pdf")});
        record.set("format", "zip");
        return record;
    }

    std::shared_ptr<platform::ManualClock> clock_ = std::make_shared<platform::ManualClock>();
};

// The archiver is launched first, and its "launched" record awaited, so that the notice reaches a
// process that is already running.
TEST_F(ArchiveDeliveryToCrateon, ARunningArchiverTakesTheRequestWhenTold) {
    ASSERT_TRUE(platform::Workspace::shared().launchApplicationWithBundleIdentifier(
        kArchiverBundleIdentifier));
    ASSERT_TRUE(eventually([] { return recordOf("launched").has_value(); }));

    archiverSuite().set(kCompressRequestKey, request());
    Global::postNotificationWithCompress();
    runUntilTime(0.1);

    ASSERT_TRUE(eventually([] { return recordOf(kCompressNotification).has_value(); }));
    EXPECT_EQ((*recordOf(kCompressNotification))["request"], request());
    // One pid means posting did not start a second archiver.
    EXPECT_EQ(runningPids(kArchiverBundleIdentifier).size(), 1u);
    // At 0.1 s the request is still in the suite; only the 0.5 s step takes it out.
    EXPECT_TRUE(archiverSuite().contains(kCompressRequestKey));

    runUntilTime(0.5);
    EXPECT_FALSE(archiverSuite().contains(kCompressRequestKey));
}

// Nothing launches the archiver here, so posting starts it. Its launch record already holds the
// decompress request read from the suite, and no decompress notice is recorded.
TEST_F(ArchiveDeliveryToCrateon, AnArchiverThatDoesNotRunIsLaunchedAndFindsTheRequest) {
    archiverSuite().set(kDecompressRequestKey, request());
    Global::postNotificationWithDecompress();
    runUntilTime(0.1);

    ASSERT_TRUE(eventually([] { return recordOf("launched").has_value(); }));
    EXPECT_EQ((*recordOf("launched"))[kDecompressRequestKey], request());
    EXPECT_EQ(runningPids(kArchiverBundleIdentifier).size(), 1u);

    runUntilTime(0.5);
    EXPECT_FALSE(archiverSuite().contains(kDecompressRequestKey));
    EXPECT_FALSE(recordOf(kDecompressNotification).has_value());
}

}  // namespace
}  // namespace menuvia
