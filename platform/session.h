#pragma once

// Process-wide services of the platform are created lazily and shared. A test that starts a
// fresh simulated session (new HOME and XDG folders) calls resetSession() so that every
// module forgets what it cached; modules register what must be forgotten.

#include <functional>

namespace platform {

void onSessionReset(std::function<void()> hook);
// Runs at a reset before every reset hook: for what stops the work still under way in the
// session (threads that use its files and environment), so that none of it outlives the session.
void onSessionEnd(std::function<void()> hook);
// Runs the end hooks only: what changes the environment a session's work reads (HOME, the bus
// address) calls it first, then resetSession() once the change is made.
void endSession();
void resetSession();

}  // namespace platform
