#pragma once

// What the parts of the run-loop module share with each other and nothing else.

#include <memory>

#include "platform/runloop.h"

namespace platform::sim {

// Makes clock() answer with the given clock (nullptr: the system clock) and returns it. The
// previous clock stays alive, so references handed out earlier remain valid.
Clock& installClock(std::shared_ptr<Clock> replacement);

// Wakes the main loop so it looks at its work and the clock again.
void wakeMainLoop();

// What a session reset forgets: the main loop's pending work, the global queues' unstarted
// blocks.
void resetMainLoop();
void dropPendingGlobalWork();

// Registers, once, what a session reset must forget in this module.
void registerRunLoopReset();

// Runs a block, logging instead of passing on what it throws: a faulty block must not take the
// loop or a worker thread down with it.
void runGuarded(const Block& block, const char* where);

}  // namespace platform::sim
