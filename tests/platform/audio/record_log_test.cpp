/*
 * Checks that records survive a round trip through the log file. recordNow stamps a text with the
 * time and the calling process, appendRecord adds one record per call, and readRecords gives them
 * back in order. Lines it cannot parse, or that lack a final line end, must be skipped, and a log
 * that does not exist gives no records.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/sim/audio/record_log.h"
#include "tests/support/temp_session.h"

namespace {

class RecordLogTest : public menuvia::testing::SessionTest {
  protected:
    // The log lies two folders below the session root, in folders this fixture never makes, so the
    // first appendRecord of each case must succeed without them.
    std::filesystem::path log() const { return session_.root() / "run" / "new folder" / "a.log"; }
};

TEST_F(RecordLogTest, TextsRoundTripWhateverCharactersTheyHold) {
    // Tabs, line breaks, backslashes, a trailing backslash, a carriage return and non-ASCII text
    // would each break a tab-separated line if they were written raw, so each must come back
    // unchanged.
    const std::string texts[] = {"Funk",   "",         "tab\there", "two\nlines", "back\\slash\\n",
                                 "cr\r\n", "ünï 你好", "-v --",     "\\",         "trailing\\"};
    for (const auto& text : texts) {
        ASSERT_TRUE(platform::sim::appendRecord(log(), platform::sim::recordNow(text)));
    }
    auto records = platform::sim::readRecords(log());
    ASSERT_EQ(records.size(), std::size(texts));
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].text, texts[i]);
        EXPECT_EQ(records[i].processId, ::getpid());
    }
}

TEST_F(RecordLogTest, TimesRoundTripToTheMicrosecond) {
    auto record = platform::sim::recordNow("x");
    record.processId = 4242;
    ASSERT_TRUE(platform::sim::appendRecord(log(), record));
    auto records = platform::sim::readRecords(log());
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].processId, 4242);
    // Both sides are floored to whole microseconds, so only finer parts of the clock may be lost.
    EXPECT_EQ(std::chrono::floor<std::chrono::microseconds>(records[0].time),
              std::chrono::floor<std::chrono::microseconds>(record.time));
}

TEST_F(RecordLogTest, MalformedAndUnfinishedLinesAreSkipped) {
    ASSERT_TRUE(platform::sim::appendRecord(log(), platform::sim::recordNow("first")));
    {
        std::ofstream out(log(), std::ios::app | std::ios::binary);
        // These four lines have no fields, a process id that is not a number, an unknown escape,
        // and a time with no fraction.
        out << "not a record\n"
            << "2024-01-01T00:00:00.000000Z\tnot-a-pid\ttext\n"
            << "2024-01-01T00:00:00.000000Z\t1\tbad escape \\q\n"
            << "2024-13-01T00:00:00Z\t1\tno fraction\n";
    }
    ASSERT_TRUE(platform::sim::appendRecord(log(), platform::sim::recordNow("second")));
    {
        std::ofstream out(log(), std::ios::app | std::ios::binary);
        // There is no line end here, as if another writer were still writing, so this partial
        // record must not be read.
        out << "2024-01-01T00:00:00.000000Z\t1\tstill being writ";
    }
    auto records = platform::sim::readRecords(log());
    ASSERT_EQ(records.size(), 2U);
    EXPECT_EQ(records[0].text, "first");
    EXPECT_EQ(records[1].text, "second");
}

TEST_F(RecordLogTest, AMissingLogHasNoRecords) {
    EXPECT_TRUE(platform::sim::readRecords(log()).empty());
}

}  // namespace
