#pragma once

// Control of the simulated system, for tests and for the stand-in programs: what a person would
// set in the system settings (the Finder extension, sleep) and what the session records of what
// the programs asked of the system. Every call reads or changes the session's state under its
// lock, so every process of the session sees the same.

#include <cstdint>
#include <optional>

#include "platform/power.h"
#include "platform/system.h"

namespace platform::system::control {

void setFinderExtensionEnabled(bool enabled);
// Whether the person turns the extension on whenever its management page is shown (off by
// default: the page only opens).
void setEnablesFinderExtensionWhenShown(bool enables);
// How often a program showed the extension's management page in this session.
std::int64_t finderExtensionManagementShownCount();

// The version the system reports; nothing for the platform's own (kPlatformVersion).
void setOperatingSystemVersion(std::optional<OperatingSystemVersion> version);

// Sleep is enabled until a test says otherwise.
void setSleepEnabled(bool enabled);

// Where a sleep request fails: finding the master port, reaching the power manager, or the
// request itself.
enum class SleepStep { MasterPort, PowerManager, Request };
struct SleepFailure {
    SleepStep step = SleepStep::Request;
    power::ReturnCode code = power::kGeneralFailure;
};
// Makes every sleep request fail at that step with that code (the power manager's step has no
// code: it is reached or not); nothing restores success.
void setSleepFailure(std::optional<SleepFailure> failure);

// How often the machine went to sleep in this session.
std::int64_t sleepCount();

}  // namespace platform::system::control
