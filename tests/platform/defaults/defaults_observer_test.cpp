/*
 * Checks per-key observers. A callback given to observe runs on the writing thread after the
 * change is stored, only when the stored value really changes, and until stopObserving is called
 * or a new session begins. The fixture's listen records in heard_ the key, the value passed, what
 * object() returns inside the callback, and the thread id.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/defaults.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::SessionTest;
using platform::Defaults;
using platform::Value;

struct Heard {
    std::string key;
    Value value;
    Value storedWhenCalled;
    std::thread::id thread;
};

class DefaultsObservation : public SessionTest {
  protected:
    Defaults& suite_ = Defaults::suite("test.observed");
    std::vector<Heard> heard_;

    // Returns the token stopObserving takes. storedWhenCalled reads the store from inside the
    // callback, which shows whether the change was stored before the call.
    std::uint64_t listen(const std::string& key) {
        return suite_.observe(key, [this](std::string_view changed, const Value& value) {
            heard_.push_back(Heard{std::string(changed), value, suite_.object(changed),
                                   std::this_thread::get_id()});
        });
    }
};

TEST_F(DefaultsObservation, HearsChangesOfItsKeyAfterTheyAreStored) {
    listen("Watched");
    suite_.set("Other", 1);
    suite_.set("Watched", 5);
    suite_.remove("Watched");
    ASSERT_EQ(heard_.size(), 2u);
    EXPECT_EQ(heard_[0].key, "Watched");
    EXPECT_EQ(heard_[0].value, Value(5));
    EXPECT_EQ(heard_[0].storedWhenCalled, Value(5));
    EXPECT_EQ(heard_[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(heard_[1].value.isNull());
    EXPECT_TRUE(heard_[1].storedWhenCalled.isNull());
}

TEST_F(DefaultsObservation, IsQuietWhenNothingChanges) {
    suite_.set("Watched", 5);
    listen("Watched");
    // Setting the same value, or removing an absent key, with an observer on each, produces no
    // calls.
    suite_.set("Watched", 5);
    suite_.remove("Absent");
    listen("Absent");
    suite_.remove("Absent");
    EXPECT_TRUE(heard_.empty());
}

TEST_F(DefaultsObservation, StopsWhenAsked) {
    const auto token = listen("Watched");
    suite_.set("Watched", 1);
    suite_.stopObserving(token);
    suite_.set("Watched", 2);
    EXPECT_EQ(heard_.size(), 1u);
}

TEST_F(DefaultsObservation, AnObserverMayWriteBackWithoutLoopingOrDeadlock) {
    int calls = 0;
    suite_.observe("Level", [this, &calls](std::string_view, const Value& value) {
        ++calls;
        // Clamps the level: writes once, then hears its own clamped value, which is stable.
        suite_.set("Level", std::min<std::int64_t>(value.integerValue(), 10));
    });
    suite_.set("Level", 50);
    EXPECT_EQ(suite_.integer("Level"), 10);
    EXPECT_EQ(calls, 2);
}

TEST_F(DefaultsObservation, ANewSessionDropsObservers) {
    listen("Watched");
    {
        const menuvia::testing::TempSession fresh;
        // A write inside the fresh session is not heard, and the observer is gone after the
        // session ends too.
        suite_.set("Watched", 1);
    }
    suite_.set("Watched", 2);
    EXPECT_TRUE(heard_.empty());
}

}  // namespace
