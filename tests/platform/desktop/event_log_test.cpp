// The session's record of posted events, in its file beside the session's state.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sim/desktop/event_log.h"
#include "platform/sim/desktop/state_store.h"
#include "tests/platform/desktop/desktop_fixture.h"

namespace {

using namespace platform;
using menuvia::testing::DesktopTest;

class EventLog : public DesktopTest {
  protected:
    std::filesystem::path logFile() const { return desktop::stateFolder() / "events.log"; }

    static std::vector<std::int64_t> windowNumbers(
        const std::vector<desktop::PostedEvent>& events) {
        std::vector<std::int64_t> numbers;
        numbers.reserve(events.size());
        for (const auto& posted : events) {
            numbers.push_back(posted.event.integerField(event_field::TargetWindowNumber));
        }
        return numbers;
    }

    static std::vector<sim::EventRecord> numberedRecords(std::int64_t first, std::int64_t count) {
        std::vector<sim::EventRecord> records;
        for (std::int64_t number = first; number < first + count; ++number) {
            Event event = Event::mouse(EventType::LeftMouseDown, {1, 2}, mouse_button::Left);
            event.setIntegerField(event_field::TargetWindowNumber, number);
            records.push_back({event, 99});
        }
        return records;
    }

    static std::vector<std::int64_t> range(std::int64_t first, std::int64_t count) {
        std::vector<std::int64_t> numbers;
        for (std::int64_t number = first; number < first + count; ++number) {
            numbers.push_back(number);
        }
        return numbers;
    }

    // As a transaction that posts them records them.
    static void append(const std::vector<sim::EventRecord>& records) {
        sim::runSessionTransaction(desktop::stateFolder(),
                                   [&](sim::SessionState&, sim::SessionEffects& effects) {
                                       effects.postedEvents = records;
                                   });
    }
};

// Recording an event appends to its own file: the state, read by every transaction of every
// process, stays as small as the session's own state.
TEST_F(EventLog, AnEventThatChangesNothingLeavesTheStateFileAsItWas) {
    postEventToProcess(4321, Event::key(keycode::V, true, 0));
    struct stat before {};
    ASSERT_EQ(::stat((desktop::stateFolder() / "state.plist").c_str(), &before), 0);

    postEventToProcess(4321, Event::key(keycode::C, true, 0));

    struct stat after {};
    ASSERT_EQ(::stat((desktop::stateFolder() / "state.plist").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(desktop::postedEvents().size(), 2u);
    EXPECT_EQ(desktop::postedEvents()[1].event.keyCode, keycode::C);
}

TEST_F(EventLog, KeepsTheLatestRecordsInOrderAsTheFileIsCutBack) {
    append(numberedRecords(0, 1000));
    append(numberedRecords(1000, 1000));  // past the size at which the file is cut back
    append(numberedRecords(2000, 3));

    EXPECT_EQ(windowNumbers(desktop::postedEvents()), range(2003 - 256, 256));
    EXPECT_LT(std::filesystem::file_size(logFile()), 256u * 1024u);
}

TEST_F(EventLog, ClearingEmptiesIt) {
    postEvent(Event::key(keycode::V, true, 0));
    desktop::clearPostedEvents();
    EXPECT_TRUE(desktop::postedEvents().empty());
    postEvent(Event::key(keycode::C, true, 0));
    ASSERT_EQ(desktop::postedEvents().size(), 1u);
}

TEST_F(EventLog, AFreshSessionHasNoEvents) {
    postEvent(Event::key(keycode::V, true, 0));
    std::filesystem::remove(desktop::stateFolder() / "state.plist");
    EXPECT_TRUE(desktop::postedEvents().empty());
}

// A damaged part (the end of a frame lost, or bytes that are no record) hides only what follows
// it; it is said once and taken out, so that later records are found again.
TEST_F(EventLog, ADamagedPartIsDroppedOnceAndLaterRecordsAreKept) {
    const std::vector<std::string> damages = {std::string("\0\0\1\0bplist", 10),
                                              std::string("\0\0\0\5hello", 9),
                                              std::string("\0\0", 2), std::string("\0\0\0\0", 4)};
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.size());
        desktop::clearPostedEvents();
        append(numberedRecords(0, 2));
        { std::ofstream(logFile(), std::ios::binary | std::ios::app) << damage; }

        {
            log::Capture capture;
            EXPECT_EQ(windowNumbers(desktop::postedEvents()), range(0, 2));
            EXPECT_EQ(capture.lines().size(), 1u);
            EXPECT_TRUE(capture.contains("events.log is damaged"));
        }
        append(numberedRecords(2, 1));
        log::Capture quiet;
        EXPECT_EQ(windowNumbers(desktop::postedEvents()), range(0, 3));
        EXPECT_TRUE(quiet.lines().empty());
    }
}

}  // namespace
