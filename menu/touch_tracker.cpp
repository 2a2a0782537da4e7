/*
 * Builds one record per finger of a trackpad gesture, keyed by touch identity. track writes each
 * event's beginnings and ends into the table and asks for a check once every touch of the event
 * has ended, or when the event carries none. takeThreeFingerTap then judges the whole table
 * against the tap limits and empties it. isTapRecord judges a single finger's record.
 */
#include "menu/touch_tracker.h"

#include <cmath>
#include <cstddef>

#include "platform/geometry.h"

namespace menuvia {
namespace {

// Starts a finger's record with the point as text and the event's timestamp. The ended half is
// added later by ended.
platform::Value endpoint(const platform::Touch& touch, double timestamp) {
    platform::Value record = platform::Dictionary{};
    record.set(kBeganPointKey, platform::toString(touch.normalizedPosition));
    record.set(kBeganTimestampKey, timestamp);
    return record;
}

}  // namespace

TouchTracker::Step TouchTracker::track(const platform::Event& gesture) {
    const auto touches = gesture.touchesMatching(platform::kAnyTouchPhase);
    if (touches.empty()) {
        return Step::CheckForTap;
    }
    // Counts down from the number of touches, one for each that ended. A touch that moved or
    // stayed keeps the count above zero: with three touches, two ended and one moved, the count is
    // 1, so the result is Nothing.
    std::size_t notEnded = touches.size();
    for (const auto& touch : touches) {
        if (touch.phase == platform::TouchPhase::Began) {
            began(touch, gesture.timestamp);
        } else if (touch.phase == platform::TouchPhase::Ended) {
            ended(touch, gesture.timestamp);
            --notEnded;
        }
    }
    return notEnded == 0 ? Step::CheckForTap : Step::Nothing;
}

void TouchTracker::began(const platform::Touch& touch, double timestamp) {
    // Replaces any record already held for this identity, so a repeated beginning drops that
    // finger's earlier end.
    table_.set(touch.identity, endpoint(touch, timestamp));
}

void TouchTracker::ended(const platform::Touch& touch, double timestamp) {
    // An end with no recorded beginning gives a record of only the two ended entries. isTapRecord
    // rejects it, because it holds two entries, not four.
    platform::Value record = table_.contains(touch.identity)
                                 ? table_[touch.identity]
                                 : platform::Value(platform::Dictionary{});
    record.set(kEndedPointKey, platform::toString(touch.normalizedPosition));
    record.set(kEndedTimestampKey, timestamp);
    table_.set(touch.identity, std::move(record));
}

bool TouchTracker::takeThreeFingerTap() {
    bool tap = table_.size() == kTapFingerCount;
    if (const auto* records = table_.dictionary(); tap && records != nullptr) {
        for (const auto& [identity, record] : *records) {
            if (!isTapRecord(record)) {
                tap = false;
                break;
            }
        }
    }
    // The table is emptied whether or not the records made a tap, so the next gesture starts from
    // nothing.
    table_ = platform::Dictionary{};
    return tap;
}

bool isTapRecord(const platform::Value& record) {
    constexpr std::size_t kCompleteEntries = 4;
    if (!record.isDictionary() || record.size() != kCompleteEntries ||
        !record.contains(kBeganPointKey) || !record.contains(kEndedPointKey)) {
        return false;
    }
    const auto began = platform::pointFromString(record[kBeganPointKey].stringValue().value_or(""));
    const auto ended = platform::pointFromString(record[kEndedPointKey].stringValue().value_or(""));
    // Each axis is tested on its own. A finger from x 0.50 to 0.52 moved 0.02 and passes; one that
    // reaches 0.54 moved 0.04 and fails.
    if (std::fabs(ended.x - began.x) > kTapMaximumMovement ||
        std::fabs(ended.y - began.y) > kTapMaximumMovement) {
        return false;
    }
    // A finger set down at 0.10 s and lifted at 0.25 s was held 0.15 s, which counts as a tap.
    // Exactly 0.18 s still passes.
    const double held =
        record[kEndedTimestampKey].doubleValue() - record[kBeganTimestampKey].doubleValue();
    return held <= kTapMaximumDuration;
}

}  // namespace menuvia
