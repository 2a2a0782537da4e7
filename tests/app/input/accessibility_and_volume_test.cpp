/*
 * Tests the accessibility reminder and the alert volume helpers against the simulated desktop. The
 * reminder test scripts the user's answer, then checks the alert, the single cursor event posted
 * and the delayed opening of the privacy settings; the volume tests read back set values and a
 * forced read failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/input/accessibility_alert.h"
#include "app/input/alert_volume.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/log.h"
#include "tests/app/support/util_fixture.h"

namespace menuvia {
namespace {

using testing::UtilTest;

class AccessibilityAlert : public UtilTest {};

std::vector<std::string> openedItems() {
    std::vector<std::string> items;
    for (const auto& opened : platform::desktop::openedItems()) {
        items.push_back(opened.item);
    }
    return items;
}

TEST_F(AccessibilityAlert, RemindsThenNudgesTheCursorThenOpensThePrivacySettingsHalfASecondLater) {
    platform::desktop::setCursorPosition({400, 300});
    // The scripted alert must show translated text, not the English string passed below, and offer
    // a single button.
    user().expectAlert("Hinweis").withInformativeText("Eine übersetzte Nachricht").press("Gut");
    platform::desktop::clearPostedEvents();

    showAccessibilityAlert("A message to translate");

    EXPECT_TRUE(testing::userSatisfied(user()));
    ASSERT_EQ(user().shown().size(), 1u);
    EXPECT_EQ(user().shown()[0].buttons, std::vector<std::string>{"Gut"});
    const auto events = platform::desktop::postedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.type, platform::EventType::MouseMoved);
    // The cursor is nudged one point up and left of where it was set, posted to the session, not
    // to one process.
    EXPECT_EQ(events[0].event.location, (platform::Point{399, 299}));
    EXPECT_FALSE(events[0].targetPid.has_value());

    // Simulated time: nothing is opened at 0.49 seconds, the settings URL at 0.5.
    runUntilTime(0.49);
    EXPECT_TRUE(openedItems().empty());
    runUntilTime(0.5);
    EXPECT_EQ(openedItems(), std::vector<std::string>{kAccessibilitySettingsURL});
}

class AlertVolume : public UtilTest {};

TEST_F(AlertVolume, ReadsWhatWasSet) {
    EXPECT_EQ(setAlertVolume(0.25f), 0);
    EXPECT_FLOAT_EQ(alertVolume(), 0.25f);
    EXPECT_EQ(setAlertVolume(0.0f), 0);
    EXPECT_FLOAT_EQ(alertVolume(), 0.0f);
}

TEST_F(AlertVolume, AFailedReadingIsLoggedAndGivesNaN) {
    // The forced error code must reach the log, and readings stay NaN until the failure is
    // cleared.
    platform::desktop::setAlertVolumeReadFailure(-50);
    platform::log::Capture log;
    EXPECT_TRUE(std::isnan(alertVolume()));
    EXPECT_TRUE(log.contains("Getting alert volume got error -50"));

    platform::desktop::setAlertVolumeReadFailure(std::nullopt);
    EXPECT_FALSE(std::isnan(alertVolume()));
}

}  // namespace
}  // namespace menuvia
