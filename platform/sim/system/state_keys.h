/*
 * Fixed key strings for the dictionary held in the simulated system's session state. Every process
 * of the session that reads or writes one of these settings or records must use the same constant.
 */
#pragma once

// The keys of the simulated system's session state.

namespace platform::sim::system {

inline constexpr const char* kExtensionEnabledKey = "FinderExtensionEnabled";
inline constexpr const char* kEnablesWhenShownKey = "EnablesFinderExtensionWhenShown";
inline constexpr const char* kManagementShownKey = "FinderExtensionManagementShown";
inline constexpr const char* kVersionKey = "OperatingSystemVersion";
inline constexpr const char* kSleepDisabledKey = "SleepDisabled";
inline constexpr const char* kSleepFailureStepKey = "SleepFailureStep";
inline constexpr const char* kSleepFailureCodeKey = "SleepFailureCode";
inline constexpr const char* kSleepCountKey = "SleepCount";

}  // namespace platform::sim::system
