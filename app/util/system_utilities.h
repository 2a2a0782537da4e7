#pragma once

// Questions and requests put to the system itself: whether the Finder extension is enabled, and
// putting the machine to sleep.

namespace menuvia {

// Whether the person has enabled the Finder extension; systems before 10.14 cannot tell, so
// they count as enabled.
bool isFinderExtensionEnabled();

// Puts the machine to sleep and returns 0. When sleep is disabled, or the power manager cannot
// be reached or refuses, says so on standard error and returns 1.
int sleepSystem();

}  // namespace menuvia
