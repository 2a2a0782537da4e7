#pragma once

// The fingers of a trackpad gesture, followed from the moment each is set down until it is
// lifted, and the test that tells a three-finger tap from any other touch.
//
// Each finger's record is kept as the platform keeps touch records: a dictionary of its
// beginning and end, points as text ("{x, y}", normalized trackpad units) and timestamps in
// seconds. A record is complete when it holds exactly those four entries.

#include <cstddef>
#include <string>

#include "platform/input.h"
#include "platform/value.h"

namespace menuvia {

inline constexpr const char* kBeganPointKey = "BeganPoint";
inline constexpr const char* kBeganTimestampKey = "BeganTimestamp";
inline constexpr const char* kEndedPointKey = "EndedPoint";
inline constexpr const char* kEndedTimestampKey = "EndedTimestamp";

// A tap: exactly three complete records, none moved more than this on either axis, none held
// longer than this. Only a larger value fails.
inline constexpr std::size_t kTapFingerCount = 3;
inline constexpr double kTapMaximumMovement = 0.03;
inline constexpr double kTapMaximumDuration = 0.18;

class TouchTracker {
  public:
    // What a gesture event asks of its caller.
    enum class Step { Nothing, CheckForTap };

    // Records the event's beginnings and ends. CheckForTap when the event carries no touches or
    // when every touch it carries has ended.
    Step track(const platform::Event& gesture);

    // Whether the records make a three-finger tap; empties the table whatever the answer.
    bool takeThreeFingerTap();

    // The records by touch identity.
    const platform::Value& table() const { return table_; }

  private:
    void began(const platform::Touch& touch, double timestamp);
    void ended(const platform::Touch& touch, double timestamp);

    platform::Value table_ = platform::Dictionary{};
};

// Whether one finger's record is a tap's: complete, barely moved, briefly held.
bool isTapRecord(const platform::Value& record);

}  // namespace menuvia
