#pragma once

// Special files for the tests of code that must not wait on them: a FIFO that nobody writes to,
// and a watchdog that runs work and, should it still be waiting after a while, lets it go by
// opening the FIFO's other end, so a failing test ends instead of hanging the suite.

#include <chrono>
#include <functional>
#include <string>

namespace menuvia::testing {

// Makes a FIFO at path; false when it cannot be made.
bool makeFifo(const std::string& path);

// Runs work on another thread; true when it finished within the limit. When it did not, the
// FIFO is opened for writing and closed again (a reader blocked on it sees the end) before
// waiting for work to end.
bool finishesWithoutWaitingOn(const std::string& fifo, const std::function<void()>& work,
                              std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace menuvia::testing
