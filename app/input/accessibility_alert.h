#pragma once

// The reminder shown when a command needs the Accessibility permission that the user has not
// given: it explains why, then opens the privacy settings where the permission is granted.

#include <string>

namespace menuvia {

// What the file commands that drive Finder say, and what the pop-up switch says.
inline constexpr const char* kFileCommandsNeedAccessibilityMessage =
    "In order to ensure file security, Menuvia functions such as copying, moving, and cutting "
    "files are implemented in a system manner, requiring auxiliary permissions.";
inline constexpr const char* kPopupMenuNeedsAccessibilityMessage =
    "Enabling this feature requires privacy permission to enable accessibility features";

inline constexpr const char* kAccessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Shows the reminder modally with the message (a localization key); after it closes, nudges
// the cursor so the system notices this program's wish to post events, and half a second later
// opens the Accessibility settings.
void showAccessibilityAlert(const std::string& message);

}  // namespace menuvia
