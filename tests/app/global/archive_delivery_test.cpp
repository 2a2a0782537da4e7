/*
 * Checks when archive requests left in the archiver's suite are announced and withdrawn. If the
 * archiver application is running, its distributed notification arrives exactly 0.1 s after
 * posting; running or not, the request is removed from the suite 0.5 s after posting. Each
 * RequestKind ties a suite key and notification name to the Global function that posts them, so
 * one loop covers compress and decompress. The fixture's observers record every notice heard with
 * the clock time at which it arrived, and runUntilTime advances that clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/constants.h"
#include "app/global/global.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/notify.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

// A notification name and the clock time it was heard, compared exactly with the expected time.
struct Heard {
    std::string name;
    double at;
};

struct RequestKind {
    const char* name;
    const char* key;
    const char* notification;
    void (*deliver)();
};

const RequestKind kKinds[] = {
    {"compress", kCompressRequestKey, kCompressNotification, &Global::postNotificationWithCompress},
    {"decompress", kDecompressRequestKey, kDecompressNotification,
     &Global::postNotificationWithDecompress},
};

class ArchiveDelivery : public UtilTest {
  protected:
    // Observers listen for both notification names from any object and append to this fixture's
    // heard_, so the tests can check both the count and the timing.
    ArchiveDelivery() {
        for (const auto& kind : kKinds) {
            platform::DistributedNotificationCenter::shared().addObserver(
                kind.notification, std::nullopt, [this](const platform::Notification& heard) {
                    heard_.push_back({heard.name, now()});
                });
        }
    }

    static platform::Defaults& archiverSuite() { return platform::Defaults::suite(kCrateonSuite); }

    static platform::Value request(const std::string& path) {
        platform::Value record = platform::Dictionary{};
        record.set("filePaths", platform::Array{platform::Value(path)});
        return record;
    }

    std::vector<Heard> heard_;
};

TEST_F(ArchiveDelivery, ARunningArchiverIsToldAfterATenthAndTheRequestGoesAfterHalfASecond) {
    platform::desktop::addSimulatedApplication(kArchiverBundleIdentifier, "Crateon");
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        heard_.clear();
        const double start = now();
        archiverSuite().set(kind.key, request("/Users/tester/a.txt"));
        kind.deliver();

        // At 0.09 s nothing has been heard. At exactly 0.1 s there is one notice, and the request
        // is still untouched in the suite.
        runUntilTime(start + 0.09);
        EXPECT_TRUE(heard_.empty());
        runUntilTime(start + 0.1);
        ASSERT_EQ(heard_.size(), 1u);
        EXPECT_EQ(heard_[0].name, kind.notification);
        EXPECT_DOUBLE_EQ(heard_[0].at, start + 0.1);
        EXPECT_EQ(archiverSuite().object(kind.key), request("/Users/tester/a.txt"));

        // The withdrawal boundary: the request is still present at 0.49 s and gone at 0.5 s, with
        // no further notice.
        runUntilTime(start + 0.49);
        EXPECT_TRUE(archiverSuite().contains(kind.key));
        runUntilTime(start + 0.5);
        EXPECT_FALSE(archiverSuite().contains(kind.key));
        EXPECT_EQ(heard_.size(), 1u);
    }
}

TEST_F(ArchiveDelivery, AnArchiverThatDoesNotRunIsNotToldButTheRequestStillGoes) {
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const double start = now();
        archiverSuite().set(kind.key, request("/Users/tester/b.zip"));
        kind.deliver();
        runUntilTime(start + 0.49);
        EXPECT_TRUE(archiverSuite().contains(kind.key));
        runUntilTime(start + 0.5);
        EXPECT_FALSE(archiverSuite().contains(kind.key));
        // Runs any pending deliveries before checking that no notice was heard for an archiver
        // that is not running.
        platform::RunLoop::main().drain();
        EXPECT_TRUE(heard_.empty());
    }
}

// The first post is at 0 and the second at 0.3. At 0.5 the first withdrawal is due, yet the newer
// request stays. It goes only at 0.8, which is 0.3 plus 0.5. Each post is heard, giving two
// notices.
TEST_F(ArchiveDelivery, ANewerRequestUnderTheSameKeyOutlivesTheEarlierWithdrawal) {
    platform::desktop::addSimulatedApplication(kArchiverBundleIdentifier, "Crateon");
    archiverSuite().set(kCompressRequestKey, request("/first"));
    Global::postNotificationWithCompress();
    runUntilTime(0.3);
    archiverSuite().set(kCompressRequestKey, request("/second"));
    Global::postNotificationWithCompress();

    runUntilTime(0.5);
    EXPECT_EQ(archiverSuite().object(kCompressRequestKey), request("/second"));
    runUntilTime(0.79);
    EXPECT_TRUE(archiverSuite().contains(kCompressRequestKey));
    runUntilTime(0.8);
    EXPECT_FALSE(archiverSuite().contains(kCompressRequestKey));
    EXPECT_EQ(heard_.size(), 2u);
}

}  // namespace
}  // namespace menuvia
